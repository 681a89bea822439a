#include "core/SecretSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <optional>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/AppState.h"
#include "core/SecretStore.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// No password is this long; a larger file is not one the program wrote.
constexpr qint64 kMostBytes = 64 * 1024;

QString marker(const char* text)
{
    return QString::fromLatin1(text);
}

// A problem with a secret is said once for each file and kind while the program runs: the passwords are
// read at every use, and one box for each would bury the user.
void sayOnce(const QString& path, const QString& kind, const QString& text)
{
    static QSet<QString> said;
    const QString key = path + QLatin1Char('\n') + kind;
    if (said.contains(key))
        return;
    said.insert(key);
    MsgWarn(text);
}

// The password of a hand-written file: a line break at its end was typed with it, not as part of it. A
// byte-order mark that an editor (Windows Notepad) put at the start is dropped by the UTF-8 decoding.
QString passwordOf(const QByteArray& bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && (bytes.at(end - 1) == '\n' || bytes.at(end - 1) == '\r'))
        --end;
    return QString::fromUtf8(bytes.left(end));
}

/// The password read from the user-only file, or the reason it could not be read (a sentence).
struct FileRead {
    QString password;
    QString problem;
};

#ifdef Q_OS_WIN

FileRead readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("암호 파일을 읽을 수 없습니다. (%1)").arg(file.errorString())};
    return {passwordOf(file.read(kMostBytes)), {}};
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

#else

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opened without following a link and without waiting on a pipe; only a regular file of the user's own
// is read. Nobody else may read or write the file: one the user loosened by hand is tightened again.
FileRead readFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return {{}, QStringLiteral("암호 파일이 다른 파일을 가리키는 링크여서 읽지 않았습니다.")};
        if (error == ENOENT)
            return {{}, QStringLiteral("암호 파일이 없습니다.")};
        return {{}, QStringLiteral("암호 파일을 읽을 수 없습니다. (%1)").arg(systemReason(error))};
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return {{}, QStringLiteral("암호 파일을 읽을 수 없습니다. (%1)").arg(systemReason(errno))};
    if (!S_ISREG(status.st_mode))
        return {{}, QStringLiteral("암호 파일이 일반 파일이 아니어서 읽지 않았습니다.")};
    if (status.st_uid != ::geteuid())
        return {{}, QStringLiteral("암호 파일의 소유자가 현재 사용자가 아니어서 읽지 않았습니다.")};
    if ((status.st_mode & 077) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return {{}, QStringLiteral("다른 사용자가 읽을 수 있는 암호 파일을 보호할 수 없습니다. (%1)").arg(systemReason(errno))};
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {{}, QStringLiteral("암호 파일을 읽을 수 없습니다. (%1)").arg(systemReason(errno))};
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > kMostBytes)
            return {{}, QStringLiteral("암호 파일이 너무 커서 읽지 않았습니다.")};
    }
    return {passwordOf(bytes), {}};
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Written whole into a new owner-only file beside it, which then takes the name: whatever stood under the
// name (a link, a file of another owner) is replaced, never written through.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0)
        return {};
    const int error = written ? errno : writeError;
    ::unlink(temporary.constData());
    return systemReason(error);
}

#endif

// Keeps the password in the secret store, else in the user-only file, and puts the marker into the
// entry. "" when it is kept, else why it could not be.
QString keep(const QString& section, const QString& key, const QString& password)
{
    const QString path = SecretSetting::userFilePath(key);
    if (secretStore().writeSecret(key, password)) {
        SaveSetting(g_sAppTitle, section, key, marker(SecretSetting::kInSecretStore));
        QFile::remove(path);
        return {};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString problem = writeFile(path, password.toUtf8());
    if (problem.isEmpty()) {
        SaveSetting(g_sAppTitle, section, key, marker(SecretSetting::kInUserFile));
        return {};
    }
    // Nothing of it is kept: an older password must not stand in for it.
    QFile::remove(path);
    const QString stored = GetSetting(g_sAppTitle, section, key, QString());
    if (stored == marker(SecretSetting::kInSecretStore) || stored == marker(SecretSetting::kInUserFile))
        DeleteSetting(g_sAppTitle, section, key);
    return QStringLiteral("비밀 보관소(키링)를 사용할 수 없고, 암호 파일도 쓸 수 없습니다. (%1)").arg(problem) + kCrLf
           + QStringLiteral("파일) ") + QDir::toNativeSeparators(path);
}

QString readUserFile(const QString& section, const QString& key)
{
    const QString path = SecretSetting::userFilePath(key);
    const FileRead read = readFile(path);
    if (!read.problem.isEmpty())
        sayOnce(path, read.problem,
                read.problem + kCrLf + QStringLiteral("파일) ") + QDir::toNativeSeparators(path) + kCrLf + kCrLf
                    + QStringLiteral("암호 없이 계속합니다. 설정 \"%1\"의 \"%2\"에 암호를 다시 입력하세요.").arg(section, key));
    return read.password;
}

}  // namespace

namespace SecretSetting {

QString userFilePath(const QString& key)
{
    return QDir(SettingsStore::root()).filePath(key + QStringLiteral(".secret"));
}

QString read(const QString& section, const QString& key, EmptyEntry empty)
{
    const QString stored = GetSetting(g_sAppTitle, section, key, QString());
    if (stored.isEmpty()) {
        if (empty == EmptyEntry::MaybeInSecretStore) {
            if (const std::optional<QString> kept = secretStore().readSecret(key); kept && !kept->isEmpty()) {
                SaveSetting(g_sAppTitle, section, key, marker(kInSecretStore));
                return *kept;
            }
        }
        return {};
    }
    if (stored == marker(kInSecretStore))
        return secretStore().readSecret(key).value_or(QString());
    if (stored == marker(kInUserFile))
        return readUserFile(section, key);
    // Written in clear: move it to where it belongs.
    if (const QString problem = keep(section, key, stored); !problem.isEmpty())
        sayOnce(userFilePath(key), QStringLiteral("clear"),
                QStringLiteral("설정 \"%1\"의 \"%2\"에 입력한 암호를 안전한 곳으로 옮길 수 없습니다.").arg(section, key) + kCrLf
                    + problem + kCrLf + kCrLf + QStringLiteral("암호가 설정 파일에 그대로 남아 있습니다."));
    return stored;
}

bool write(const QString& section, const QString& key, const QString& password)
{
    if (password.isEmpty()) {
        secretStore().deleteSecret(key);
        QFile::remove(userFilePath(key));
        DeleteSetting(g_sAppTitle, section, key);
        return true;
    }
    const QString problem = keep(section, key, password);
    if (problem.isEmpty())
        return true;
    sayOnce(userFilePath(key), QStringLiteral("store"),
            QStringLiteral("암호를 저장할 수 없습니다.") + kCrLf + problem + kCrLf + kCrLf
                + QStringLiteral("암호는 저장되지 않았습니다."));
    return false;
}

}  // namespace SecretSetting
