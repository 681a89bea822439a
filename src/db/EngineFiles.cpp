#include "db/EngineFiles.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "db/SideFileTexts.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace EngineFiles {

namespace {

/// The system's layer that this one passes on to.
sqlite3_vfs* s_lower = nullptr;
sqlite3_vfs s_layer;

std::atomic<quint64> s_readsBegun{0};
std::atomic<int> s_readsUnderWay{0};
std::atomic<void (*)()> s_slowReads{nullptr};
std::atomic<quint64> s_locksRefused{0};

/// The engine's pending lock on a database file: a write lock on the byte at 1 GiB.
constexpr long long kPendingByte = 0x40000000LL;
/// A file control of the program's own (past the engine's numbers), by which the layer's file of a
/// connection's main database is found through any layer above this one: it answers with itself.
constexpr int kOwnFileControl = 0x65717569;
/// The end of a rollback journal's name.
constexpr char kJournalEnd[] = "-journal";

/// Which file a name stands for.
struct FileKey {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator<(const FileKey& other) const { return device != other.device ? device < other.device : inode < other.inode; }
};

/// A file the engine opened through the layer: the lower layer's file follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* lower;
    bool database;
    /// For a database file whose name the system knows: which file it is, the name the engine opened it by
    /// (valid until it is closed), the lock the engine holds on it through this file (SQLITE_LOCK_NONE ..
    /// SQLITE_LOCK_EXCLUSIVE), and whether the layer let go of the pending lock of the commit that holds it.
    bool keyed;
    FileKey key;
    const char* name;
    int level;
    bool pendingLetGo;
};

