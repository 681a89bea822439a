#pragma once
// Writer processes of other PCs for the benchmarks of shared files: each connects to the database file with
// the program's busy time-out and saves through the program's save path (tests/support/SavingWriter.h) until
// it is stopped, pausing between its saves a random time in [pauseMinMs, pauseMaxMs] (0: no pause), and
// waiting patiently for other PCs when asked to, as the program's windows do (a wait notice that never stops
// a wait). Each save's wait, refused or not, is counted in whole milliseconds, so that the caller can give the
// longest wait and its percentiles.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QElapsedTimer>

#include "db/modMDB_Func.h"
#include "support/SavingWriter.h"

namespace bench {

/// What the writers did: saves made and refused, and how long each save took from its start to its end.
struct SaveWaits {
    int saved = 0;
    int refused = 0;
    std::vector<int> waitsMs;
    /// The saves of each writer.
    std::vector<int> savedBy;

    void add(const SaveWaits& other)
    {
        saved += other.saved;
        refused += other.refused;
        savedBy.push_back(other.saved);
        waitsMs.insert(waitsMs.end(), other.waitsMs.begin(), other.waitsMs.end());
    }
    /// The share of all saves made by the writer that made fewest (1/3 is an even share of three).
    double fewestShare() const
    {
        return savedBy.empty() || saved == 0 ? 0 : double(*std::min_element(savedBy.begin(), savedBy.end())) / saved;
    }
    int longest() const { return waitsMs.empty() ? 0 : *std::max_element(waitsMs.begin(), waitsMs.end()); }
    /// The wait that `share` of the saves (0.99: 99 %) did not exceed.
    int percentile(double share) const
    {
        if (waitsMs.empty())
            return 0;
        std::vector<int> sorted = waitsMs;
        std::sort(sorted.begin(), sorted.end());
        const size_t at = std::min(sorted.size() - 1, size_t(share * double(sorted.size())));
        return sorted[at];
    }
};

namespace detail {

inline bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

inline bool readAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace detail

/// The writer processes, started by the constructor (each connected when it returns) and stopped by
/// stop(), which gathers what they did. The calling process's connection must be closed before.
class WriterProcesses {
public:
    WriterProcesses(const QString& file, int writers, int pauseMinMs, int pauseMaxMs, bool patient = false)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_stop) != 0)
            std::abort();
        for (int w = 0; w < writers; ++w) {
            int out[2];
            if (::pipe(out) != 0)
                std::abort();
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(m_stop[1]);
                ::close(out[0]);
                ::close(ready[0]);
                run(file, w + 1, pauseMinMs, pauseMaxMs, patient, ready[1], out[1]);
            }
            ::close(out[1]);
            m_children.push_back(child);
            m_outs.push_back(out[0]);
        }
        ::close(ready[1]);
        ::close(m_stop[0]);
        for (int w = 0; w < writers; ++w) {
            char byte = 0;
            if (::read(ready[0], &byte, 1) != 1)
                std::abort();
        }
        ::close(ready[0]);
    }
    WriterProcesses(const WriterProcesses&) = delete;
    WriterProcesses& operator=(const WriterProcesses&) = delete;

    SaveWaits stop()
    {
        ::close(m_stop[1]);
        SaveWaits all;
        for (size_t w = 0; w < m_children.size(); ++w) {
            SaveWaits one;
            int count = 0;
            if (!detail::readAll(m_outs[w], &one.saved, sizeof one.saved)
                || !detail::readAll(m_outs[w], &one.refused, sizeof one.refused)
                || !detail::readAll(m_outs[w], &count, sizeof count))
                std::abort();
            one.waitsMs.resize(size_t(count));
            if (count > 0 && !detail::readAll(m_outs[w], one.waitsMs.data(), sizeof(int) * size_t(count)))
                std::abort();
            ::close(m_outs[w]);
            ::waitpid(m_children[w], nullptr, 0);
            all.add(one);
        }
        return all;
    }

private:
    [[noreturn]] void run(const QString& file, int id, int pauseMinMs, int pauseMaxMs, bool patient, int ready, int out)
    {
        SetDBBusyTimeout(3000);
        if (!DBConnect(file, QString(), false, false))
            ::_exit(2);
        PatientClerk clerk;
        if (patient)
            setWaitNotice(&clerk);
        const char byte = 1;
        if (::write(ready, &byte, 1) != 1)
            ::_exit(3);
        WriterTally tally;
        SaveWaits waits;
        std::minstd_rand random(unsigned(::getpid()));
        std::uniform_int_distribution<int> pause(pauseMinMs, std::max(pauseMinMs, pauseMaxMs));
        // The first save falls at a random moment of the first pause.
        int wait = pauseMaxMs > 0 ? std::uniform_int_distribution<int>(0, pauseMaxMs)(random) : 0;
        for (;;) {
            pollfd p{m_stop[0], POLLIN, 0};
            if (::poll(&p, 1, wait) != 0)
                break;
            wait = pauseMaxMs > 0 ? pause(random) : 0;
            QElapsedTimer clock;
            clock.start();
            tally.saveOnce(id);
            waits.waitsMs.push_back(int(clock.elapsed()));
        }
        DBTerminate();
        waits.saved = tally.saved;
        waits.refused = tally.refused;
        const int count = int(waits.waitsMs.size());
        const bool written = detail::writeAll(out, &waits.saved, sizeof waits.saved)
                             && detail::writeAll(out, &waits.refused, sizeof waits.refused)
                             && detail::writeAll(out, &count, sizeof count)
                             && (count == 0 || detail::writeAll(out, waits.waitsMs.data(), sizeof(int) * size_t(count)));
        ::_exit(written ? 0 : 4);
    }

    int m_stop[2] = {-1, -1};
    std::vector<pid_t> m_children;
    std::vector<int> m_outs;
};

}  // namespace bench
