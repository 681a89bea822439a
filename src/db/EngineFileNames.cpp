#include "db/EngineFileNames.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string>

#include "db/EngineFileLayer.h"
#include "db/EngineFiles.h"
#include "db/EngineJournals.h"
#include "db/SideFileTexts.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace EngineFileNames {

namespace {

/// The end of a rollback journal's name, and of a write-ahead log's.
constexpr char kJournalEnd[] = "-journal";
constexpr char kLogEnd[] = "-wal";

/// The judging of the layer's open under way on this thread, innermost first.
thread_local Judging* t_judging = nullptr;

/// The folder opens of the layer's sync or delete under way on this thread, innermost first.
thread_local FolderOpens* t_folderOpens = nullptr;

/// What the thread's last judged look or open refused: the name and what stood there (its st_mode; 0: none).
struct Refusal {
    std::string name;
    unsigned mode = 0;
};
thread_local Refusal t_refused;

/// What the thread's last look or open of a write-ahead log refused: the log's name and why.
struct LogRefused {
    std::string name;
    LogRefusal why = LogRefusal::None;
};
thread_local LogRefused t_logRefused;

void note(const char* name, unsigned mode)
{
    t_refused.name = name;
    t_refused.mode = mode;
}

void forget()
{
    t_refused.name.clear();
    t_refused.mode = 0;
}

/// What the thread's last judged look or open refused under `name` (its st_mode), once; 0 where it refused
/// nothing there.
unsigned takeRefusal(const std::string& name)
{
    if (t_refused.mode == 0 || t_refused.name != name)
        return 0;
    const unsigned mode = t_refused.mode;
    forget();
    return mode;
}

/// The name under which the engine opens `file`: as the layer's xFullPathname makes it (the system's
/// layer's resolves links); the name as it is where that fails.
std::string engineName(const QByteArray& file)
{
    sqlite3_vfs* lower = EngineFileLayer::lower();
    if (lower) {
        std::string full(size_t(lower->mxPathname) + 1, '\0');
        if (lower->xFullPathname(lower, file.constData(), int(full.size()), full.data()) == SQLITE_OK)
            return full.c_str();
    }
    return file.toStdString();
}

#ifdef Q_OS_UNIX

using OpenCall = int (*)(const char*, int, int);

/// The system's layer's open before the layer replaced it.
OpenCall s_systemOpen = nullptr;

/// What stands under a journal's name when it is no regular file (its st_mode, a link as itself); 0 where
/// nothing or a regular file stands.
unsigned notAJournal(const char* name)
{
    struct stat st {};
    if (!name || ::lstat(name, &st) != 0)
        return 0;
    return S_ISREG(st.st_mode) ? 0 : unsigned(st.st_mode);
}

/// Whether a regular file stands under `name` (following a link where `follow`).
bool regularAt(const char* name, bool follow)
{
    struct stat st {};
    return (follow ? ::stat(name, &st) : ::lstat(name, &st)) == 0 && S_ISREG(st.st_mode);
}

/// What stands under a database file's name `name`, where it is no regular file nor a link to one, as the
/// user is told it; empty otherwise. `opened`: what an open of the file met (its st_mode), 0 for what
/// stands there now.
QString notADatabase(const char* name, unsigned opened)
{
    struct stat st {};
    const bool link = ::lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
    unsigned mode = opened;
    if (mode == 0) {
        if (::stat(name, &st) == 0)
            mode = S_ISREG(st.st_mode) ? 0 : unsigned(st.st_mode);
        else if (link && (errno == ENOENT || errno == ELOOP))
            return SideFileTexts::linkTo(0);
    }
    if (mode == 0)
        return {};
    return link ? SideFileTexts::linkTo(mode) : SideFileTexts::notAFile(mode);
}

/// The system's layer's open, judged where the layer judges the name on this thread (Judging), and where it
/// opens a folder within the layer's sync or delete (FolderOpens).
int judgedOpen(const char* path, int flags, int mode)
{
    // The system's layer opens nothing else for reading only there: the folder of the file it syncs, or of
    // the name it deleted. A pipe or a device under the folder's name is refused at once.
    if (t_folderOpens && (flags & O_ACCMODE) == O_RDONLY && (flags & O_CREAT) == 0)
        return s_systemOpen(path, flags | O_NONBLOCK | O_NOCTTY | O_DIRECTORY, mode);
    Judging* const judging = t_judging;
    if (!judging || !path || std::strcmp(path, judging->name()) != 0)
        return s_systemOpen(path, flags, mode);
    if (judging->refusedWith() != 0) {
        errno = judging->refusedWith();
        return -1;
    }
    const bool journal = judging->kind() == Kind::Journal;
    const bool log = judging->kind() == Kind::Log;
    // A log is only ever made anew: an open that would take one that stands there (the system's layer's second
    // try, for reading only, among them) is refused.
    if (log && (flags & O_CREAT) == 0) {
        judging->refuse(S_IFREG, EEXIST);
        return -1;
    }
    const int judgedFlags = flags | O_NONBLOCK | O_NOCTTY | (journal || log ? O_NOFOLLOW : 0) | (log ? O_EXCL : 0);
    int fd = s_systemOpen(path, judgedFlags, mode);
    if (fd < 0 && !log && (errno == EAGAIN || errno == EWOULDBLOCK) && regularAt(path, !journal)) {
        // A lease on a regular file (a file server's on its own disk): only an open that waits has its
        // holder asked to let go of it, and waits for that. A pipe or a device never answers so.
        fd = s_systemOpen(path, judgedFlags & ~O_NONBLOCK, mode);
    }
    if (fd < 0) {
        // A link under a journal's name (O_NOFOLLOW refuses it); anything under a log's name.
        if (errno == ELOOP && journal)
            judging->refuse(S_IFLNK, ELOOP);
        else if (errno == EEXIST && log)
            judging->refuse(S_IFREG, EEXIST);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fd;  // the system's layer asks the same of it, and fails the open
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        judging->refuse(unsigned(st.st_mode), S_ISDIR(st.st_mode) ? EISDIR : ENXIO);
        return -1;
    }
    // A regular file's descriptor waits as the system's layer expects it to; one that keeps O_NONBLOCK
    // does the same on a regular file, so a refusal here is let be (closing the descriptor would let go
    // of the process's locks on the file).
    if ((flags & O_NONBLOCK) == 0) {
        if (const int status = ::fcntl(fd, F_GETFL); status != -1)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    // The layer ends a save's journal through a descriptor of its own, whatever name it has by then. The
    // engine's look into a journal it finds, whether a save left it half done, reads only: no save ends it.
    if (journal && (flags & O_ACCMODE) != O_RDONLY)
        EngineJournals::opened(path, fd);
    return fd;
}

#else

unsigned notAJournal(const char*)
{
    return 0;
}

#endif

}  // namespace

void judgeOpens(sqlite3_vfs* lower)
{
#ifdef Q_OS_UNIX
    if (!lower || lower->iVersion < 3 || !lower->xGetSystemCall || !lower->xSetSystemCall || s_systemOpen)
        return;
    const auto systemOpen = reinterpret_cast<OpenCall>(lower->xGetSystemCall(lower, "open"));
    if (!systemOpen)
        return;
    s_systemOpen = systemOpen;
    if (lower->xSetSystemCall(lower, "open", reinterpret_cast<sqlite3_syscall_ptr>(judgedOpen)) != SQLITE_OK)
        s_systemOpen = nullptr;
#else
    Q_UNUSED(lower);
#endif
}

Judging::Judging(const char* name, Kind kind) : m_name(name), m_kind(kind), m_outer(t_judging)
{
    forget();
    t_judging = this;
}

Judging::~Judging()
{
    t_judging = m_outer;
}

void Judging::refuse(unsigned mode, int error)
{
    m_refusedWith = error;
    note(m_name, mode);
    errno = error;
}

FolderOpens::FolderOpens() : m_outer(t_folderOpens)
{
    t_folderOpens = this;
}

FolderOpens::~FolderOpens()
{
    t_folderOpens = m_outer;
}

bool isJournalName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    const size_t end = sizeof kJournalEnd - 1;
    return length > end && std::strcmp(name + length - end, kJournalEnd) == 0;
}

