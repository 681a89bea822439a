/*
 * Composes the Korean texts a user sees when the database file, its journal or its folder cannot
 * be used. The functions taking a path or journal gather what failed, the file concerned, the
 * reason and the advice, and pass them to cannotServe, which fixes the layout. The reason is often
 * a sentence from openFailure, notAFile or linkTo, or one the caller supplies. Nothing here keeps
 * state or throws an error of its own: SqliteSupport wraps the returned text in an AppError. Only
 * databaseUnopened looks at the disk while composing.
 */
#include "db/SideFileTexts.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "core/FileSync.h"

namespace SideFileTexts {

QString openFailure(int error)
{
    return FileSync::failureReason(error, QStringLiteral("데이터베이스 폴더"));
}

#ifdef Q_OS_UNIX
// Each test compares the whole file-type field of the mode, so at most one matches and their order
// is free: 0040755 is a folder whatever its permission bits. A regular file would fall through to
// the last sentence, so the caller must have ruled that out.
QString notAFile(unsigned mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("같은 이름의 폴더가 있습니다.");
    if (S_ISFIFO(mode))
        return QStringLiteral("같은 이름의 파이프가 있습니다.");
    if (S_ISSOCK(mode))
        return QStringLiteral("같은 이름의 소켓이 있습니다.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("같은 이름의 장치 파일이 있습니다.");
    // Reached only with a mode taken without following links, as lstat gives it; stat reports the
    // target's type instead.
    if (S_ISLNK(mode))
        return QStringLiteral("같은 이름의 링크가 있습니다.");
    return QStringLiteral("일반 파일이 아닙니다.");
}

QString linkTo(unsigned mode)
{
    // A real st_mode always has type bits, so 0 is free to mean a link to nothing. Without this
    // test first, 0 would reach the last return, which claims that the link leads to something.
    if (mode == 0)
        return QStringLiteral("같은 이름의 링크가 있으나 그 링크가 가리키는 파일이 없습니다.");
    if (S_ISDIR(mode))
        return QStringLiteral("같은 이름의 링크가 폴더를 가리킵니다.");
    if (S_ISFIFO(mode))
        return QStringLiteral("같은 이름의 링크가 파이프를 가리킵니다.");
    if (S_ISSOCK(mode))
        return QStringLiteral("같은 이름의 링크가 소켓을 가리킵니다.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("같은 이름의 링크가 장치 파일을 가리킵니다.");
    return QStringLiteral("같은 이름의 링크가 일반 파일이 아닌 것을 가리킵니다.");
}
#endif

QString lockFailure(int error)
{
    switch (error) {
    // These codes are read as the folder or share not supporting locks, which trying again will
    // not cure, so the advice is to change the server's settings.
    case ENOLCK:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    // Where the two names share one value, as on Linux, a second case label with it would not
    // compile.
    case ENOTSUP:
#endif
    case ENOSYS:
    // POSIX lets fcntl give EINVAL for a file that does not support locking, so it belongs with
    // this group.
    case EINVAL:
        return QStringLiteral("이 파일이 있는 폴더(공유 폴더)가 파일 잠금을 받지 않습니다. 서버의 공유 설정에서 잠금을 "
                              "쓸 수 있게 해야 합니다.");
    default: return openFailure(error);
    }
}

#ifdef Q_OS_UNIX
// The user may delete what stands here, because something other than a regular file holds no undo
// of a save. journalUnopened gives the opposite advice, since a real journal may hold one.
QString journalInTheWay(const QString& journal, unsigned mode)
{
    // A journal the engine writes is always a regular file: what stands there is none of this program's.
    return cannotServe(QStringLiteral("자료 파일의 저널(저장하는 동안 쓰는 작업 파일) 자리에 다른 것이 있어, 자료 파일을 "
                                      "읽을 수도 저장할 수도 없습니다."),
                       journal, notAFile(mode),
                       QStringLiteral("저널은 언제나 일반 파일이므로 이것은 이 프로그램이 만든 것이 아닙니다. 그것을 지우거나 "
                                      "다른 이름으로 바꾼 뒤 다시 하십시오. 공유 폴더라면 서버나 그 폴더를 쓰는 PC에서 "
                                      "합니다."));
}

QString databaseInTheWay(const QString& path, const QString& what)
{
    return cannotServe(QStringLiteral("자료 파일 자리에 다른 것이 있어 자료 파일을 열 수 없습니다."), path, what,
                       QStringLiteral("자료 파일은 일반 파일이어야 합니다. 그것을 옮기거나 다른 이름으로 바꾸고 자료 파일을 "
                                      "그 자리에 둔 뒤 다시 하십시오. 공유 폴더라면 서버나 그 폴더를 쓰는 PC에서 합니다."));
}
#endif

// The reason goes in unchanged and must be a whole sentence. SqliteSupport uses this for an empty
// file, a wrong password or format, and damaged content, so the advice covers all of these.
QString notThisProgramsDatabase(const QString& path, const QString& reason)
{
    return cannotServe(QStringLiteral("이 파일은 이 프로그램의 자료 파일이 아니어서 열 수 없습니다."), path, reason,
                       QStringLiteral("설정한 자료 파일이 맞는지 확인하십시오. 다른 프로그램이 자료 파일을 바꾸거나 복사하는 "
                                      "중이었다면 그 일이 끝난 뒤 다시 시작하십시오. 자료 파일이 다른 파일로 바뀌었거나 "
                                      "망가졌다면 백업해 둔 자료 파일을 그 자리에 되살린 뒤 다시 시작하십시오."));
}

// Takes whole seconds: SqliteSupport::lockedAtStart rounds its milliseconds up and gives at least
// 1, so 2500 ms is told as 3 seconds and 0 ms as 1.
QString lockedAtStart(const QString& path, int seconds)
{
    return cannotServe(QStringLiteral("다른 프로그램이 자료 파일을 잠그고 있어 자료 파일을 열 수 없습니다."), path,
                       QStringLiteral("%1초 동안 기다렸으나 잠금이 풀리지 않았습니다.").arg(seconds),
                       QStringLiteral("다른 PC에서 오래 저장하고 있거나, 복사·백업·검사 프로그램이 자료 파일을 쓰고 있을 수 "
                                      "있습니다. 그 프로그램을 닫거나 일이 끝나기를 기다린 뒤 다시 시작하십시오."));
}

QString openingStopped(const QString& path, bool again)
{
    const QString why = QStringLiteral("다른 PC나 다른 프로그램이 자료 파일에 저장하고 있어 기다리던 중에 기다리지 않기로 "
                                       "하였습니다.");
    // When opening anew the program is already running, so the user is told to close it first; a
    // stopped start only needs starting again.
    if (again)
        return cannotServe(QStringLiteral("다른 PC나 다른 프로그램의 저장이 끝나기를 기다리다 자료 파일을 다시 열지 않고 "
                                          "그만두었습니다."),
                           path, why, QStringLiteral("프로그램을 닫고 그 저장이 끝난 뒤 다시 시작하십시오."));
    return cannotServe(QStringLiteral("다른 PC나 다른 프로그램의 저장이 끝나기를 기다리다 프로그램 시작을 그만두었습니다. "
                                      "자료는 바뀌지 않았습니다."),
                       path, why, QStringLiteral("그 저장이 끝난 뒤 프로그램을 다시 시작하십시오."));
}

// Names no waiting time and advises a retry, not a restart. While a connection is being opened,
// openConnection replaces this text with that of lockedAtStart.
QString lockedMeanwhile(const QString& path)
{
    return cannotServe(QStringLiteral("다른 PC나 다른 프로그램이 자료 파일을 잠그고 있어 이 작업을 하지 못했습니다. 읽거나 "
                                      "저장한 것은 없습니다."),
                       path, QStringLiteral("잠금이 풀리기를 기다렸으나 그동안 풀리지 않았습니다."),
                       QStringLiteral("다른 PC에서 오래 저장하고 있거나, 복사·백업·검사 프로그램이 자료 파일을 쓰고 있을 수 "
                                      "있습니다. 잠시 후 다시 하십시오."));
}

QString journalUnopened(const QString& journal, int error)
{
    return cannotServe(QStringLiteral("자료 파일의 저널(저장하는 동안 쓰는 작업 파일)을 열 수 없어, 자료 파일을 읽을 수도 "
                                      "저장할 수도 없습니다."),
                       journal, error != 0 ? openFailure(error) : QStringLiteral("시스템이 저널을 열지 못했습니다."),
                       QStringLiteral("저널에는 끝나지 않은 저장을 되돌릴 내용이 있을 수 있으니 지우지 마십시오. 이 PC의 "
                                      "사용자가 그 파일을 읽고 쓸 수 있도록 권한을 고친 뒤 다시 하십시오. 공유 폴더라면 "
                                      "서버나 그 폴더를 쓰는 PC에서 합니다."));
}

QString databaseUnopened(const QString& path, int error)
{
    QString reason = error != 0 ? openFailure(error) : QStringLiteral("시스템이 자료 파일을 열지 못했습니다.");
    // ENOENT can mean that the file or its folder is missing. Only if the folder exists now is the
    // reason narrowed to the file: with /data present and /data/a.db gone, the file is blamed;
    // with /data gone too, the text of openFailure stays.
    if (error == ENOENT && QFileInfo(path).absoluteDir().exists())
        reason = QStringLiteral("폴더에 그 이름의 파일이 없습니다.");
    return cannotServe(QStringLiteral("자료 파일을 열 수 없습니다."), path, reason,
                       QStringLiteral("자료 파일과 그 폴더가 있는지, 이 PC의 사용자가 그 파일을 읽고 쓸 수 있는지 확인한 뒤 "
                                      "다시 하십시오."));
}

QString diskFailure(const QString& path, int error)
{
    return cannotServe(QStringLiteral("자료 파일을 읽거나 쓰는 중에 디스크나 네트워크에서 오류가 났습니다."), path,
                       error != 0 ? openFailure(error)
                                  : QStringLiteral("디스크나 네트워크에서 읽고 쓰는 중에 오류가 났습니다(입출력 오류)."),
                       QStringLiteral("디스크에 문제가 없는지, 공유 폴더라면 서버와의 네트워크 연결이 끊어지지 않았는지 "
                                      "확인한 뒤 다시 하십시오."));
}

QString replaced(const QString& path, bool save)
{
    // The two cases differ in what would go wrong: a save would land in a file no longer under
    // that name, while a read by name would take in a different file. Both need a restart, which
    // opens the file now standing there.
    if (save)
        return cannotServe(QStringLiteral("프로그램이 자료 파일을 연 뒤에 다른 프로그램이 그 파일을 옮기거나 다른 파일로 바꾸어 "
                                          "저장하지 못했습니다. 아무것도 저장하지 않았습니다."),
                           path,
                           QStringLiteral("프로그램이 연 파일이 이제 그 이름에 없습니다. 그 파일에 저장하면 저장한 것이 자료 "
                                          "파일에 남지 않습니다."),
                           QStringLiteral("프로그램을 닫고 다시 시작한 뒤 다시 저장하십시오."));
    return cannotServe(QStringLiteral("프로그램이 자료 파일을 연 뒤에 다른 프로그램이 그 파일을 옮기거나 다른 파일로 바꾸어 "
                                      "자료를 읽지 못했습니다."),
                       path,
                       QStringLiteral("프로그램이 연 파일이 이제 그 이름에 없습니다. 그 이름으로 읽으면 프로그램이 연 파일이 "
                                      "아닌 다른 파일을 읽게 됩니다."),
                       QStringLiteral("프로그램을 닫고 다시 시작한 뒤 다시 하십시오."));
}

QString notWritable(const QString& path, bool folder)
{
    // The journal is created beside the database, so the folder is what must be writable, and it
    // is named in place of the file: /srv/db/a.db is shown as /srv/db.
    if (folder)
        return cannotServe(
            QStringLiteral("자료 파일이 있는 폴더에 쓸 수 없어 저장하지 못했습니다. 아무것도 저장하지 않았습니다."),
            QFileInfo(path).absolutePath(),
            QStringLiteral("저장하는 동안 쓰는 작업 파일(저널)을 이 폴더에 만들 수 없습니다. 폴더가 읽기 전용이거나 "
                           "이 PC의 사용자에게 그 폴더에 쓸 권한이 없습니다."),
            QStringLiteral("이 PC의 사용자가 그 폴더에 쓸 수 있게 한 뒤 다시 저장하십시오. 공유 폴더라면 서버나 그 "
                           "폴더를 쓰는 PC에서 합니다. 다른 프로그램이 폴더를 다른 것으로 바꾸어 놓았다면 원래의 "
                           "폴더를 그 자리에 되돌린 뒤 프로그램을 닫고 다시 시작하십시오."));
    // Here a restart is needed as well as the right to write: the connection was opened for
    // reading only and stays so.
    return cannotServe(QStringLiteral("자료 파일에 쓸 수 없어 저장하지 못했습니다. 아무것도 저장하지 않았습니다."), path,
                       QStringLiteral("자료 파일이 읽기 전용이거나 이 PC의 사용자에게 그 파일에 쓸 권한이 없어, 프로그램이 자료 "
                                      "파일을 읽기만 하도록 열었습니다."),
                       QStringLiteral("이 PC의 사용자가 자료 파일을 읽고 쓸 수 있게 한 뒤 프로그램을 닫고 다시 시작하여 다시 "
                                      "저장하십시오. 공유 폴더라면 서버나 그 폴더를 쓰는 PC에서 합니다. 다른 프로그램이 자료 "
                                      "파일이나 그 폴더를 바꾸어 놓았다면 원래의 것을 그 자리에 되돌린 뒤 다시 시작하십시오."));
}

// Undoing a save means writing the old pages back, which a read-only connection cannot do. A retry
// can succeed once a connection that may write has read the file.
QString unfinishedSave(const QString& path)
{
    return cannotServe(
        QStringLiteral("자료 파일에 끝나지 않은 저장이 남아 있어 자료를 읽지 못했습니다. 바뀐 것은 없습니다."), path,
        QStringLiteral("다른 PC나 다른 프로그램이 저장하다 멈추어, 그 저장을 되돌릴 작업 파일(저널)이 자료 파일 "
                       "옆에 있습니다. 자료를 읽기만 하는 연결은 그 저장을 되돌릴 수 없습니다."),
        QStringLiteral("잠시 후 다시 하십시오. 이 프로그램이 자료 파일을 다음에 읽거나 저장할 때 그 저장을 "
                       "되돌립니다. 되풀이되면 이 PC의 사용자가 자료 파일과 그 폴더에 쓸 수 있는지 확인하십시오."));
}

QString notATable(const QString& path, const QString& table, const QString& what)
{
    // The kind with the particles that follow it: as the subject, and as the object.
    QString kind = QStringLiteral("표가 아닌 것(%1)").arg(what);
    // Korean particles depend on the sound before them: this pair follows a consonant, the pair
    // for a view follows a vowel. The brackets do not count, so each kind needs its own subject
    // and object forms.
    QString subject = kind + QStringLiteral("이");
    QString object = kind + QStringLiteral("을");
    if (what.compare(QLatin1String("view"), Qt::CaseInsensitive) == 0) {
        subject = QStringLiteral("보기(view)가");
        object = QStringLiteral("보기(view)를");
    } else if (what.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0) {
        subject = QStringLiteral("색인(index)이");
        object = QStringLiteral("색인(index)을");
    }
    // Giving both values to one arg call fills %1 and %2 in a single pass, so a table name that
    // itself contains "%2" stays as it is.
    return cannotServe(QStringLiteral("자료 파일에 이 프로그램의 표 %1 대신 같은 이름의 %2 있어, 자료 파일을 이 버전의 "
                                      "프로그램에 맞게 고칠 수 없습니다. 아무것도 바꾸지 않았습니다.")
                           .arg(table, subject),
                       path,
                       QStringLiteral("다른 프로그램(자료 파일을 다루는 도구)이 표 %1의 이름으로 %2 만들어 두었습니다. 이 "
                                      "프로그램은 그 이름의 표를 씁니다.")
                           .arg(table, object),
                       QStringLiteral("그것을 지우거나 다른 이름으로 바꾼 뒤 다시 시작하십시오. 공유 폴더라면 서버나 그 폴더를 "
                                      "쓰는 PC에서 합니다. 표의 자료가 없어졌다면 백업해 둔 자료 파일을 그 자리에 되살린 뒤 다시 "
                                      "시작하십시오."));
}

// The path argument carries both names, so the separators of both are converted in cannotServe and
// the log's line comes before the reason.
QString logBeside(const QString& path, const QString& log)
{
    // Both files are named: the log on a line of its own after the file.
    return cannotServe(
        QStringLiteral("자료 파일 옆에 이 프로그램이 만들지 않은 로그 파일(-wal)이 있어 자료 파일을 읽지도 저장하지도 "
                       "않았습니다. 두 파일 모두 그대로 두었습니다."),
        path + QStringLiteral("\r\n로그) ") + log,
        QStringLiteral("이 프로그램은 자료 파일에 로그 파일을 쓰지 않으므로, 그 로그 파일은 자료 파일을 다룬 다른 프로그램이 "
                       "남겼거나 동기화·복원 프로그램이 예전 파일의 것을 되살려 놓은 것입니다. 그 내용을 받아들이면 다른 "
                       "파일의 내용이 자료 파일에 써져 자료가 틀어지거나 파일이 망가질 수 있습니다."),
        QStringLiteral("그 로그 파일이 이 자료 파일의 것이 아니면 다른 폴더로 옮긴 뒤 다시 하십시오. 다른 도구로 이 자료 "
                       "파일을 쓰다가 남은 것이라면, 먼저 그 도구로 자료 파일을 열었다가 닫아 로그의 내용을 자료 파일에 "
                       "넣은 뒤 다시 하십시오. 공유 폴더라면 서버나 그 폴더를 쓰는 PC에서 합니다."));
}

// A restart helps because openConnection, when it may write, sets such a file back through
// setBackToJournal; a read-only connection is refused.
QString inWalMode(const QString& path)
{
    return cannotServe(QStringLiteral("다른 프로그램이 자료 파일을 로그(WAL) 방식으로 바꾸어 놓아 자료 파일을 읽지도 저장하지도 "
                                      "않았습니다. 바뀐 것은 없습니다."),
                       path,
                       QStringLiteral("이 프로그램은 자료 파일을 저널 방식으로만 씁니다. 자료 파일을 다루는 다른 도구가 방식을 "
                                      "바꾸었습니다."),
                       QStringLiteral("잠시 후 다시 하십시오. 되풀이되면 그 도구를 닫은 뒤 이 프로그램을 닫고 다시 시작하십시오. "
                                      "프로그램이 시작할 때 자료 파일을 저널 방식으로 되돌립니다."));
}


QString cannotServe(const QString& cannotUse, const QString& path, const QString& reason, const QString& meanwhile)
{
    // Gives the statement, the labelled file, the labelled reason and the unlabelled advice, each
    // on a new line ended by CR LF. The parts are joined, not filled in with arg, so a "%1" in a
    // file name survives. On Windows C:/db/a.db is shown with backslashes.
    return cannotUse + QStringLiteral("\r\n파일) ") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n이유) ") + reason
           + QStringLiteral("\r\n") + meanwhile;
}

}  // namespace SideFileTexts
