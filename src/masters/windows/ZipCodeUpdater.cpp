#include "masters/windows/ZipCodeUpdater.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"
#include "masters/windows/DownloadControl.h"

namespace {

qint64 g_sizeLimit = ZipCodeUpdater::kDefaultSizeLimit;
qint64 g_timeLimitMs = ZipCodeUpdater::kDefaultTimeLimitMs;
qint64 g_stallMs = ZipCodeUpdater::kDefaultStallMs;

// The download is read in pieces of this size, a few at a time between the window's events; the network
// layer holds no more than a few pieces ahead of it.
constexpr qint64 kPiece = 64 * 1024;
constexpr int kPiecesAtATime = 16;

enum class Fetched { Whole, Failed, TimedOut, Cancelled };

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

/// True when an entry is the one file the update takes: a plain file (no folder, no link) named as
/// the zip-code file, letter case aside, without any folder part.
bool isExpectedEntry(archive_entry* entry)
{
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return false;
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    return name && QString::fromUtf8(name).compare(QLatin1String(ProgramFolder::kPostDbFileName), Qt::CaseInsensitive) == 0;
}

/// Writes the archive's one expected entry into out. False when the archive cannot be read, holds
/// anything else, or the file cannot be written.
bool extractExpectedEntry(const QString& archiveFile, QFile& out)
{
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a)
        return false;
    archive_read_support_format_zip(a.get());
    const QByteArray path = QFile::encodeName(archiveFile);
    if (archive_read_open_filename(a.get(), path.constData(), 64 * 1024) != ARCHIVE_OK)
        return false;
    archive_entry* entry = nullptr;
    if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK || !isExpectedEntry(entry))
        return false;
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += n;
        if (total > g_sizeLimit || out.write(buffer, n) != n)
            return false;
    }
    // Anything after the one file refuses the whole archive.
    return archive_read_next_header(a.get(), &entry) == ARCHIVE_EOF;
}

/// Writes the file's data through to the disk, so that a file put in place survives a crash.
bool syncToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

/// Makes a rename in a folder survive a crash (best effort: a folder that cannot be synced is left).
void syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#endif
}

}  // namespace

void ZipCodeUpdater::setSizeLimit(qint64 bytes)
{
    g_sizeLimit = bytes > 0 ? bytes : kDefaultSizeLimit;
}

qint64 ZipCodeUpdater::sizeLimit()
{
    return g_sizeLimit;
}

QUrl ZipCodeUpdater::archiveAddress()
{
    QString server = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL")).trimmed();
    if (server.isEmpty()) {
        const QString host = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("HomePageHost")).trimmed();
        if (host.isEmpty())
            return QUrl();
        server = QStringLiteral("https://") + host;
    }
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return QUrl(server + QLatin1String(kArchivePath));
}

void ZipCodeUpdater::setTimeLimits(qint64 wholeMs, qint64 stallMs)
{
    g_timeLimitMs = wholeMs > 0 ? wholeMs : kDefaultTimeLimitMs;
    g_stallMs = stallMs > 0 ? stallMs : kDefaultStallMs;
}

QString ZipCodeUpdater::addressProblem(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && scheme == QLatin1String("file"))
        return {};
    if (!url.isValid() || url.host().isEmpty() || scheme.isEmpty())
        return QStringLiteral("업그레이드 서버의 주소가 올바르지 않습니다.");
    if (scheme != QLatin1String("https"))
        return QStringLiteral("업그레이드 서버의 주소가 https:// 로 시작하지 않습니다. (%1)\r\n우편번호 파일은 암호화된 "
                              "연결(https://)로만 받습니다.")
            .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
    return {};
}

