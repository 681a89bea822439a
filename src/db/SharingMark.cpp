#include "db/SharingMark.h"

#include <sqlite3.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace SharingMark {

namespace {

/// The file's mark as db reads it now: 0 when it has none.
int markOf(sqlite3* db)
{
    SqliteSupport::Statement read(db, QStringLiteral("PRAGMA user_version"), {});
    return read.step() ? read.value(0).toInt() : 0;
}

}  // namespace

QString markStatement()
{
    return QStringLiteral("PRAGMA user_version = %1").arg(kOwnWay);
}

QString newerBuildText()
{
    return QStringLiteral("새 버전의 프로그램이 이 자료 파일을 사용하고 있습니다.\r\n"
                          "이 PC의 프로그램은 새 버전과 함께 이 파일을 안전하게 쓸 수 없으므로 이 파일에 아무것도 저장하지 "
                          "않습니다.\r\n"
                          "이 PC의 프로그램을 새 버전으로 업데이트한 뒤 다시 시작하십시오.");
}

Meeting meet()
{
    int marked = 0;
    try {
        marked = markOf(DBNativeHandle());
    } catch (const AppError&) {
        // Unread now, the mark is still read at every save.
        return Meeting::Shared;
    }
    if (marked > kOwnWay)
        return Meeting::Newer;
    if (marked == kOwnWay || g_bDBReadOnly)
        return Meeting::Shared;
    try {
        // The transaction reads the mark again once it holds the write lock: a newer build may have
        // raised it meanwhile.
        DBTransaction transaction;
        DBExecute(markStatement(), {}, DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
    } catch (const AppError& error) {
        if (error.number() == DBError::kNewerBuild)
            return Meeting::Newer;
        // Another PC's save that holds the file past the busy time-out, a file that refuses writes: the
        // mark is raised at a later start; a newer mark is still refused at every save.
    }
    return Meeting::Shared;
}

void refuseNewer(sqlite3* db)
{
    int marked = 0;
    try {
        marked = markOf(db);
    } catch (const AppError&) {
        return;
    }
    if (marked > kOwnWay)
        throw AppError(DBError::kNewerBuild, newerBuildText());
}

}  // namespace SharingMark
