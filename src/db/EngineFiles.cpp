#include "db/EngineFiles.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "db/EngineFileLayer.h"
#include "db/EngineFileNames.h"
#include "db/EngineJournals.h"

namespace EngineFiles {

namespace {

using EngineFileLayer::File;

/// The system's layer that this one passes on to.
sqlite3_vfs* s_lower = nullptr;
sqlite3_vfs s_layer;

std::atomic<void (*)(const char*)> s_beforeOpens{nullptr};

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
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xLock(lower, level);
}

int fileUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* lower = lowerOf(file);
    return lower->pMethods->xUnlock(lower, level);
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

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* own = ownOf(file);
    own->base.pMethods = nullptr;
    own->lower = reinterpret_cast<sqlite3_file*>(own + 1);
    const bool database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // A journal's name where something else stands: opening a pipe would wait for its writer for ever. What
    // is put there after this look is refused by the open itself, which never waits; and so is what stands
    // under a database file's name (a connection's opening looked there already).
    const bool journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    if (journal && EngineFileNames::journalNameRefused(name) != 0)
        return SQLITE_CANTOPEN;
    std::optional<EngineFileNames::Judging> judging;
    if (name && (journal || database))
        judging.emplace(name, journal ? EngineFileNames::Kind::Journal : EngineFileNames::Kind::Database);
    if (void (*const hook)(const char*) = s_beforeOpens.load();
        hook && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)))
        hook(name);
    std::memset(own->lower, 0, size_t(s_lower->szOsFile));
    const int rc = s_lower->xOpen(s_lower, name, own->lower, flags, outFlags);
    // The engine calls xClose whenever pMethods is set, also after a failed open.
    if (const sqlite3_io_methods* lower = own->lower->pMethods)
        own->base.pMethods = &s_methods[qBound(1, lower->iVersion, 3) - 1];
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
        EngineFileNames::judgeOpens(s_lower);
        sqlite3_vfs_register(&s_layer, 1);
    });
}

void beforeOpensForTests(void (*hook)(const char* name))
{
    s_beforeOpens = hook;
}

}  // namespace EngineFiles

namespace EngineFileLayer {

sqlite3_vfs* lower()
{
    return EngineFiles::s_lower;
}

}  // namespace EngineFileLayer
