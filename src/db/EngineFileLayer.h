#pragma once
#include <sqlite3.h>

#include <QtGlobal>

/// What the pieces of the engine file layer (EngineFiles) share: the layer's file of each file the engine
/// opened through it, and which file a name stands for. The layer's methods pass everything on to the
/// system's layer (EngineFiles.cpp), and call on the read lock's book (EngineReadLock), the pending lock
/// (EnginePendingLock) and the judge of what stands under the names (EngineFileNames) where they step in.
namespace EngineFileLayer {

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

/// The system's layer that this one passes on to; null before the layer is installed.
sqlite3_vfs* lower();

/// The file `name` stands for; false when the system does not say.
bool keyOf(const char* name, FileKey* key);

/// The layer's file of db's main database, found through any layer above; null where the layer is not
/// under it, or the system did not say which file it is.
File* mainFileOf(sqlite3* db);

}  // namespace EngineFileLayer
