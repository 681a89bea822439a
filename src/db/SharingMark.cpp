#include "db/SharingMark.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "db/ByteLocks.h"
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

/// True while this thread lowers the mark: the transaction that does it is let through the refusal of
/// a newer mark, which it is there to take back.
thread_local bool t_lowering = false;

class LoweringScope {
public:
    LoweringScope() { t_lowering = true; }
    ~LoweringScope() { t_lowering = false; }
    LoweringScope(const LoweringScope&) = delete;
    LoweringScope& operator=(const LoweringScope&) = delete;
};

/// An argument as a shell takes it: as it is when it holds nothing a shell would split or change,
/// otherwise between single quotes.
QString quoted(const QString& argument)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./=:,+-]+$"));
    if (plain.match(argument).hasMatch())
        return argument;
    return QLatin1Char('\'') + QString(argument).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

/// True when another process holds a lock on some byte of the file beside the database named by
/// `suffix`: another PC's report of an earlier build that reads (LongReads), or its save that waits
/// (WriterTurns). A missing file is no one's mark. The file is opened for the question alone and is not made.
bool markedByAnother(const QString& databaseFile, const char* suffix)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(databaseFile + QLatin1String(suffix));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ByteLocks::heldByAnother(fd, 0, 0);
    // Closing it lets go of every lock this process holds on the file: ByteLocks forgets them too.
    ByteLocks::closeSideFile(fd);
    return held;
#else
    Q_UNUSED(databaseFile);
    Q_UNUSED(suffix);
    return false;
#endif
}

Lowering told(Lowered outcome, int marked, const QString& text)
{
    return Lowering{outcome, marked, text};
}

}  // namespace

QString markStatement()
{
    return QStringLiteral("PRAGMA user_version = %1").arg(kOwnWay);
}

QString wayBackCommand(int marked)
{
    QStringList words;
    words << (QCoreApplication::instance() ? quoted(QCoreApplication::applicationFilePath()) : QStringLiteral("equipcenter"));
    if (!ProgramFolder::path().isEmpty())
        words << QString::fromLatin1(ProgramFolder::kOption) << quoted(ProgramFolder::path());
    words << QString::fromLatin1(kLowerOption) << QString::number(marked) << QString::fromLatin1(kNoNewerBuildOption);
    return words.join(QLatin1Char(' '));
}

QString newerBuildText(int marked)
{
    return QStringLiteral("이 자료 파일에는 이 PC의 프로그램보다 새 버전의 프로그램이 쓰는 공유 표시가 있습니다.\r\n"
                          "(이 파일의 공유 표시 %1, 이 PC 프로그램의 공유 표시 %2)\r\n"
                          "이 PC의 프로그램은 그 버전과 함께 이 파일을 안전하게 쓸 수 없으므로 이 파일에 아무것도 저장하지 "
                          "않습니다.\r\n\r\n"
                          "새 버전을 쓰는 PC가 있으면 이 PC의 프로그램을 새 버전으로 업데이트한 뒤 다시 시작하십시오.\r\n\r\n"
                          "이 파일을 쓰는 새 버전이 어느 PC에도 없으면(시험한 새 버전을 지웠거나 다른 도구가 표시를 바꾼 경우) "
                          "다른 PC의 프로그램을 모두 닫고, 이 PC에서 다음 명령으로 표시를 %2(으)로 되돌린 뒤 다시 "
                          "시작하십시오.\r\n")
               .arg(marked)
               .arg(kOwnWay)
           + wayBackCommand(marked);
}