File* ownOf(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

sqlite3_file* lowerOf(sqlite3_file* file)
{
    return ownOf(file)->lower;
}

// ---- The read lock of the process, and the descriptors the layer locks through -------------------------------

/// Who watches the read lock of one file.
struct Watcher {
    quint64 id = 0;
    std::function<void(bool)> told;
};

/// How many connections of the process hold the engine's read lock on a file, and who is told.
struct Holding {
    int connections = 0;
    std::vector<Watcher> watchers;

    void tell(bool holds) const
    {
        for (const Watcher& watcher : watchers)
            watcher.told(holds);
    }
};

/// Under `mutex`: the files' holdings, from a connection's call to take or let go of the read lock to its
/// end, so that what the watchers are told follows the lock in order; and the layer's own descriptors of
/// database files, one for each, never closed. A child process holds none of its parent's locks: it starts
/// with no holding and no watcher.
struct Registry {
    std::mutex mutex;
    std::map<FileKey, Holding> files;
    std::map<FileKey, int> descriptors;
    quint64 lastId = 0;
};

Registry* s_registry = nullptr;

Registry& registry()
{
    static std::once_flag made;
    std::call_once(made, [] {
        s_registry = new Registry;
#ifdef Q_OS_UNIX
        ::pthread_atfork([] { s_registry->mutex.lock(); }, [] { s_registry->mutex.unlock(); },
                         [] {
                             s_registry->files.clear();
                             s_registry->mutex.unlock();
                         });
#endif
    });
    return *s_registry;
}

#ifdef Q_OS_UNIX

bool keyOf(const char* name, FileKey* key)
{
    struct stat st {};
    if (!name || ::stat(name, &st) != 0)
        return false;
    *key = FileKey{quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

/// The head of the system's layer's file ("unix"): its descriptor follows three pointers, as it has in every
/// release of the engine for many years.
struct UnixFileHead {
    const void* methods;
    const void* vfs;
    const void* inode;
    int descriptor;
};

/// The descriptor through which the system's layer locks the file of `own`, where its file is laid out as
/// UnixFileHead says and the descriptor is of that very file; -1 otherwise. The locks of a share without
/// POSIX semantics belong to the descriptor that set them: the pending lock is let go and taken again
/// through the one the engine took it through.
int enginesDescriptorOf(const File& own)
{
    if (!s_lower || std::strcmp(s_lower->zName, "unix") != 0 || !own.lower->pMethods)
        return -1;
    const int fd = reinterpret_cast<const UnixFileHead*>(own.lower)->descriptor;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || quint64(st.st_dev) != own.key.device || quint64(st.st_ino) != own.key.inode)
        return -1;
    return fd;
}

/// The descriptor through which the layer lets go of the file's pending lock and takes it again: the
/// engine's own (enginesDescriptorOf), else the layer's, opened for writing (a write lock needs it) the
/// first time a commit on the file lets readers in and never closed; -1 when the file does not open so.
/// Under the registry's mutex.
int descriptorOf(Registry& files, const File& own)
{
    if (const int engines = enginesDescriptorOf(own); engines >= 0)
        return engines;
    if (const auto known = files.descriptors.find(own.key); known != files.descriptors.end())
        return known->second;
    const int fd = ::open(own.name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return -1;  // a descriptor that fstat refuses is left open: closing it would let go of the process's locks
    const FileKey opened{quint64(st.st_dev), quint64(st.st_ino)};
    files.descriptors[opened] = fd;
    // Another file put in its place since the engine opened it is kept for its own commits.
    return opened.device == own.key.device && opened.inode == own.key.inode ? fd : -1;
}

/// How setting or letting go of the pending lock went.
enum class Pending {
    Done,
    /// Another holds a lock in the way.
    Busy,
    /// The system refused otherwise: the engine's own call meets the same, and says so.
    Failed,
};

Pending setPending(int fd, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(kPendingByte);
    range.l_len = 1;
    if (::fcntl(fd, F_SETLK, &range) == 0)
        return Pending::Done;
    return errno == EAGAIN || errno == EACCES ? Pending::Busy : Pending::Failed;
}

/// What stands under a journal's name when it is no regular file (its st_mode, a link as itself); 0 where
/// nothing or a regular file stands.
unsigned notAJournal(const char* name)
{
    struct stat st {};
    if (!name || ::lstat(name, &st) != 0)
        return 0;
    return S_ISREG(st.st_mode) ? 0 : unsigned(st.st_mode);
}

#else

bool keyOf(const char*, FileKey*)
{
    return false;
}

unsigned notAJournal(const char*)
{
    return 0;
}

#endif

bool isJournalName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    const size_t end = sizeof kJournalEnd - 1;
    return length > end && std::strcmp(name + length - end, kJournalEnd) == 0;
}

/// The first of the process's connections takes the read lock on the file: the watchers are told before.
int takeReadLock(File& own)
{
    Registry& files = registry();
    const std::lock_guard<std::mutex> guard(files.mutex);
    Holding& holding = files.files[own.key];
    if (holding.connections == 0)
        holding.tell(true);
    const int rc = own.lower->pMethods->xLock(own.lower, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK) {
        ++holding.connections;
        own.level = SQLITE_LOCK_SHARED;
    } else if (holding.connections == 0) {
        holding.tell(false);
    }
    return rc;
}

/// The last of the process's connections let go of the read lock on the file: the watchers are told
/// after. `letGo` lets go of the connection's locks.
int letReadLockGo(File& own, const std::function<int()>& letGo)
{
    Registry& files = registry();
    const std::lock_guard<std::mutex> guard(files.mutex);
    const int rc = letGo();
    own.level = SQLITE_LOCK_NONE;
    own.pendingLetGo = false;
    if (const auto held = files.files.find(own.key); held != files.files.end() && held->second.connections > 0) {
        if (--held->second.connections == 0)
            held->second.tell(false);
    }
    return rc;
}

/// The engine's commit asks for the exclusive lock, from its write lock, or from the pending lock that
/// the layer let go of. The system's layer takes the pending lock first, and keeps it when the exclusive
/// lock is refused (the readers there are stay, and no new one comes in); but where the layer let go of it,
/// the system's layer believes it holds it still and goes straight for the exclusive lock: the layer takes
/// the pending lock again first, through its descriptor. (Should the system's layer have been refused the
/// pending lock itself, by a reader taking its read lock in that moment, the layer takes it for held all
/// the same: letting go of a lock not held changes nothing, and the next try takes it as the first did.)
int takeCommitLock(File& own)
{
#ifdef Q_OS_UNIX
    if (own.pendingLetGo) {
        int fd = -1;
        {
            Registry& files = registry();
            const std::lock_guard<std::mutex> guard(files.mutex);
            fd = descriptorOf(files, own);
        }
        if (fd >= 0 && setPending(fd, F_WRLCK) == Pending::Busy)
            return SQLITE_BUSY;
    }
#endif
    own.pendingLetGo = false;
    const int rc = own.lower->pMethods->xLock(own.lower, SQLITE_LOCK_EXCLUSIVE);
    own.level = rc == SQLITE_OK ? SQLITE_LOCK_EXCLUSIVE : SQLITE_LOCK_PENDING;
    return rc;
}

// ---- The methods of a file --------------------------------------------------------------------------------------

int fileClose(sqlite3_file* file)
{
    File& own = *ownOf(file);
    sqlite3_file* lower = own.lower;
    const auto close = [lower] { return lower->pMethods ? lower->pMethods->xClose(lower) : SQLITE_OK; };
    // The system's layer lets go of the file's locks as it closes it.
    const int rc = own.keyed && own.level != SQLITE_LOCK_NONE ? letReadLockGo(own, close) : close();
    file->pMethods = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* lower = lowerOf(file);
    if (!ownOf(file)->database)
        return lower->pMethods->xRead(lower, buffer, amount, offset);
    ++s_readsBegun;
    ++s_readsUnderWay;
    if (void (*const wait)() = s_slowReads.load())
        wait();
    const int rc = lower->pMethods->xRead(lower, buffer, amount, offset);
    --s_readsUnderWay;
    return rc;
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xWrite(lower, buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xTruncate(lower, size);
}

int fileSync(sqlite3_file* file, int flags)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xSync(lower, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xFileSize(lower, size);
}

/// Counts a lock on a database file that the system refused because another holds one in the way.
int countRefused(sqlite3_file* file, int rc)
{
    if (rc == SQLITE_BUSY && ownOf(file)->database)
        ++s_locksRefused;
    return rc;
}

int fileLock(sqlite3_file* file, int level)
{
    File& own = *ownOf(file);
    sqlite3_file* lower = own.lower;
    if (!own.keyed)
        return countRefused(file, lower->pMethods->xLock(lower, level));
    if (level == SQLITE_LOCK_SHARED && own.level == SQLITE_LOCK_NONE)
        return countRefused(file, takeReadLock(own));
    if (level == SQLITE_LOCK_EXCLUSIVE
        && (own.level == SQLITE_LOCK_RESERVED || (own.level == SQLITE_LOCK_PENDING && own.pendingLetGo)))
        return countRefused(file, takeCommitLock(own));
    const int rc = countRefused(file, lower->pMethods->xLock(lower, level));
    if (rc == SQLITE_OK)
        own.level = std::max(own.level, level);
    return rc;
}

int fileUnlock(sqlite3_file* file, int level)
{
    File& own = *ownOf(file);
    sqlite3_file* lower = own.lower;
    const auto letGo = [lower, level] { return lower->pMethods->xUnlock(lower, level); };
    if (!own.keyed)
        return letGo();
    if (level == SQLITE_LOCK_NONE && own.level != SQLITE_LOCK_NONE)
        return letReadLockGo(own, letGo);
    const int rc = letGo();
    own.level = std::min(own.level, level);
    own.pendingLetGo = false;
    return rc;
}

int fileCheckReservedLock(sqlite3_file* file, int* result)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xCheckReservedLock(lower, result);
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
    if (op == kOwnFileControl) {
        *static_cast<File**>(arg) = ownOf(file);
        return SQLITE_OK;
    }
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xFileControl(lower, op, arg);
}

int fileSectorSize(sqlite3_file* file)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xSectorSize(lower);
}

int fileDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xDeviceCharacteristics(lower);
}