namespace {

// Fetches the address into the open file within the size and time limits.
Fetched fetch(const QUrl& url, QFile& out, DownloadControl* control)
{
    // A local copy is a plain file: a pipe or a device would never end.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())
        return Fetched::Failed;
    if (control && control->cancelled())
        return Fetched::Cancelled;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A redirect may lead to another https address, never to a plain one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    reply->setReadBufferSize(4 * kPiece);
    Fetched outcome = Fetched::Whole;
    const auto stop = [&](Fetched why) {
        if (outcome == Fetched::Whole)
            outcome = why;
        reply->abort();
    };
    QEventLoop loop;
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, &loop, [&] { stop(Fetched::TimedOut); });
    // Restarted only after kStallBytes more: a byte now and then keeps no download alive.
    QTimer stall;
    stall.setSingleShot(true);
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] { stop(Fetched::TimedOut); });
    qint64 sinceStall = 0;
    qint64 announced = -1;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        announced = known ? length : -1;
        if (announced > g_sizeLimit)
            stop(Fetched::Failed);
    });
    // Takes in a few pieces; true when more is waiting.
    const auto takePieces = [&] {
        // An aborted reply is closed: nothing is left to read from it.
        for (int i = 0; i < kPiecesAtATime && outcome == Fetched::Whole && reply->isOpen() && reply->bytesAvailable() > 0; ++i) {
            char piece[kPiece];
            const qint64 n = reply->read(piece, kPiece);
            if (n <= 0)
                break;
            if (out.size() + n > g_sizeLimit || out.write(piece, n) != n) {
                stop(Fetched::Failed);
                return false;
            }
            sinceStall += n;
            if (sinceStall >= ZipCodeUpdater::kStallBytes) {
                sinceStall = 0;
                stall.start(int(g_stallMs));
            }
        }
        if (control)
            emit control->progressed(out.size(), announced);
        return outcome == Fetched::Whole && reply->isOpen() && reply->bytesAvailable() > 0;
    };
    // What is waiting beyond the few pieces is taken after the events that came meanwhile.
    std::function<void()> take = [&] {
        if (takePieces())
            QMetaObject::invokeMethod(&loop, take, Qt::QueuedConnection);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    if (control)
        QObject::connect(control, &DownloadControl::cancelRequested, &loop, [&] { stop(Fetched::Cancelled); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        whole.start(int(g_timeLimitMs));
        stall.start(int(g_stallMs));
        loop.exec(control ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    while (takePieces()) {
    }
    if (outcome == Fetched::Whole && reply->error() != QNetworkReply::NoError)
        outcome = Fetched::Failed;
    return outcome;
}

// Fetches the address into the file, written through to the disk; on anything but the whole answer the
// file is removed.
Fetched downloadInto(const QUrl& url, const QString& localFileName, DownloadControl* control)
{
    if (!ZipCodeUpdater::addressProblem(url).isEmpty())
        return Fetched::Failed;
    QFile out(localFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fetched::Failed;
    Fetched fetched = fetch(url, out, control);
    if (fetched == Fetched::Whole && !syncToDisk(out))
        fetched = Fetched::Failed;
    out.close();
    if (fetched != Fetched::Whole)
        out.remove();
    return fetched;
}

}  // namespace

bool ZipCodeUpdater::DownloadFile(const QUrl& url, const QString& localFileName, DownloadControl* control)
{
    return downloadInto(url, localFileName, control) == Fetched::Whole;
}

namespace {

/// A database file in WAL mode makes side files ("-wal", "-shm") beside it whenever it is opened, and
/// they stay. The archive holds the one file only, so it is turned to the rollback journal through
/// the two version bytes of its header (offsets 18 and 19: 1 rollback journal, 2 WAL). A header with
/// other versions is refused; a file that is no database at all is left to the check that opens it.
bool toRollbackJournal(QFile& file)
{
    if (!file.seek(0))
        return false;
    const QByteArray header = file.read(20);
    if (header.size() < 20 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return true;
    const auto known = [](char version) { return version == 1 || version == 2; };
    if (!known(header.at(18)) || !known(header.at(19)))
        return false;
    if (header.at(18) == 1 && header.at(19) == 1)
        return true;
    return file.seek(18) && file.write("\x01\x01", 2) == 2 && file.flush();
}

/// The side files the engine may make beside a database file.
void removeSideFiles(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

ZipCodeUpdater::Result ZipCodeUpdater::install(const QString& archiveFile, const QString& dbFile)
{
    const QFileInfo target(dbFile);
    QDir().mkpath(target.absolutePath());
    // Beside the zip-code file, so that putting it in place is a rename within one folder.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/dbPost.XXXXXX.tmp"));
    if (!temp.open())
        return Result::ReplaceFailed;
    const bool extracted = extractExpectedEntry(archiveFile, temp);
    const bool rollbackJournal = extracted && toRollbackJournal(temp);
    const bool synced = rollbackJournal && syncToDisk(temp);
    temp.close();
    if (!extracted)
        return Result::ArchiveRefused;
    if (!rollbackJournal)
        return Result::CheckFailed;
    if (!synced)
        return Result::ReplaceFailed;
    bool checked = false;
    try {
        const std::unique_ptr<SideDatabase> candidate = SideDatabase::open(temp.fileName());
        checked = PostRepo::checkedRowCount(*candidate) > 0;
    } catch (const AppError&) {
        checked = false;
    }
    // Only the one database file may stay in the folder.
    removeSideFiles(temp.fileName());
    if (!checked)
        return Result::CheckFailed;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error)
        return Result::ReplaceFailed;
    temp.setAutoRemove(false);
    syncFolder(target.absolutePath());
    return Result::Replaced;
}

ZipCodeUpdater::Result ZipCodeUpdater::run(const QUrl& url, const QString& dbsFolder, DownloadControl* control)
{
    QDir().mkpath(dbsFolder);
    const QString archiveFile = dbsFolder + QLatin1Char('/') + QLatin1String(kArchiveFileName);
    switch (downloadInto(url, archiveFile, control)) {
    case Fetched::Whole: break;
    case Fetched::Failed: return Result::DownloadFailed;
    case Fetched::TimedOut: return Result::TimedOut;
    case Fetched::Cancelled: return Result::Cancelled;
    }
    const Result result = install(archiveFile, dbsFolder + QLatin1Char('/') + QLatin1String(ProgramFolder::kPostDbFileName));
    QFile::remove(archiveFile);
    return result;
}