Meeting meet(int* marked)
{
    int found = 0;
    try {
        found = markOf(DBNativeHandle());
    } catch (const AppError&) {
        // Unread now, the mark is still read at every save.
        return Meeting::Shared;
    }
    if (marked)
        *marked = found;
    if (found > kOwnWay)
        return Meeting::Newer;
    if (found == kOwnWay || g_bDBReadOnly)
        return Meeting::Shared;
    try {
        // The transaction reads the mark again once it holds the write lock: a newer build may have
        // raised it meanwhile.
        DBTransaction transaction;
        DBExecute(markStatement(), {}, DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
    } catch (const AppError& error) {
        if (error.number() == DBError::kNewerBuild) {
            // Raised meanwhile: the mark as it is now.
            try {
                if (marked)
                    *marked = markOf(DBNativeHandle());
            } catch (const AppError&) {
            }
            return Meeting::Newer;
        }
        // Another PC's save that holds the file past the busy time-out, a file that refuses writes: the
        // mark is raised at a later start; a newer mark is still refused at every save.
    }
    return Meeting::Shared;
}

void refuseNewer(sqlite3* db)
{
    if (t_lowering)
        return;
    int marked = 0;
    try {
        marked = markOf(db);
    } catch (const AppError&) {
        return;
    }
    if (marked > kOwnWay)
        throw AppError(DBError::kNewerBuild, newerBuildText(marked), AppError::Words::Own);
}

Lowering lower(int from, bool noNewerBuild)
{
    if (!noNewerBuild)
        return told(Lowered::NotConfirmed, -1,
                    QStringLiteral("공유 표시를 낮추지 않았습니다. 이 파일을 쓰는 새 버전의 프로그램이 어느 PC에도 없을 "
                                   "때에만 낮춥니다.\n새 버전을 쓰는 PC가 없음을 확인했으면 명령에 %1 을 붙여 다시 "
                                   "하십시오. 새 버전을 쓰는 PC가 있으면 이 PC의 프로그램을 업데이트하십시오.")
                        .arg(QString::fromLatin1(kNoNewerBuildOption)));
    sqlite3* db = DBNativeHandle();
    if (!db)
        return told(Lowered::Failed, -1, QStringLiteral("자료 파일이 열려 있지 않습니다."));
    if (g_bDBReadOnly)
        return told(Lowered::Failed, -1, QStringLiteral("자료 파일이 읽기 전용으로 열려 공유 표시를 바꿀 수 없습니다."));
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    // A PC at work now may run a build whose way this one does not know: the office closes the program
    // on every other PC first. (Asked before the transaction: this process holds no mark of its own
    // then, and the question's own descriptor, closed, lets go of none.)
    if (markedByAnother(file, "-readers") || markedByAnother(file, "-writers"))
        return told(Lowered::OthersAtWork, -1,
                    QStringLiteral("다른 PC의 프로그램이 지금 이 파일을 쓰고 있습니다(보고서를 읽거나 저장을 기다리는 "
                                   "중). 공유 표시를 낮추지 않았습니다.\n다른 PC의 프로그램을 모두 닫은 뒤 다시 "
                                   "하십시오."));
    const LoweringScope lowering;
    int marked = -1;
    try {
        // The mark is read again under the write lock: a newer build that started since the office
        // looked may have raised it, and its mark is never lowered unnamed.
        DBTransaction transaction;
        marked = markOf(db);
        if (marked <= kOwnWay)
            return told(Lowered::NothingToLower, marked,
                        QStringLiteral("이 파일의 공유 표시는 %1(으)로, 이 PC 프로그램의 공유 표시(%2)보다 높지 않습니다. "
                                       "바꿀 것이 없습니다.")
                            .arg(marked)
                            .arg(kOwnWay));
        if (marked != from)
            return told(Lowered::OtherMark, marked,
                        QStringLiteral("이 파일의 공유 표시는 지금 %1(으)로, 명령에 적은 %2이(가) 아닙니다. 공유 표시를 "
                                       "낮추지 않았습니다.\n그 사이에 새 버전의 프로그램이 표시를 바꾸었을 수 있습니다. "
                                       "공유 표시 %1을(를) 쓰는 새 버전이 어느 PC에도 없을 때에만 %1을(를) 적어 다시 "
                                       "하십시오.")
                            .arg(marked)
                            .arg(from));
        DBExecute(markStatement(), {}, DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
    } catch (const AppError& error) {
        if (error.number() == DBError::kCancelled)
            return told(Lowered::Failed, marked,
                        QStringLiteral("기다리기를 그만두어 공유 표시를 낮추지 않았습니다. 아무것도 바꾸지 않았습니다.\n"
                                       "다른 PC의 저장이나 보고서가 끝난 뒤 다시 하십시오."));
        const QString why = error.number() == DBError::kLocked
                                ? QStringLiteral("다른 PC가 이 파일에 저장하고 있습니다. 잠시 뒤 다시 하십시오.")
                            : error.inOwnWords() ? error.description()
                                                 : QString::number(error.number()) + QStringLiteral(" : ") + error.description();
        return told(Lowered::Failed, marked, QStringLiteral("공유 표시를 낮추지 못했습니다.\n") + why);
    }
    return told(Lowered::Done, marked,
                QStringLiteral("이 파일의 공유 표시를 %1에서 %2(으)로 낮추었습니다. 이제 이 버전의 프로그램으로 "
                               "시작할 수 있습니다.\n공유 표시 %1을(를) 쓰는 새 버전의 프로그램이 이 파일을 다시 열면 "
                               "표시는 다시 높아집니다.")
                    .arg(marked)
                    .arg(kOwnWay));
}

}  // namespace SharingMark
