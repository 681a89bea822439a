/*
 * Puts a layer between SQLite and the machine's default file layer, so that a test can steer what
 * the engine meets on disk. Constructing the object registers the shim as the default; shimOpen
 * then gives each file opened through it a table of functions that pass calls on to the real file
 * stored behind the shim's own data. On the way, writes are counted and may be refused, reads may
 * move the clock, and locks on database files are timed. The object's methods mostly just set or
 * read file-level state that the shim functions consult, so one object may live at a time.
 */
#include "support/WriteFaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/Clock.h"
#include "support/DbFixture.h"

namespace {

// One layer at a time: the engine keeps a pointer to the file layer, and the test arms it through the
// object that installed it.
struct State {
    // The layer that was the default before; set by the constructor, and needed whenever a file is
    // opened.
    sqlite3_vfs* real = nullptr;
    // Runs on through arming and disarming; failWrite counts from its current value.
    int writes = 0;
    int failAt = 0;        // the write number that fails; 0 for none
    bool lasting = false;  // every write from failAt on fails
    int resultCode = SQLITE_OK;
    // Survives disarm, so a test can disarm first and ask afterwards; the next arming clears it.
    bool failed = false;
    // Called with s_readEndMutex held, so it must not itself call onReadEnd, which takes the same
    // non-recursive mutex.
    std::function<void()> readEnd;
};
State s_state;
/// The slow disk's time per read, and the longest hold so far.
std::atomic<qint64> s_slowReadMs{0};
std::atomic<qint64> s_longestHold{0};
sqlite3_vfs s_vfs;
std::mutex s_readEndMutex;
// Set on the thread that is running readEnd. The unlocks of that function's own statements then
// skip the call instead of locking s_readEndMutex a second time and hanging.
thread_local bool t_inReadEnd = false;
/// The connections of this process that hold a lock on a database file through this file system.
std::atomic<int> s_holding = 0;

// SQLite knows a file by its sqlite3_file pointer alone, so base must stay the first member: the
// casts between the two types rely on both having the same address.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
    // False for journals and other side files, whose reads cost no clock time and whose locks are
    // not tracked.
    bool mainDb;
    bool holding;  // a lock of any level
    /// Since when it holds one, on the program's clock.
    qint64 heldSince;
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real;
}

int shimClose(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // A file can be closed while still marked as holding. Without this its share in s_holding
    // would stay, the count could not return to 0, and readEnd would not be called again.
    if (shim->holding) {
        shim->holding = false;
        --s_holding;
    }
    file->pMethods = nullptr;
    return rc;
}

int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    // Each read call costs the full time whatever its size: with slowReads(50), four reads move
    // the clock by 200 ms. Clock time passes, not real time, so the test itself stays fast.
    if (const qint64 ms = s_slowReadMs.load(); ms > 0 && reinterpret_cast<ShimFile*>(file)->mainDb)
        Clock::advance(ms);
    sqlite3_file* real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // Counted before the comparison, so the first write is number 1 and a refused write counts
    // too.
    ++s_state.writes;
    if (s_state.failAt != 0 && (s_state.writes == s_state.failAt || (s_state.lasting && s_state.writes > s_state.failAt))) {
        s_state.failed = true;
        return s_state.resultCode;
    }
    sqlite3_file* real = realOf(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int shimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}

int shimSync(sqlite3_file* file, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}

int shimLock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods->xLock(real, level);
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // SQLite raises its lock in steps, for example from shared to reserved to exclusive. The first
    // one taken starts the hold; later steps leave heldSince and s_holding alone, so one
    // connection counts once.
    if (rc == SQLITE_OK && shim->mainDb && !shim->holding) {
        shim->holding = true;
        shim->heldSince = Clock::msecsSinceEpoch();
        ++s_holding;
    }
    return rc;
}

int shimUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    const int rc = real->pMethods->xUnlock(real, level);
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Going down to a shared lock still holds the file, so the hold goes on. Unlocking a file that
    // holds nothing must not lower the count either.
    if (level != SQLITE_LOCK_NONE || !shim->mainDb || !shim->holding)
        return rc;
    shim->holding = false;
    const qint64 held = Clock::msecsSinceEpoch() - shim->heldSince;
    // Stores the maximum without a mutex. When another thread changes the value first, the failed
    // exchange reloads longest: with held 80 and 30 stored, a rival's 100 ends the loop, while a
    // rival's 50 makes it try again.
    for (qint64 longest = s_longestHold.load(); held > longest && !s_longestHold.compare_exchange_weak(longest, held);) {
    }
    // Only while no other connection of this process reads: another PC's save made here must not wait
    // for a read that the thread making it holds on another connection (the end of a snapshot of
    // several connections lets them go one by one).
    if (--s_holding == 0 && !t_inReadEnd) {
        // The real lock is already gone here, so the function can write to the same database
        // through another connection. The mutex makes threads take turns, and makes onReadEnd wait
        // for a call in progress.
        const std::lock_guard lock(s_readEndMutex);
        if (s_state.readEnd) {
            t_inReadEnd = true;
            s_state.readEnd();
            t_inReadEnd = false;
        }
    }
    return rc;
}

int shimCheckReservedLock(sqlite3_file* file, int* result)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, result);
}

int shimFileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileControl(real, op, arg);
}

int shimSectorSize(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int shimDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

int shimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    sqlite3_file* real = realOf(file);
    // The shim's table claims version 3 for each file, so the engine may ask for shared memory
    // that a version 1 file has no functions for. The error keeps it from going on without any.
    if (real->pMethods->iVersion < 2)
        return SQLITE_IOERR;
    return real->pMethods->xShmMap(real, region, size, extend, memory);
}

int shimShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion < 2)
        return SQLITE_IOERR;
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void shimShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion >= 2)
        real->pMethods->xShmBarrier(real);
}

int shimShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion < 2)
        return SQLITE_OK;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int shimFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    sqlite3_file* real = realOf(file);
    // A null pointer with SQLITE_OK tells the engine that the page is not mapped, and it falls
    // back to xRead.
    if (real->pMethods->iVersion < 3) {
        *pointer = nullptr;
        return SQLITE_OK;
    }
    return real->pMethods->xFetch(real, offset, amount, pointer);
}

int shimUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    sqlite3_file* real = realOf(file);
    if (real->pMethods->iVersion < 3)
        return SQLITE_OK;
    return real->pMethods->xUnfetch(real, offset, pointer);
}

// Filled by position, so the order must be that of sqlite3_io_methods. Version 3 promises all
// entries down to xUnfetch.
const sqlite3_io_methods s_methods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->base.pMethods = nullptr;
    // The bytes behind the shim belong to the same block, because szOsFile asked the engine for
    // room for both.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    shim->holding = false;
    // Zeroed so that pMethods reads as null if the real open fails before setting it; the check
    // below depends on that.
    std::memset(shim->real, 0, size_t(s_state.real->szOsFile));
    const int rc = s_state.real->xOpen(s_state.real, name, shim->real, flags, outFlags);
    // The engine calls xClose whenever pMethods is set, also after a failed open.
    if (shim->real->pMethods)
        shim->base.pMethods = &s_methods;
    return rc;
}

// Like the other layer functions here, hands on the real layer instead of its own first argument,
// since the real functions may look for their own data in the sqlite3_vfs they get.
int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return s_state.real->xDelete(s_state.real, name, syncDir);
}

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return s_state.real->xAccess(s_state.real, name, flags, result);
}

int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return s_state.real->xFullPathname(s_state.real, name, size, out);
}

void* shimDlOpen(sqlite3_vfs*, const char* name)
{
    return s_state.real->xDlOpen(s_state.real, name);
}

void shimDlError(sqlite3_vfs*, int size, char* out)
{
    s_state.real->xDlError(s_state.real, size, out);
}

void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return s_state.real->xDlSym(s_state.real, handle, symbol);
}

void shimDlClose(sqlite3_vfs*, void* handle)
{
    s_state.real->xDlClose(s_state.real, handle);
}

int shimRandomness(sqlite3_vfs*, int size, char* out)
{
    return s_state.real->xRandomness(s_state.real, size, out);
}

int shimSleep(sqlite3_vfs*, int microseconds)
{
    return s_state.real->xSleep(s_state.real, microseconds);
}

int shimCurrentTime(sqlite3_vfs*, double* now)
{
    return s_state.real->xCurrentTime(s_state.real, now);
}

int shimGetLastError(sqlite3_vfs*, int size, char* out)
{
    return s_state.real->xGetLastError ? s_state.real->xGetLastError(s_state.real, size, out) : 0;
}

int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return s_state.real->xCurrentTimeInt64(s_state.real, now);
}

}  // namespace

