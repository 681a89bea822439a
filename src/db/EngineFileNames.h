#pragma once
#include <sqlite3.h>

/// What stands under the names of the files the engine opens through the layer (EngineFiles), and what the
/// system's layer opened there: a rollback journal that is no regular file is refused, by its name where
/// the layer looks first (which serves the early message), and by what the open found (which no swap under
/// the name in between escapes). A refusal is noted as the thread's last, for the user's message
/// (EngineFiles::journalInTheWay), until the next look or open is judged on the thread.
namespace EngineFileNames {

/// Replaces the system's layer's open (the system call that "unix" and its kin share), once: the opens of
/// a name that the layer judges (Judging) never wait, whatever stands there, and keep only a regular file;
/// every other open goes on as before. Where the system's layer replaces no system calls, nothing changes.
void judgeOpens(sqlite3_vfs* lower);

/// While it lives, the opens of `name` that the system's layer makes on this thread (within the layer's
/// xOpen of a rollback journal) are judged by what they opened: opened without waiting (a pipe's opening
/// would wait for a writer for ever) and without following a link, a descriptor of no regular file is
/// closed and the open fails (errno EISDIR for a folder, ENXIO otherwise), and so do the opens of the name
/// that the system's layer tries after (its read-only second try would meet the next swap).
class Judging {
public:
    explicit Judging(const char* name);
    ~Judging();
    Judging(const Judging&) = delete;
    Judging& operator=(const Judging&) = delete;

    const char* name() const { return m_name; }
    /// The errno of the refusal, 0 while none.
    int refusedWith() const { return m_refusedWith; }
    /// Refuses what the open found (its st_mode), noted as the thread's last refusal.
    void refuse(unsigned mode, int error);

private:
    const char* m_name;
    int m_refusedWith = 0;
    Judging* m_outer;
};

/// Whether `name` is a rollback journal's (a database file's name and "-journal").
bool isJournalName(const char* name);

/// The layer's look at what stands under a journal's name `name`, before the engine opens it or asks
/// whether it is there: 0 where nothing or a regular file stands, else its st_mode (a link as itself),
/// noted as the thread's last refusal. The thread's last refusal is forgotten first either way.
unsigned journalNameRefused(const char* name);

}  // namespace EngineFileNames
