#pragma once
#include <QElapsedTimer>
#include <QString>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "support/SavingWriter.h"

/// A clerk of another PC who saves one row n into "saves (n)" patiently (a wait notice that never stops the
/// wait installed, as the program's windows make the saves wait), in a process of its own: it connects at
/// once, and at the word begins its save, writes for `writeMs` (a voucher of many items on a large file),
/// says when it is about to commit, and commits. It tells how long the save took, from its start to its end.
/// The calling process's connection must be closed while it starts: a forked process must not share it.
class SavingProcess {
public:
    SavingProcess(const QString& database, int n, int writeMs = 0)
    {
        int go[2];
        int committing[2];
        int took[2];
        if (::pipe(go) != 0 || ::pipe(committing) != 0 || ::pipe(took) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(go[1]);
            ::close(committing[0]);
            ::close(took[0]);
            SetDBBusyTimeout(3000);
            PatientClerk clerk;
            setWaitNotice(&clerk);
            char byte = 0;
            if (!DBConnect(database, QString()) || ::read(go[0], &byte, 1) != 1)
                ::_exit(2);
            QElapsedTimer clock;
            clock.start();
            try {
                DBTransaction transaction;
                DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (?)"), {n}, DBExecOption::Raise | DBExecOption::NoMessage);
                ::poll(nullptr, 0, writeMs);
                if (::write(committing[1], &byte, 1) != 1)
                    ::_exit(3);
                transaction.commit();
            } catch (const AppError&) {
                ::_exit(1);
            }
            const qint64 ms = clock.elapsed();
            ::_exit(::write(took[1], &ms, sizeof ms) == sizeof ms ? 0 : 4);
        }
        ::close(go[0]);
        ::close(committing[1]);
        ::close(took[1]);
        m_go = go[1];
        m_committing = committing[0];
        m_took = took[0];
    }
    ~SavingProcess()
    {
        ::close(m_go);
        ::close(m_committing);
        ::close(m_took);
        if (m_child > 0 && !m_ended) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    SavingProcess(const SavingProcess&) = delete;
    SavingProcess& operator=(const SavingProcess&) = delete;

    /// Lets the clerk save; false when the word did not reach it.
    bool save()
    {
        const char byte = 1;
        return m_child > 0 && ::write(m_go, &byte, 1) == 1;
    }
    /// Lets the clerk save, and waits until the save is about to commit; false when it did not get there.
    bool saveUntilItCommits()
    {
        char byte = 0;
        return save() && ::read(m_committing, &byte, 1) == 1;
    }
    /// Waits for the clerk's save to end; true when it was stored, and then how long it took in `ms`.
    bool saved(qint64* ms = nullptr)
    {
        int status = 0;
        m_ended = m_child > 0 && ::waitpid(m_child, &status, 0) == m_child;
        qint64 took = -1;
        const bool stored =
            m_ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::read(m_took, &took, sizeof took) == sizeof took;
        if (ms)
            *ms = took;
        return stored;
    }

private:
    pid_t m_child = -1;
    int m_go = -1;
    int m_committing = -1;
    int m_took = -1;
    bool m_ended = false;
};