bool isLogName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    const size_t end = sizeof kLogEnd - 1;
    return length > end && std::strcmp(name + length - end, kLogEnd) == 0;
}

void noteLogRefused(const char* name, LogRefusal why)
{
    t_logRefused.why = why;
    if (why == LogRefusal::None)
        t_logRefused.name.clear();
    else
        t_logRefused.name = name;
}

unsigned journalNameRefused(const char* name)
{
    forget();
    const unsigned mode = notAJournal(name);
    if (mode != 0)
        note(name, mode);
    return mode;
}

}  // namespace EngineFileNames

namespace EngineFiles {

QString journalInTheWay(const QString& databaseFile)
{
    using namespace EngineFileNames;
    const QString journal = databaseFile + QString::fromLatin1(kJournalEnd);
    // What the thread's last look or open refused there, else what stands there now: another thing may
    // have been put in its place since. The engine names a journal after its database file's full name.
    unsigned mode = takeRefusal(engineName(QFile::encodeName(databaseFile)) + kJournalEnd);
    if (mode == 0)
        mode = notAJournal(QFile::encodeName(journal).constData());
    return mode == 0 ? QString() : SideFileTexts::journalInTheWay(journal, mode);
}

QString logBeside(const QString& databaseFile)
{
    // What the engine's look would find there (a link as what it leads to).
    const QString log = databaseFile + QString::fromLatin1(EngineFileNames::kLogEnd);
    return QFileInfo::exists(log) ? SideFileTexts::logBeside(databaseFile, log) : QString();
}

QString logInTheWay(const QString& databaseFile)
{
    using namespace EngineFileNames;
    // What the thread's last look or open of the log refused, else what stands there now. The engine names a
    // log after its database file's full name.
    if (t_logRefused.why != LogRefusal::None && t_logRefused.name == engineName(QFile::encodeName(databaseFile)) + kLogEnd) {
        if (t_logRefused.why == LogRefusal::WalMode)
            return SideFileTexts::inWalMode(databaseFile);
        return SideFileTexts::logBeside(databaseFile, databaseFile + QString::fromLatin1(kLogEnd));
    }
    return logBeside(databaseFile);
}

bool walModeMet(const QString& databaseFile)
{
    using namespace EngineFileNames;
    return t_logRefused.why == LogRefusal::WalMode && t_logRefused.name == engineName(QFile::encodeName(databaseFile)) + kLogEnd;
}

QString databaseInTheWay(const QString& databaseFile)
{
#ifdef Q_OS_UNIX
    using namespace EngineFileNames;
    const QByteArray name = QFile::encodeName(databaseFile);
    // What the thread's last open of the file refused, else what stands there now, as for the journal.
    const QString what = notADatabase(name.constData(), takeRefusal(engineName(name)));
    return what.isEmpty() ? QString() : SideFileTexts::databaseInTheWay(databaseFile, what);
#else
    Q_UNUSED(databaseFile);
    return {};
#endif
}

}  // namespace EngineFiles
