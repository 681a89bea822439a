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

namespace {

#ifndef Q_OS_WIN
/// The errors by which a file system says that it lacks a call altogether, rather than refusing it.
bool lacksCall(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

/// True when what stands under `path` now, itself and not what a link names, is the file `file`.
bool standsThere(const char* path, const struct stat& file)
{
    struct stat standing {};
    return ::lstat(path, &standing) == 0 && standing.st_dev == file.st_dev && standing.st_ino == file.st_ino;
}
#endif

RenameCalls& calls()
{
    static RenameCalls inForce = systemRenameCalls();
    return inForce;
}

}  // namespace

RenameCalls systemRenameCalls()
{
    RenameCalls system;
#ifndef Q_OS_WIN
    system.renameNoReplace = [](const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
        Q_UNUSED(from);
        Q_UNUSED(to);
        errno = ENOSYS;
        return -1;
#endif
    };
    system.link = [](const char* from, const char* to) { return ::link(from, to); };
    system.unlink = [](const char* path) { return ::unlink(path); };
    system.makeNew = [](const char* path) { return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); };
#endif
    system.rename = [](const char* from, const char* to) { return std::rename(from, to); };
    return system;
}

void setRenameCallsForTests(RenameCalls replacement)
{
    const RenameCalls system = systemRenameCalls();
    RenameCalls& inForce = calls();
    inForce.renameNoReplace = replacement.renameNoReplace ? replacement.renameNoReplace : system.renameNoReplace;
    inForce.link = replacement.link ? replacement.link : system.link;
    inForce.unlink = replacement.unlink ? replacement.unlink : system.unlink;
    inForce.makeNew = replacement.makeNew ? replacement.makeNew : system.makeNew;
    inForce.rename = replacement.rename ? replacement.rename : system.rename;
}

Renamed renameNew(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const RenameCalls& system = calls();
#ifdef Q_OS_WIN
    // The system's rename never replaces a file here.
    return system.rename(source.constData(), target.constData()) == 0 ? Renamed::Yes : Renamed::No;
#else
    if (system.renameNoReplace(source.constData(), target.constData()) == 0)
        return Renamed::Yes;
    // Other refusals are the rename's own.
    if (!lacksCall(errno))
        return Renamed::No;
    // A second name made for the file stands only where none stood; then the first one goes.
    if (system.link(source.constData(), target.constData()) == 0) {
        if (system.unlink(source.constData()) == 0)
            return Renamed::Yes;
        return Renamed::AlsoUnderOldName;
    }
    if (errno != EPERM && !lacksCall(errno))
        return Renamed::No;
    // No second names on this file system either: the name is taken by a new empty file, made only where
    // nothing stands, and the file renamed over that one, as long as it is still the one made here.
    const int fd = system.makeNew(target.constData());
    if (fd < 0)
        return Renamed::No;
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        const int unknown = errno;
        ::close(fd);
        system.unlink(target.constData());
        errno = unknown;
        return Renamed::No;
    }
    ::close(fd);
    if (!standsThere(target.constData(), made)) {
        errno = EEXIST;
        return Renamed::No;
    }
    if (system.rename(source.constData(), target.constData()) == 0)
        return Renamed::Yes;
    const int refused = errno;
    // The empty file goes again; what another put there meanwhile stays.
    if (standsThere(target.constData(), made))
        system.unlink(target.constData());
    errno = refused;
    return Renamed::No;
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
    // A file system that lacks the call (some network shares): the step cannot be had there at all.
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
        return folder
               + QStringLiteral("가 있는 디스크나 공유 폴더가 이 파일 작업을 받지 않습니다(시스템 오류 번호 %1). 이 컴퓨터의 "
                                "디스크에 있는 다른 폴더를 쓰거나, 서버의 공유 설정을 확인하십시오.")
                     .arg(error);
    default: return QStringLiteral("파일을 다루지 못했습니다(시스템 오류 번호 %1).").arg(error);
    }
}

}  // namespace FileSync
