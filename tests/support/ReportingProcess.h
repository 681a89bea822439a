#pragma once
#include <QString>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"

/// A report of another PC in a process of its own: a forked child that connects to the database file,
/// begins a report's reads of one state (DBReadOneState), reads once and then, with its reads still
/// going on, works (keeps a core busy, as a report does between its statements) or sleeps (blocked in
/// something other than reading), until it is ended. stop() freezes it as a PC that hangs. The calling
/// process's connection must be closed while it starts: a forked child must not share it.
class ReportingProcess {
public:
    enum class Meanwhile { Works, Sleeps };

    ReportingProcess(const QString& databaseFile, Meanwhile meanwhile)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            if (!DBConnect(databaseFile, QString(), false, false))
                ::_exit(2);
            DBReadOneState([&] {
                DBGetValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1)
                    ::_exit(3);
                volatile unsigned long work = 0;
                while (meanwhile == Meanwhile::Works)
                    work = work + 1;
                for (;;)
                    ::pause();
            });
            ::_exit(4);
        }
        ::close(ready[1]);
        char byte = 0;
        m_reading = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ReportingProcess()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    ReportingProcess(const ReportingProcess&) = delete;
    ReportingProcess& operator=(const ReportingProcess&) = delete;

    /// True once the child reads.
    bool reading() const { return m_reading; }
    /// Freezes the child (as SIGSTOP does to a PC's program); true once it stands still.
    bool stop()
    {
        int status = 0;
        return m_child > 0 && ::kill(m_child, SIGSTOP) == 0 && ::waitpid(m_child, &status, WUNTRACED) == m_child
               && WIFSTOPPED(status);
    }

private:
    pid_t m_child = -1;
    bool m_reading = false;
};
