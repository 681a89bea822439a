#include "masters/windows/ZipCodeUpdater.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/FileSync.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"
#include "ui/ServedWait.h"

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

/// Writes the archive's one expected entry into out. The archive is read from the open file itself, never
/// opened again by its name. False when the archive cannot be read, holds anything else, or the file
/// cannot be written.
bool extractExpectedEntry(QFile& archiveFile, QFile& out)
{
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a || !archiveFile.flush() || !archiveFile.seek(0))
        return false;
    archive_read_support_format_zip(a.get());
    if (archive_read_open_fd(a.get(), archiveFile.handle(), 64 * 1024) != ARCHIVE_OK)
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

/// Creates a new file and opens it for reading and writing: the name must be free. An existing file,
/// folder, pipe or link at that name (a dangling link too) is never opened, followed or changed.
bool createNew(QFile& file, const QString& path)
{
    file.setFileName(path);
    return file.open(QIODevice::ReadWrite | QIODevice::NewOnly);
}

/// A folder of the update's own beside the file it replaces (so that putting a file in place is a rename
/// on the same disk): made new under a name no one can foresee, open to its owner only, and removed with
/// all it holds when the update ends. Every file the update writes is made new in it; nothing in the
/// shared folder is opened for writing.
class WorkFolder {
public:
    explicit WorkFolder(const QString& besideFile)
    {
        const QFileInfo beside(besideFile);
        removeLeftBehind(beside);
        m_dir.emplace(beside.absolutePath() + QLatin1Char('/') + beside.completeBaseName() + QLatin1String(kInfix)
                      + QStringLiteral("XXXXXX"));
    }
    bool isValid() const { return m_dir->isValid(); }
    QString filePath(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

private:
    static constexpr const char* kInfix = "-update-";

    /// Removes the work folders that updates cut short (the program was ended in the middle) left beside
    /// the file: those last changed long before any update could still be running (on any PC). A link of
    /// a like name is left as it is.
    static void removeLeftBehind(const QFileInfo& beside)
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-kLeftBehindMs);
        const QString pattern = beside.completeBaseName() + QLatin1String(kInfix) + QStringLiteral("??????");
        const QFileInfoList found =
            QDir(beside.absolutePath()).entryInfoList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& folder : found) {
            if (folder.isSymLink() || !folder.isDir() || folder.lastModified().toUTC() > before)
                continue;
            // A link inside is removed itself, never followed.
            std::error_code error;
            std::filesystem::remove_all(QFile::encodeName(folder.absoluteFilePath()).toStdString(), error);
        }
    }
    /// Far longer than an update may take (its time limit, then the check and the rename).
    static constexpr qint64 kLeftBehindMs = qint64(24) * 60 * 60 * 1000;

    std::optional<QTemporaryDir> m_dir;
};

/// Puts a finished file in place of target by a rename on the same disk: a link or file at the target's
/// name is replaced itself, never followed or written.
bool putInPlace(const QString& file, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        return false;
    FileSync::syncFolder(QFileInfo(target).absolutePath());
    return true;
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
Fetched fetch(const QUrl& url, QFile& out, WaitControl* control)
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
    // The window's events are served meanwhile, its input too when it offers the control's cancel.
    ServedWait wait(g_timeLimitMs, control, control ? ServedWait::Input::Served : ServedWait::Input::Held);
    // Restarted only after kStallBytes more: a byte now and then keeps no download alive.
    QTimer stall;
    stall.setSingleShot(true);
    QObject::connect(&stall, &QTimer::timeout, &wait, [&] { stop(Fetched::TimedOut); });
    qint64 sinceStall = 0;
    qint64 announced = -1;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &wait, [&] {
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
            QMetaObject::invokeMethod(&wait, take, Qt::QueuedConnection);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &wait, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &ServedWait::finish);
    if (!reply->isFinished()) {
        stall.start(int(g_stallMs));
        switch (wait.run()) {
        case ServedWait::End::Finished: break;
        case ServedWait::End::TimedOut: stop(Fetched::TimedOut); break;
        case ServedWait::End::Cancelled: stop(Fetched::Cancelled); break;
        }
    }
    while (takePieces()) {
    }
    if (outcome == Fetched::Whole && reply->error() != QNetworkReply::NoError)
        outcome = Fetched::Failed;
    return outcome;
}

// Fetches the address into a file the update has just made, written through to the disk.
Fetched downloadInto(const QUrl& url, QFile& out, WaitControl* control)
{
    if (!ZipCodeUpdater::addressProblem(url).isEmpty())
        return Fetched::Failed;
    const Fetched fetched = fetch(url, out, control);
    if (fetched == Fetched::Whole && !FileSync::syncFile(out))
        return Fetched::Failed;
    return fetched;
}

}  // namespace

bool ZipCodeUpdater::DownloadFile(const QUrl& url, const QString& localFileName, WaitControl* control)
{
    const WorkFolder work(localFileName);
    QFile out;
    if (!work.isValid() || !createNew(out, work.filePath("download")))
        return false;
    const bool whole = downloadInto(url, out, control) == Fetched::Whole;
    out.close();
    return whole && putInPlace(out.fileName(), QFileInfo(localFileName).absoluteFilePath());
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

namespace {

// Takes the database out of the downloaded archive into a new file of the work folder, checks it and puts
// it in place of dbFile.
ZipCodeUpdater::Result install(QFile& archiveFile, const WorkFolder& work, const QString& dbFile)
{
    using Result = ZipCodeUpdater::Result;
    QFile unpacked;
    if (!createNew(unpacked, work.filePath(ProgramFolder::kPostDbFileName)))
        return Result::ReplaceFailed;
    const bool extracted = extractExpectedEntry(archiveFile, unpacked);
    const bool rollbackJournal = extracted && toRollbackJournal(unpacked);
    const bool synced = rollbackJournal && FileSync::syncFile(unpacked);
    unpacked.close();
    if (!extracted)
        return Result::ArchiveRefused;
    if (!rollbackJournal)
        return Result::CheckFailed;
    if (!synced)
        return Result::ReplaceFailed;
    bool checked = false;
    try {
        const std::unique_ptr<SideDatabase> candidate = SideDatabase::open(unpacked.fileName());
        PostRepo::checkFile(*candidate);
        checked = true;
    } catch (const AppError&) {
        checked = false;
    }
    // Only the one database file is put in place.
    removeSideFiles(unpacked.fileName());
    if (!checked)
        return Result::CheckFailed;
    return putInPlace(unpacked.fileName(), dbFile) ? Result::Replaced : Result::ReplaceFailed;
}

}  // namespace

ZipCodeUpdater::Result ZipCodeUpdater::run(const QUrl& url, const QString& dbsFolder, WaitControl* control)
{
    QDir().mkpath(dbsFolder);
    const QString dbFile = QDir(dbsFolder).absoluteFilePath(QLatin1String(ProgramFolder::kPostDbFileName));
    const WorkFolder work(dbFile);
    QFile archiveFile;
    if (!work.isValid() || !createNew(archiveFile, work.filePath(kArchiveFileName)))
        return Result::FolderNotWritable;
    switch (downloadInto(url, archiveFile, control)) {
    case Fetched::Whole: break;
    case Fetched::Failed: return Result::DownloadFailed;
    case Fetched::TimedOut: return Result::TimedOut;
    case Fetched::Cancelled: return Result::Cancelled;
    }
    return install(archiveFile, work, dbFile);
}
