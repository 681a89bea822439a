#include "core/FileSync.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileSync {

bool syncFile(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

void syncFolder(const QString& folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

bool renameNew(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef Q_OS_WIN
    // The system's rename never replaces a file here.
    return std::rename(source.constData(), target.constData()) == 0;
#else
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Other refusals are the rename's own; these say that the file system cannot keep what stands.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP)
        return false;
#endif
    // A second name made for the file stands only where none stood; then the first one goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP && errno != ENOSYS)
        return false;
    // No second names on this file system either.
    struct stat standing {};
    if (::lstat(target.constData(), &standing) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(source.constData(), target.constData()) == 0;
#endif
}

QString failureReason(int error, const QString& folder)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("디스크에 빈 공간이 없습니다.");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("이 사용자가 쓸 수 있는 디스크 공간(할당량)을 다 썼습니다.");
#endif
    case EFBIG: return QStringLiteral("파일이 허용된 크기보다 큽니다.");
    case EIO: return QStringLiteral("디스크나 네트워크에서 읽고 쓰는 중에 오류가 났습니다(입출력 오류).");
    case EROFS: return folder + QStringLiteral("가 읽기 전용입니다.");
    case EACCES:
    case EPERM: return QStringLiteral("이 파일을 만들거나 읽고 쓸 권한이 없습니다.");
    case EEXIST: return QStringLiteral("같은 이름의 파일이 있습니다.");
    case EISDIR:
    case ENOTEMPTY: return QStringLiteral("같은 이름의 폴더가 있습니다.");
    case ELOOP: return QStringLiteral("링크입니다. 링크는 따라가지 않습니다.");
    case ENOENT:
    case ENOTDIR: return folder + QStringLiteral("를 찾을 수 없습니다.");
    case ENAMETOOLONG: return QStringLiteral("파일 이름이나 경로가 너무 깁니다.");
    case EXDEV: return QStringLiteral("다른 디스크로는 이름을 바꿔 옮길 수 없습니다.");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("다른 프로그램이 이 파일을 쓰고 있습니다.");
    case EMFILE:
    case ENFILE: return QStringLiteral("열려 있는 파일이 너무 많습니다.");
#ifdef ESTALE
    case ESTALE: return QStringLiteral("네트워크 폴더와의 연결이 끊어졌거나 폴더가 바뀌었습니다.");
#endif
    default: return QStringLiteral("파일을 다루지 못했습니다(시스템 오류 번호 %1).").arg(error);
    }
}

}  // namespace FileSync
