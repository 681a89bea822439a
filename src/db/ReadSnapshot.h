#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "db/SqliteSupport.h"

struct sqlite3;
class DBReadConnection;

/// The read transactions of a report's last run (DBReadOneState): one on the program's connection and one
/// on each read connection that the run's worker threads read on (DBReadConnection), all of them begun
/// while no other connection could commit, so that every read of the run, on whatever thread, sees one
/// committed state. Other PCs' commits wait while it is held, as long as the run takes on all its threads.
///
/// They are begun all or none: a read transaction begins only where no writer holds the file's pending
/// lock, and such a writer waits for the program's connection, which already reads; so when one of them
/// cannot begin, all are let go, the writer commits, and they are begun again.
///
/// A save of the program's own made while it is held (from the event loop, in the middle of the run) lets
/// it go first (letGoForSave): the statements that run on its read connections are interrupted, every read
/// transaction is ended, and from then on a statement on one of its read connections fails. The run is
/// spoilt then (letGo()) and is made again. Made, ended and let go on the program's thread only.
class ReadSnapshot {
public:
    /// Begins the read transactions on the program's connection and on `connections` read connections
    /// (taken from those kept; none when they do not open, and the reads keep to the program's
    /// connection). Throws AppError when the program's connection cannot take the lock within the busy
    /// time-out.
    explicit ReadSnapshot(int connections);
    /// Ends what is still held and gives the read connections back.
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    /// Ends the read transactions. Throws AppError when the engine refuses.
    void end();
    /// True once a save of the program's own let it go.
    bool letGo() const { return m_letGo.load(); }
    /// When the program's connection took the read lock that holds the file: the hold begins there (the
    /// tries before it let everything go).
    std::chrono::steady_clock::time_point heldSince() const { return m_heldSince; }

    /// The snapshot held now, or nullptr.
    static ReadSnapshot* held();
    /// For a save on the program's connection: lets the snapshot held now go; true when one was held.
    static bool letGoForSave();

    /// Notes that a reader took `count` read connections at once, so that the next snapshot joins as many.
    static void noteTaken(int count);
    /// The most read connections taken at once since the last call (0 when none).
    static int takenAtOnce();

    /// Up to `count` of its read connections that no reader uses, for readers (fewer when it holds fewer).
    std::vector<sqlite3*> lend(int count);
    /// One of its read connections, joined now when none is free. Throws AppError when none can be.
    sqlite3* lendOne();
    /// A lent connection back from its reader.
    void giveBack(sqlite3* db);

    /// Held by a reader while it runs a statement on a connection of a snapshot: the save that lets the
    /// snapshot go waits for it (after interrupting the statement). Throws AppError when the snapshot was
    /// let go or is no longer held.
    class Use {
    public:
        explicit Use(sqlite3* db);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        std::unique_lock<std::mutex> m_lock;
    };

private:
    /// A read connection of the snapshot.
    struct Joined {
        std::unique_ptr<DBReadConnection> connection;
        /// The connection's engine handle.
        sqlite3* db() const;
        std::optional<SqliteSupport::ReadLock> lock;
        /// Held while a statement of the run runs on it.
        std::mutex use;
        bool lent = false;
    };

    void join();
    /// Begins a read transaction on a read connection without waiting; false when a writer's lock stands
    /// in the way.
    static bool joinWithoutWaiting(Joined& joined);
    void letAllGo();
    Joined* find(sqlite3* db);

    std::vector<std::unique_ptr<Joined>> m_joined;
    SqliteSupport::ReadLock m_main;
    std::chrono::steady_clock::time_point m_heldSince;
    std::atomic<bool> m_letGo{false};
};
