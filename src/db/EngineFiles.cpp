#include "db/EngineFiles.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "db/EngineFileLayer.h"
#include "db/EngineFileNames.h"
#include "db/EngineJournals.h"
#include "db/EnginePendingLock.h"

namespace EngineFileLayer {

/// The files of one database file open in this process, and how many of them hold its read lock, and its
/// write lock. The system keeps one lock of each kind per process and file: while one connection of the
/// process holds the read lock, the system's layer grants it to the process's other connections without
/// asking, past another process's writer that waits for the readers to leave.
struct LockHolders {
    std::mutex lock;
    int files = 0;
    int reading = 0;
    int writing = 0;
    /// How many of them hold its exclusive lock (one at most).
    int exclusive = 0;
    /// Until when (steady clock, nanoseconds) the last answer that no other process commits (anotherCommits)
    /// stands for the process's connections: a report's threads begin statements hundreds of times a
    /// second, and each question is a lock call (over a share, a round trip).
    long long noWriterUntil = 0;
};

}  // namespace EngineFileLayer

namespace EngineFiles {

namespace {

using EngineFileLayer::File;
using EngineFileLayer::LockHolders;

/// How long a connection's read lock waits for another process's writer at most while other connections of
/// this process read: past it the reads of this process go on together. (A connection of this process may
/// hold its read lock until this one has read, as a report's threads do while taking one state.)
constexpr std::chrono::milliseconds kKeepOutAtMost{1000};
/// Asked again after this long, a read lock begins a new wait.
constexpr std::chrono::milliseconds kNewWaitAfter{250};
/// How long an answer that no other process commits is believed: a writer that begins to commit meanwhile
/// waits that much longer for the process's statements under way at most.
constexpr std::chrono::milliseconds kNoWriterBelieved{20};

std::mutex s_holdersLock;
/// The open database files by name.
std::map<std::string, std::unique_ptr<LockHolders>> s_holders;

LockHolders* holdersOpened(const char* name)
{
    const std::lock_guard lock(s_holdersLock);
    std::unique_ptr<LockHolders>& holders = s_holders[name];
    if (!holders)
        holders = std::make_unique<LockHolders>();
    const std::lock_guard count(holders->lock);
    ++holders->files;
    return holders.get();
}

void holdersClosed(const char* name, LockHolders* holders)
{
    const std::lock_guard lock(s_holdersLock);
    bool last = false;
    {
        const std::lock_guard count(holders->lock);
        last = --holders->files == 0;
    }
    if (last)
        s_holders.erase(name);
}

/// Notes the lock a file of the holders holds now.
void noteLevel(File& own, int level)
{
    if (own.holders && level != own.level) {
        const std::lock_guard lock(own.holders->lock);
        own.holders->reading += int(level >= SQLITE_LOCK_SHARED) - int(own.level >= SQLITE_LOCK_SHARED);
        own.holders->writing += int(level >= SQLITE_LOCK_RESERVED) - int(own.level >= SQLITE_LOCK_RESERVED);
        own.holders->exclusive += int(level == SQLITE_LOCK_EXCLUSIVE) - int(own.level == SQLITE_LOCK_EXCLUSIVE);
    }
    own.level = level;
}

/// Whether a connection of this process holds the exclusive lock of database file `name` (as the engine
/// named it at its open).
bool heldExclusive(const std::string& name)
{
    const std::lock_guard lock(s_holdersLock);
    const auto it = s_holders.find(name);
    if (it == s_holders.end())
        return false;
    const std::lock_guard count(it->second->lock);
    return it->second->exclusive > 0;
}

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Whether a writer of another process commits: it holds the pending lock, and waits for the readers there
/// are to leave (where the system's layer's descriptor is not known: it holds the write lock, and may be
/// about to). A commit that lets readers in for a gap (EnginePendingLock) holds no pending lock meanwhile.
bool anotherCommits(File& own)
{
    if (own.descriptor >= 0)
        return EnginePendingLock::heldByAnother(own);
    int reserved = 0;
    return own.lower->pMethods->xCheckReservedLock(own.lower, &reserved) == SQLITE_OK && reserved;
}

/// Whether the read lock a file asks for waits: another connection of this process reads, and a writer of
/// another process commits. That writer commits once every reader has left; the process's readers, which
/// start statement after statement, would leave it no moment. The engine waits as for any lock (the
/// connection's busy handler); the other connections' statements end, the writer commits.
bool keptOutForAWriter(File& own)
{
    long long now = nowNs();
    {
        const std::lock_guard lock(own.holders->lock);
        if (own.level != SQLITE_LOCK_NONE || own.holders->reading == 0 || own.holders->writing > 0
            || now < own.holders->noWriterUntil) {
            own.keptOutSince = 0;
            return false;
        }
    }
    if (!anotherCommits(own)) {
        own.keptOutSince = 0;
        now = nowNs();
        const std::lock_guard lock(own.holders->lock);
        own.holders->noWriterUntil = now + std::chrono::nanoseconds(kNoWriterBelieved).count();
        return false;
    }
    now = nowNs();
    const long long newWait = std::chrono::nanoseconds(kNewWaitAfter).count();
    if (own.keptOutSince == 0 || now - own.lastKeptOut > newWait)
        own.keptOutSince = now;
    own.lastKeptOut = now;
    return now - own.keptOutSince < std::chrono::nanoseconds(kKeepOutAtMost).count();
}

/// The system's layer that this one passes on to.
sqlite3_vfs* s_lower = nullptr;
sqlite3_vfs s_layer;

std::atomic<void (*)(const char*)> s_beforeOpens{nullptr};
std::atomic<void (*)(const char*)> s_afterReadLocks{nullptr};

File* ownOf(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

sqlite3_file* lowerOf(sqlite3_file* file)
{
    return ownOf(file)->lower;
}

// ---- The methods of a file --------------------------------------------------------------------------------------

int fileClose(sqlite3_file* file)
{
    sqlite3_file* lower = lowerOf(file);
    const int rc = lower->pMethods ? lower->pMethods->xClose(lower) : SQLITE_OK;
    file->pMethods = nullptr;
    File* own = ownOf(file);
    if (own->holders) {
        noteLevel(*own, SQLITE_LOCK_NONE);
        holdersClosed(own->name, own->holders);
        own->holders = nullptr;
    }
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xRead(lower, buffer, amount, offset);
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
    // The system's layer opens the folder of a new journal to sync its name there: that open never waits.
    const EngineFileNames::FolderOpens folder;
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xSync(lower, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xFileSize(lower, size);
}

int fileLock(sqlite3_file* file, int level)
{
    File* own = ownOf(file);
    if (level == SQLITE_LOCK_SHARED && own->holders && keptOutForAWriter(*own))
        return SQLITE_BUSY;
    sqlite3_file* lower = own->lower;
    // A commit that waits for readers lets them in at times (EnginePendingLock).
    const int rc = level == SQLITE_LOCK_EXCLUSIVE && own->level == SQLITE_LOCK_RESERVED && own->holders
                       ? EnginePendingLock::lockExclusive(*own)
                       : lower->pMethods->xLock(lower, level);
    if (rc == SQLITE_OK && level > own->level) {
        own->keptOutSince = 0;
        const bool reads = own->level == SQLITE_LOCK_NONE;
        noteLevel(*own, level);
        if (void (*const hook)(const char*) = s_afterReadLocks.load(); hook && reads && own->name)
            hook(own->name);
    }
    return rc;
}

int fileUnlock(sqlite3_file* file, int level)
{
    File* own = ownOf(file);
    sqlite3_file* lower = own->lower;
    const int rc = lower->pMethods->xUnlock(lower, level);
    EnginePendingLock::over(*own);
    if (level < own->level)
        noteLevel(*own, level);
    return rc;
}

int fileCheckReservedLock(sqlite3_file* file, int* result)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xCheckReservedLock(lower, result);
}

int fileControl(sqlite3_file* file, int op, void* arg)
{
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

// ---- The methods of the layer -------------------------------------------------------------------------------------

/// Whether the engine may open write-ahead log `name` (it asks only where the file's header says WAL mode): only
/// while this process holds the database file's exclusive lock (a connection that sets the file back to the
/// rollback journal), and only as a new file (the open makes it, EngineFileNames). A refusal is noted: a log
/// that stands there, or the file in WAL mode.
bool logMayBeMade(const char* name)
{
    using EngineFileNames::LogRefusal;
    const std::string log(name);
    int there = 0;
    if (s_lower->xAccess(s_lower, name, SQLITE_ACCESS_EXISTS, &there) != SQLITE_OK)
        there = 0;
    if (there) {
        EngineFileNames::noteLogRefused(name, LogRefusal::Beside);
        return false;
    }
    if (!heldExclusive(log.substr(0, log.size() - std::strlen("-wal")))) {
        EngineFileNames::noteLogRefused(name, LogRefusal::WalMode);
        return false;
    }
    return true;
}

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* own = ownOf(file);
    own->base.pMethods = nullptr;
    own->lower = reinterpret_cast<sqlite3_file*>(own + 1);
    own->holders = nullptr;
    own->name = nullptr;
    own->level = SQLITE_LOCK_NONE;
    own->keptOutSince = 0;
    own->lastKeptOut = 0;
    own->descriptor = -1;
    EnginePendingLock::over(*own);
    const bool database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // A journal's name where something else stands: opening a pipe would wait for its writer for ever. What
    // is put there after this look is refused by the open itself, which never waits; and so is what stands
    // under a database file's name (a connection's opening looked there already).
    const bool journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    if (journal && EngineFileNames::journalNameRefused(name) != 0)
        return SQLITE_CANTOPEN;
    // A write-ahead log is made anew under the file's exclusive lock, or refused (logMayBeMade).
    const bool log = (flags & SQLITE_OPEN_WAL) != 0 && EngineFileNames::isLogName(name);
    if (log && !logMayBeMade(name))
        return SQLITE_CANTOPEN;
    std::optional<EngineFileNames::Judging> judging;
    if (name && (journal || database || log))
        judging.emplace(name, journal ? EngineFileNames::Kind::Journal
                              : log   ? EngineFileNames::Kind::Log
                                      : EngineFileNames::Kind::Database);
    if (void (*const hook)(const char*) = s_beforeOpens.load();
        hook && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)))
        hook(name);
    std::memset(own->lower, 0, size_t(s_lower->szOsFile));
    const int rc = s_lower->xOpen(s_lower, name, own->lower, flags, outFlags);
    // A log put under the name after the look above: the open refused it.
    if (log && rc != SQLITE_OK && judging->refusedWith() == EEXIST)
        EngineFileNames::noteLogRefused(name, EngineFileNames::LogRefusal::Beside);
    // The engine calls xClose whenever pMethods is set, also after a failed open.
    if (const sqlite3_io_methods* lower = own->lower->pMethods)
        own->base.pMethods = &s_methods[qBound(1, lower->iVersion, 3) - 1];
    if (rc == SQLITE_OK && database && name && own->base.pMethods) {
        own->name = name;
        own->holders = holdersOpened(name);
        own->descriptor = EnginePendingLock::descriptorOf(*own);
    }
    return rc;
}

int layerDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // The engine ends a save by deleting its journal: the layer ends it through the file the program wrote.
    const EngineFileNames::FolderOpens folder;
    return EngineJournals::remove(s_lower, name, syncDir);
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    // The engine's look for an unfinished journal, at the start of every read, is refused where the
    // journal's name holds something else: the read fails at once, and says what stands there.
    if (EngineFileNames::isJournalName(name) && EngineFileNames::journalNameRefused(name) != 0) {
        *result = 0;
        return SQLITE_IOERR_ACCESS;
    }
    const int rc = s_lower->xAccess(s_lower, name, flags, result);
    // The engine's look for a write-ahead log, at the start of every read of a file in the rollback journal
    // mode: a log there (never the program's) is refused, and the read fails at once, before the engine
    // reads anything through it. A log put there after the look is first looked for at the next read.
    if (EngineFileNames::isLogName(name)) {
        using EngineFileNames::LogRefusal;
        const bool there = rc == SQLITE_OK && *result != 0;
        EngineFileNames::noteLogRefused(name, there ? LogRefusal::Beside : LogRefusal::None);
        if (there) {
            *result = 0;
            return SQLITE_IOERR_ACCESS;
        }
    }
    return rc;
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
        EngineFileNames::judgeOpens(s_lower);
        sqlite3_vfs_register(&s_layer, 1);
    });
}

void beforeOpensForTests(void (*hook)(const char* name))
{
    s_beforeOpens = hook;
}

void afterReadLocksForTests(void (*hook)(const char* name))
{
    s_afterReadLocks = hook;
}

}  // namespace EngineFiles

namespace EngineFileLayer {

sqlite3_vfs* lower()
{
    return EngineFiles::s_lower;
}

}  // namespace EngineFileLayer
