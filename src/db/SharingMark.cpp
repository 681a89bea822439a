#include "db/SharingMark.h"

#include <sqlite3.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"

namespace SharingMark {

namespace {

/// The file's mark as db reads it now: 0 when it has none (or none that reads as a number).
int markOf(sqlite3* db)
{
    SqliteSupport::Statement read(db, QStringLiteral("SELECT optvalue FROM options WHERE optname = ?"),
                                  {QString::fromLatin1(kOptionName)});
    return read.step() ? DbVersionNumber(read.value(0).toString()) : 0;
}

}  // namespace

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
        if (DBExecute(QStringLiteral("UPDATE options SET optvalue = ? WHERE optname = ?"),
                      {QString::number(kOwnWay), QString::fromLatin1(kOptionName)}, DBExecOption::Raise | DBExecOption::NoMessage)
            == 0)
            DBExecute(QStringLiteral("INSERT INTO options (optname, optvalue) VALUES (?, ?)"),
                      {QString::fromLatin1(kOptionName), QString::number(kOwnWay)},
                      DBExecOption::Raise | DBExecOption::NoMessage);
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
