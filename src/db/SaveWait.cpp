#include "db/SaveWait.h"

#include <sqlite3.h>

#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/SideFileTexts.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace SaveWait {

namespace {

/// The first try of a wait that the user may stop lasts until the wait has lasted this long at most: the
/// notice shows a wait that lasts longer.
constexpr int kFirstTryMs = 1000;
/// The later tries: the notice's window takes the user's click between them.
constexpr int kTryMs = 200;

bool s_waiting = false;

/// A clerk's action or save under way, and the event loop's level it began at.
struct Begun {
    int level = 0;
    Clock::time_point since;
};
/// One for each level at most, the deepest last (the program's thread only).
std::vector<Begun> s_begun;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

/// The actions and saves of `level` and deeper are over.
void endFrom(int level)
{
    while (!s_begun.empty() && s_begun.back().level >= level)
        s_begun.pop_back();
}

qint64 msSince(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

AppError stopped(WaitCause::Waiter waiter)
{
    if (waiter == WaitCause::Waiter::Read)
        return AppError(DBError::kCancelled,
                        QStringLiteral("다른 PC나 다른 프로그램의 저장이 끝나기를 기다리다 읽기를 그만두었습니다. 자료는 바뀌지 "
                                       "않았습니다.\r\n"
                                       "잠시 후 다시 하십시오."),
                        AppError::Words::Own);
    return AppError(DBError::kCancelled,
                    QStringLiteral("다른 PC나 다른 프로그램의 작업이 끝나기를 기다리다 저장을 그만두었습니다. 아무것도 저장하지 "
                                   "않았습니다.\r\n"
                                   "입력한 내용은 그대로 있으니 잠시 후 다시 저장하십시오."),
                    AppError::Words::Own);
}

AppError locked()
{
    return AppError(DBError::kLocked, QStringLiteral("database is locked"));
}

}  // namespace

void untilDone(const Waiter& waiter, const std::function<bool(Try&)>& attempt)
{
    WaitNotice* const notice = waitNotice();
    if (!notice) {
        Try once;
        once.ms = DBBusyTimeout();
        once.waitedMs = msSince(waiter.since);
        if (!attempt(once))
            throw locked();
        return;
    }
    std::optional<WaitCause> told;
    const auto over = [&] {
        if (told)
            notice->over();
    };
    const int firstTryMs = std::min(kFirstTryMs, std::max(DBBusyTimeout(), 1));
    for (int tries = 0;; ++tries) {
        Try next;
        next.patient = true;
        next.waitedMs = msSince(waiter.since);
        next.ms = tries == 0 && next.waitedMs < firstTryMs ? int(firstTryMs - next.waitedMs) : kTryMs;
        try {
            if (attempt(next)) {
                over();
                return;
            }
        } catch (const AppError& error) {
            if (error.number() != DBError::kLocked) {
                over();
                throw;
            }
        }
        const WaitCause cause{waiter.what, next.other};
        if (told != cause) {
            notice->waitingFor(cause);
            told = cause;
        }
        s_waiting = true;
        const bool goOn = notice->waiting(msSince(waiter.since));
        s_waiting = false;
        if (!goOn) {
            over();
            throw stopped(waiter.what);
        }
    }
}

void attach(sqlite3* db)
{
    SqliteSupport::setReadWait(db, [db](const std::function<bool()>& tryOnce) {
        // Without a notice a read waits the busy time-out in the engine, as before; nor does a read wait
        // patiently inside another wait (which refuses it in any case).
        if (!waitNotice() || s_waiting)
            return false;
        untilDone(Waiter{WaitCause::Waiter::Read, Clock::now()}, [db, &tryOnce](Try& attempt) {
            const BusyFor busy(db, attempt.ms);
            if (!tryOnce())
                throw locked();
            return true;
        });
        return true;
    });
}

void untilReadable(sqlite3* db, Clock::time_point since)
{
    untilDone(Waiter{WaitCause::Waiter::Read, since}, [db](Try& attempt) {
        const BusyFor busy(db, attempt.ms);
        SqliteSupport::ReadLock lock;
        const int rc = lock.take(db);
        if (rc != SQLITE_OK)
            throw SqliteSupport::engineError(db, rc);
        return true;
    });
}

void untilOpened(sqlite3* db, Clock::time_point since, int busyMs, Opening opening)
{
    if (!waitNotice() || s_waiting)
        return;
    try {
        untilDone(Waiter{WaitCause::Waiter::Read, since}, [db, busyMs](Try& attempt) {
            SqliteSupport::setBusyTimeout(db, attempt.ms);
            const auto back = qScopeGuard([db, busyMs] { SqliteSupport::setBusyTimeout(db, busyMs); });
            SqliteSupport::ReadLock lock;
            const int rc = lock.take(db);
            if (rc != SQLITE_OK)
                throw SqliteSupport::engineError(db, rc);
            return true;
        });
    } catch (const AppError& error) {
        if (error.number() != DBError::kCancelled)
            throw;
        const char* const file = sqlite3_db_filename(db, "main");
        throw AppError(DBError::kCancelled,
                       SideFileTexts::openingStopped(QString::fromUtf8(file ? file : ""), opening == Opening::Again),
                       AppError::Words::Own);
    }
}

bool waiting()
{
    return s_waiting;
}

void refuseWhileWaiting()
{
    if (s_waiting)
        throw AppError(DBError::kLocked,
                       QStringLiteral("다른 PC를 기다리는 저장이나 읽기가 끝나지 않아 이 작업을 할 수 없습니다. "
                                      "그 작업이 끝난 뒤 다시 하십시오."),
                       AppError::Words::Own);
}

namespace {

/// The clerk's action or save under way at the event loop's level, or null.
Begun* begunHere()
{
    const int level = loopLevel();
    for (Begun& begun : s_begun) {
        if (begun.level == level)
            return &begun;
    }
    return nullptr;
}

}  // namespace

ClerksSave::ClerksSave()
{
    const int level = loopLevel();
    // What began deeper ended with the event loop it began in, which no longer runs.
    endFrom(level + 1);
    if (!s_begun.empty() && s_begun.back().level == level)
        return;
    s_begun.push_back(Begun{level, Clock::now()});
    m_level = level;
}

ClerksSave::~ClerksSave()
{
    if (m_level >= 0)
        endFrom(m_level);
}

void clerkActs()
{
    if (s_waiting)
        return;
    const int level = loopLevel();
    endFrom(level);
    s_begun.push_back(Begun{level, Clock::now()});
}

void loopGoesOn()
{
    if (!s_waiting)
        endFrom(loopLevel());
}

Clock::time_point saveStart()
{
    const Begun* begun = begunHere();
    return begun ? begun->since : Clock::now();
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
