#include "db/SaveWait.h"

#include <QElapsedTimer>
#include <algorithm>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/LongReads.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace SaveWait {

namespace {

/// The first try of a save that the user may stop waits this long at most in the engine: the notice
/// shows a wait that lasts longer.
constexpr int kFirstTryMs = 1000;
/// The later tries: the notice's window takes the user's click between them.
constexpr int kTryMs = 200;

bool s_waiting = false;

}  // namespace

void untilDone(sqlite3* db, const std::function<bool(const Try&)>& attempt)
{
    WaitNotice* const notice = waitNotice();
    if (!notice) {
        if (!attempt(Try{DBBusyTimeout(), false, 0}))
            throw AppError(DBError::kLocked, QStringLiteral("database is locked"));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // From its first try on (which may wait a second in the engine), other PCs' reports let it save
    // before they begin (LongReads).
    const LongReads::Hold saverWaits(db, LongReads::Mark::SaveWaits);
    bool told = false;
    const auto over = [&] {
        if (told)
            notice->over();
    };
    for (int tries = 0;; ++tries) {
        try {
            const int ms = tries == 0 ? std::min(kFirstTryMs, std::max(DBBusyTimeout(), 1)) : kTryMs;
            if (attempt(Try{ms, true, clock.elapsed()})) {
                over();
                return;
            }
        } catch (const AppError& error) {
            if (error.number() != DBError::kLocked) {
                over();
                throw;
            }
        }
        told = true;
        s_waiting = true;
        const bool goOn = notice->waiting(clock.elapsed());
        s_waiting = false;
        if (!goOn) {
            over();
            throw AppError(DBError::kCancelled,
                           QStringLiteral("다른 PC의 작업이 끝나기를 기다리다 저장을 그만두었습니다. 아무것도 저장하지 않았습니다.\r\n"
                                          "입력한 내용은 그대로 있으니 잠시 후 다시 저장하십시오."));
        }
    }
}

void refuseWhileWaiting()
{
    if (s_waiting)
        throw AppError(DBError::kLocked, QStringLiteral("다른 PC를 기다리는 저장이 끝나지 않아 이 작업을 할 수 없습니다. "
                                                        "저장이 끝난 뒤 다시 하십시오."));
}

BusyFor::BusyFor(sqlite3* db, int milliseconds) : m_db(db)
{
    SqliteSupport::setBusyTimeout(db, milliseconds);
}

BusyFor::~BusyFor()
{
    SqliteSupport::setBusyTimeout(m_db, DBBusyTimeout());
}

}  // namespace SaveWait
