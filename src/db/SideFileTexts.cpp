#include "db/SideFileTexts.h"

#include <QDir>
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
    if (S_ISLNK(mode))
        return QStringLiteral("같은 이름의 링크가 있습니다.");
    return QStringLiteral("일반 파일이 아닙니다.");
}

QString linkTo(unsigned mode)
{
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
    case ENOLCK:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS:
    case EINVAL:
        return QStringLiteral("이 파일이 있는 폴더(공유 폴더)가 파일 잠금을 받지 않습니다. 서버의 공유 설정에서 잠금을 "
                              "쓸 수 있게 해야 합니다.");
    default: return openFailure(error);
    }
}

#ifdef Q_OS_UNIX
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

QString cannotServe(const QString& cannotUse, const QString& path, const QString& reason, const QString& meanwhile)
{
    return cannotUse + QStringLiteral("\r\n파일) ") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n이유) ") + reason
           + QStringLiteral("\r\n") + meanwhile;
}

}  // namespace SideFileTexts