int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xShmMap(lower, region, size, extend, memory);
}

int fileShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xShmLock(lower, offset, n, flags);
}

void fileShmBarrier(sqlite3_file* file)
{
    sqlite3_file* lower = lowerOf(file);
    lower->pMethods->xShmBarrier(lower);
}

int fileShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xShmUnmap(lower, deleteFlag);
}

int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xFetch(lower, offset, amount, pointer);
}

int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xUnfetch(lower, offset, pointer);
}

/// The methods of a file, as many of them as the lower layer's file has (the engine asks for the later
/// ones only where the version says they are there): one table for each version.
constexpr sqlite3_io_methods methodsOf(int version)
{
    return sqlite3_io_methods{
        version,
        fileClose,
        fileRead,
        fileWrite,
        fileTruncate,
        fileSync,
        fileSize,
        fileLock,
        fileUnlock,
        fileCheckReservedLock,
        fileControl,
        fileSectorSize,
        fileDeviceCharacteristics,
        version >= 2 ? fileShmMap : nullptr,
        version >= 2 ? fileShmLock : nullptr,
        version >= 2 ? fileShmBarrier : nullptr,
        version >= 2 ? fileShmUnmap : nullptr,
        version >= 3 ? fileFetch : nullptr,
        version >= 3 ? fileUnfetch : nullptr,
    };
}
const sqlite3_io_methods s_methods[3] = {methodsOf(1), methodsOf(2), methodsOf(3)};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* own = ownOf(file);
    own->base.pMethods = nullptr;
    own->lower = reinterpret_cast<sqlite3_file*>(own + 1);
    own->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    own->keyed = false;
    own->key = FileKey{};
    own->name = name;
    own->level = SQLITE_LOCK_NONE;
    own->pendingLetGo = false;
    // A journal's name where something else stands: opening a pipe would wait for its writer for ever.
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 && notAJournal(name) != 0)
        return SQLITE_CANTOPEN;
    std::memset(own->lower, 0, size_t(s_lower->szOsFile));
    const int rc = s_lower->xOpen(s_lower, name, own->lower, flags, outFlags);
    // The engine calls xClose whenever pMethods is set, also after a failed open.
    if (const sqlite3_io_methods* lower = own->lower->pMethods)
        own->base.pMethods = &s_methods[qBound(1, lower->iVersion, 3) - 1];
    if (rc == SQLITE_OK && own->database)
        own->keyed = keyOf(name, &own->key);
    return rc;
}

int layerDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return s_lower->xDelete(s_lower, name, syncDir);
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    // The engine's look for an unfinished journal, at the start of every read, is refused where the
    // journal's name holds something else: the read fails at once, and says what stands there.
    if (isJournalName(name) && notAJournal(name) != 0) {
        *result = 0;
        return SQLITE_IOERR_ACCESS;
    }
    return s_lower->xAccess(s_lower, name, flags, result);
}

int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return s_lower->xFullPathname(s_lower, name, size, out);
}

void* layerDlOpen(sqlite3_vfs*, const char* name)
{
    return s_lower->xDlOpen(s_lower, name);
}

void layerDlError(sqlite3_vfs*, int size, char* out)
{
    s_lower->xDlError(s_lower, size, out);
}

void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return s_lower->xDlSym(s_lower, handle, symbol);
}

void layerDlClose(sqlite3_vfs*, void* handle)
{
    s_lower->xDlClose(s_lower, handle);
}

int layerRandomness(sqlite3_vfs*, int size, char* out)
{
    return s_lower->xRandomness(s_lower, size, out);
}

int layerSleep(sqlite3_vfs*, int microseconds)
{
    return s_lower->xSleep(s_lower, microseconds);
}

int layerCurrentTime(sqlite3_vfs*, double* now)
{
    return s_lower->xCurrentTime(s_lower, now);
}

int layerGetLastError(sqlite3_vfs*, int size, char* out)
{
    return s_lower->xGetLastError ? s_lower->xGetLastError(s_lower, size, out) : 0;
}

int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return s_lower->xCurrentTimeInt64(s_lower, now);
}

