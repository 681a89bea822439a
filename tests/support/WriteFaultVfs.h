#pragma once

struct sqlite3_vfs;

/// A file layer for the database engine that passes everything on to the machine's default one but can
/// make one chosen write fail, as a failing disk or a full one would. While it lives it is the
/// engine's default, so connections opened then (DBConnect, OtherPc) write through it; close them
/// before it goes. Counts the writes of every file (database and journal).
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
    /// No write fails.
    void disarm();
    /// The writes made since the layer was installed, the failed one included.
    int writes() const;
    /// Whether the armed failure has happened.
    bool failed() const;

private:
    sqlite3_vfs* m_previous;
};
