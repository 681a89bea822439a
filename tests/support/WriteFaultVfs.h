#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

struct sqlite3_vfs;
class OtherPc;

/// A file layer for the database engine that passes everything on to the machine's default one but can
/// make one chosen write fail, or every write from one on, as a failing disk or a full one would, and
/// can call a function between two reads. While it lives it is the engine's default, so connections
/// opened then (DBConnect, OtherPc, read connections) read and write through it; close them before it
/// goes. Counts the writes of every file (database and journal).
///
///     WriteFaultVfs vfs;
///     reconnect();                                   // the program's connection now writes through it
///     vfs.failWrite(1, SQLITE_FULL);                 // the next write finds the disk full
class WriteFaultVfs {
public:
    WriteFaultVfs();
    ~WriteFaultVfs();
    WriteFaultVfs(const WriteFaultVfs&) = delete;
    WriteFaultVfs& operator=(const WriteFaultVfs&) = delete;

    /// Makes the nth write from now (1 = the next one) fail with resultCode (SQLITE_IOERR_WRITE,
    /// SQLITE_FULL, ...) without writing; the writes before and after it go through.
    void failWrite(int nth, int resultCode);
    /// Makes the nth write from now and every one after it fail with resultCode: a fault that lasts.
    void failWritesFrom(int nth, int resultCode);
    /// Calls `each` every time a connection lets go of its last lock on a database file (a statement has
    /// read to its end, a transaction is over) and no other connection of the process holds one: the
    /// moment between two reads where another PC may commit. On the thread that read, one call at a time, never from inside
    /// itself (what `each` does on another connection calls nothing). An empty function calls nothing.
    void onReadEnd(std::function<void()> each);
    /// No write fails.
    void disarm();
    /// The writes made since the layer was installed, the failed one included.
    int writes() const;
    /// Whether the armed failure has happened.
    bool failed() const;

    /// Makes every read of a database file's page move the program's clock (core/Clock.h, fixed by the test)
    /// on by `ms`, as a slow disk or share would take that long; 0: none does.
    void slowReads(qint64 ms);
    /// The longest time, on the program's clock, that one connection held a lock on a database file (from
    /// its read lock taken to every lock let go) since the layer was installed or the last call of this.
    qint64 longestHoldSinceLast();

private:
    sqlite3_vfs* m_previous;
};

/// A long read over a slow disk while another PC saves: from its making, every page the program reads through
/// `vfs` moves the program's clock (fixed by the test) on by `pageMs`, the pages the program's connections hold
/// are stale (`other` wrote first), and `other` runs `save` once, the first time the program lets the file go
/// (after the read's first statement). At its end the reads are fast again and nothing more is called.
class SaveBetweenSlowReads {
public:
    SaveBetweenSlowReads(WriteFaultVfs& vfs, OtherPc& other, qint64 pageMs, const QString& save);
    ~SaveBetweenSlowReads();
    SaveBetweenSlowReads(const SaveBetweenSlowReads&) = delete;
    SaveBetweenSlowReads& operator=(const SaveBetweenSlowReads&) = delete;
    /// Whether `other` has saved.
    bool saved() const { return m_saved; }

private:
    WriteFaultVfs& m_vfs;
    bool m_saved = false;
};