/// Installed before main: every connection goes through the layer, whichever opens first.
const bool s_installedAtStart = (install(), true);

}  // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_lower = sqlite3_vfs_find(nullptr);
        if (!s_lower)
            return;
        // Version 2: the engine does not ask this layer for the system-call overrides of version 3.
        s_layer = sqlite3_vfs{};
        s_layer.iVersion = 2;
        s_layer.szOsFile = int(sizeof(File)) + s_lower->szOsFile;
        s_layer.mxPathname = s_lower->mxPathname;
        s_layer.zName = "equip";
        s_layer.xOpen = layerOpen;
        s_layer.xDelete = layerDelete;
        s_layer.xAccess = layerAccess;
        s_layer.xFullPathname = layerFullPathname;
        s_layer.xDlOpen = layerDlOpen;
        s_layer.xDlError = layerDlError;
        s_layer.xDlSym = layerDlSym;
        s_layer.xDlClose = layerDlClose;
        s_layer.xRandomness = layerRandomness;
        s_layer.xSleep = layerSleep;
        s_layer.xCurrentTime = layerCurrentTime;
        s_layer.xGetLastError = layerGetLastError;
        s_layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
        sqlite3_vfs_register(&s_layer, 1);
    });
}

Reads reads()
{
    return Reads{s_readsBegun.load(), s_readsUnderWay.load()};
}

quint64 locksRefused()
{
    return s_locksRefused.load();
}

void slowReadsForTests(void (*wait)())
{
    s_slowReads = wait;
}

ReadLockWatch::ReadLockWatch(const QString& databaseFile, std::function<void(bool holds)> told)
{
    FileKey key;
    if (!keyOf(QFile::encodeName(databaseFile).constData(), &key))
        return;
    Registry& files = registry();
    const std::lock_guard<std::mutex> guard(files.mutex);
    m_id = ++files.lastId;
    Holding& holding = files.files[key];
    if (holding.connections > 0)
        told(true);
    holding.watchers.push_back(Watcher{m_id, std::move(told)});
}

ReadLockWatch::~ReadLockWatch()
{
    if (m_id == 0)
        return;
    Registry& files = registry();
    const std::lock_guard<std::mutex> guard(files.mutex);
    for (auto& [key, holding] : files.files) {
        const auto watcher =
            std::find_if(holding.watchers.begin(), holding.watchers.end(), [this](const Watcher& w) { return w.id == m_id; });
        if (watcher == holding.watchers.end())
            continue;
        if (holding.connections > 0)
            watcher->told(false);
        holding.watchers.erase(watcher);
        return;
    }
}

namespace {

/// The layer's file of db's main database, found through any layer above; null where the layer is not
/// under it.
File* mainFileOf(sqlite3* db)
{
    File* own = nullptr;
    if (!db || sqlite3_file_control(db, "main", kOwnFileControl, &own) != SQLITE_OK)
        return nullptr;
    return own && own->keyed ? own : nullptr;
}

}  // namespace

bool keepsReadersOut(sqlite3* db)
{
    const File* own = mainFileOf(db);
    return own && own->level == SQLITE_LOCK_PENDING && !own->pendingLetGo;
}

bool letReadersIn(sqlite3* db)
{
#ifdef Q_OS_UNIX
    File* own = mainFileOf(db);
    if (!own || own->level != SQLITE_LOCK_PENDING || own->pendingLetGo)
        return false;
    int fd = -1;
    {
        Registry& files = registry();
        const std::lock_guard<std::mutex> guard(files.mutex);
        fd = descriptorOf(files, *own);
    }
    if (fd < 0 || setPending(fd, F_UNLCK) != Pending::Done)
        return false;
    own->pendingLetGo = true;
    return true;
#else
    Q_UNUSED(db);
    return false;
#endif
}

QString journalInTheWay(const QString& databaseFile)
{
    const QString journal = databaseFile + QString::fromLatin1(kJournalEnd);
    const unsigned mode = notAJournal(QFile::encodeName(journal).constData());
    return mode == 0 ? QString() : SideFileTexts::journalInTheWay(journal, mode);
}

}  // namespace EngineFiles