// The default has to be looked up before the shim is registered, or the shim would find itself and
// forward to itself.
WriteFaultVfs::WriteFaultVfs() : m_previous(sqlite3_vfs_find(nullptr))
{
    // Drops counts, armed faults and the function left by an earlier object; real must be set
    // after it.
    s_state = State{};
    s_state.real = m_previous;
    s_slowReadMs = 0;
    s_longestHold = 0;
    // Version 2 of the layer: the engine does not ask for the system-call overrides of version 3.
    s_vfs = sqlite3_vfs{};
    s_vfs.iVersion = 2;
    // The engine allocates this many bytes per file. If ShimFile takes 32 and the real layer wants
    // 120, it allocates 152, and the real file starts at byte 32.
    s_vfs.szOsFile = int(sizeof(ShimFile)) + m_previous->szOsFile;
    s_vfs.mxPathname = m_previous->mxPathname;
    s_vfs.zName = "equip-write-fault";
    s_vfs.xOpen = shimOpen;
    s_vfs.xDelete = shimDelete;
    s_vfs.xAccess = shimAccess;
    s_vfs.xFullPathname = shimFullPathname;
    s_vfs.xDlOpen = shimDlOpen;
    s_vfs.xDlError = shimDlError;
    s_vfs.xDlSym = shimDlSym;
    s_vfs.xDlClose = shimDlClose;
    s_vfs.xRandomness = shimRandomness;
    s_vfs.xSleep = shimSleep;
    s_vfs.xCurrentTime = shimCurrentTime;
    s_vfs.xGetLastError = shimGetLastError;
    s_vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    // The 1 makes it the default for connections opened from now on; those already open keep their
    // layer.
    sqlite3_vfs_register(&s_vfs, 1);
}

WriteFaultVfs::~WriteFaultVfs()
{
    sqlite3_vfs_unregister(&s_vfs);
    // Registering again with 1 restores the earlier default explicitly, rather than leaving the
    // choice to SQLite after the unregistering.
    sqlite3_vfs_register(m_previous, 1);
    s_state = State{};
    s_slowReadMs = 0;
}

void WriteFaultVfs::failWrite(int nth, int resultCode)
{
    // After 7 writes, failWrite(2, ...) sets 9: write 8 passes, 9 fails and 10 passes again,
    // unless lasting is set.
    s_state.failAt = s_state.writes + nth;
    s_state.lasting = false;
    s_state.resultCode = resultCode;
    s_state.failed = false;
}

void WriteFaultVfs::failWritesFrom(int nth, int resultCode)
{
    failWrite(nth, resultCode);
    // Has to follow failWrite, which clears the flag.
    s_state.lasting = true;
}

void WriteFaultVfs::onReadEnd(std::function<void()> each)
{
    const std::lock_guard lock(s_readEndMutex);
    s_state.readEnd = std::move(each);
}

void WriteFaultVfs::disarm()
{
    s_state.failAt = 0;
    s_state.lasting = false;
}

int WriteFaultVfs::writes() const
{
    return s_state.writes;
}

bool WriteFaultVfs::failed() const
{
    return s_state.failed;
}

void WriteFaultVfs::slowReads(qint64 ms)
{
    s_slowReadMs = ms;
}

qint64 WriteFaultVfs::longestHoldSinceLast()
{
    // Reads and resets in one step, so no hold ending in between is lost. A hold still going on is
    // not included; it counts with its full length once it ends.
    return s_longestHold.exchange(0);
}

SaveBetweenSlowReads::SaveBetweenSlowReads(WriteFaultVfs& vfs, OtherPc& other, qint64 pageMs, const QString& save) : m_vfs(vfs)
{
    // Runs before the two settings below, so its own reads cost no clock time and its unlock does
    // not set off the save.
    other.exec("UPDATE options SET optvalue = optvalue WHERE optname = 'dbver'");
    m_vfs.slowReads(pageMs);
    // The lambda owns the SQL bytes but refers to other and to this object, so other must outlive
    // it.
    m_vfs.onReadEnd([this, &other, sql = save.toUtf8()] {
        // The function is called at each later read end as well; the flag limits the save to the
        // first.
        if (!m_saved) {
            m_saved = true;
            other.exec(sql.constData());
        }
    });
}

SaveBetweenSlowReads::~SaveBetweenSlowReads()
{
    // Waits for a call running on another thread, so the lambda is not used once this object is
    // gone.
    m_vfs.onReadEnd({});
    m_vfs.slowReads(0);
}
