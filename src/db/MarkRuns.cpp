#include "db/MarkRuns.h"

#include <set>

#include "db/ByteLocks.h"

namespace MarkRuns {

namespace {

/// A look for the marks of an area, within a number of questions to the system.
class Search {
public:
    Search(int fd, const Area& area, const std::vector<long long>& likely, int probes)
        : m_fd(fd), m_area(area), m_likely(likely), m_probes(probes)
    {
        std::sort(m_likely.begin(), m_likely.end());
    }

    /// Finds the marks in [from, to): whether a range is held is all that is believed. Where the system
    /// names a lock within the range asked, or a mark stood at the last look, that byte is asked about
    /// alone; else the range is halved (at a run's border where it spans several runs).
    void find(long long from, long long to)
    {
        while (from < to) {
            // One mark for each run: the rest of a run whose mark is found is not asked about.
            if (m_runs.count(m_area.runOf(from)) > 0) {
                from = runStart(from) + m_area.runBytes;
                continue;
            }
            ByteLocks::Range answer;
            if (!held(from, to, &answer))
                return;
            if (to - from == 1) {
                markOn(from);
                return;
            }
            long long byte = hint(from, to, answer);
            if (byte >= 0) {
                if (held(byte, byte + 1, nullptr)) {
                    markOn(byte);
                    find(from, std::max(from, runStart(byte)));
                    from = std::min(to, runStart(byte) + m_area.runBytes);
                } else {
                    find(from, byte);
                    from = byte + 1;
                }
                continue;
            }
            const long long middle = halfway(from, to);
            find(from, middle);
            from = middle;
        }
    }

    const std::vector<long long>& found() const { return m_found; }

private:
    long long runStart(long long byte) const { return m_area.first + m_area.runOf(byte) * m_area.runBytes; }
    void markOn(long long byte)
    {
        m_found.push_back(byte);
        m_runs.insert(m_area.runOf(byte));
    }

    bool held(long long from, long long to, ByteLocks::Range* answer)
    {
        if (m_probes <= 0)
            return false;
        --m_probes;
        return ByteLocks::heldByAnother(m_fd, from, to - from, answer);
    }

    /// The byte of [from, to) to ask about alone, or -1: the first byte of the lock the system named when
    /// it named less than the range asked, else the first byte where a mark stood at the last look.
    long long hint(long long from, long long to, const ByteLocks::Range& answer) const
    {
        const long long namedEnd = answer.length == 0 ? to : answer.start + answer.length;
        const long long named = std::max(answer.start, from);
        if ((answer.start > from || namedEnd < to) && named < to && namedEnd > from)
            return named;
        const auto likely = std::lower_bound(m_likely.begin(), m_likely.end(), from);
        return likely != m_likely.end() && *likely < to ? *likely : -1;
    }

    long long halfway(long long from, long long to) const
    {
        const long long firstRun = m_area.runOf(from);
        const long long lastRun = m_area.runOf(to - 1);
        if (lastRun > firstRun)
            return m_area.first + (firstRun + (lastRun - firstRun + 1) / 2) * m_area.runBytes;
        return from + (to - from) / 2;
    }

    int m_fd;
    const Area& m_area;
    std::vector<long long> m_likely;
    int m_probes;
    std::vector<long long> m_found;
    std::set<long long> m_runs;
};

}  // namespace

std::vector<long long> othersMarks(int fd, const Area& area, const std::vector<long long>& likely, int maxProbes)
{
    Search search(fd, area, likely, maxProbes);
    search.find(area.first, area.end());
    return search.found();
}

bool notedByAnother(int fd, const Area& area, long long byte)
{
    return ByteLocks::heldByAnother(fd, area.noteOf(byte), 1);
}

bool note(int fd, const Area& area, long long byte, bool standing)
{
    return ByteLocks::setLock(fd, standing ? ByteLocks::Lock::Shared : ByteLocks::Lock::None, area.noteOf(byte), 1);
}

bool watchedByAnother(int fd, const Area& area, long long byte)
{
    return ByteLocks::heldByAnother(fd, area.watchOf(byte), 1);
}

bool watch(int fd, const Area& area, long long byte, bool watching)
{
    return ByteLocks::setLock(fd, watching ? ByteLocks::Lock::Shared : ByteLocks::Lock::None, area.watchOf(byte), 1);
}

bool pledgedByAnother(int fd, const Area& area, long long run)
{
    return ByteLocks::heldByAnother(fd, area.pledgeOf(run), 1);
}

bool markedByAnother(int fd, long long byte)
{
    return ByteLocks::heldByAnother(fd, byte, 1);
}

bool OwnMark::free(long long byte) const
{
    return !watchedByAnother(m_fd, m_area, byte) && !notedByAnother(m_fd, m_area, byte);
}

bool OwnMark::take(int fd, const Area& area, std::minstd_rand& random)
{
    m_fd = fd;
    m_area = area;
    // A run that no other process marks, looked for from one chosen at random on: two marks in one run
    // would be found as one, and a live one would hide a standing one beside it. Where every run is marked
    // (more processes than runs), any run serves.
    const long long firstRun = std::uniform_int_distribution<long long>(0, area.runs - 1)(random);
    for (long long i = 0; i < area.runs; ++i) {
        const long long run = (firstRun + i) % area.runs;
        if (ByteLocks::heldByAnother(fd, area.runStart(run), area.runBytes))
            continue;
        // The pledge first: a looker that finds the mark finds its run pledged.
        if (!ByteLocks::setLock(fd, ByteLocks::Lock::Shared, area.pledgeOf(run), 1))
            break;
        if (takeIn(run, random)) {
            m_pledged = run;
            return true;
        }
        ByteLocks::setLock(fd, ByteLocks::Lock::None, area.pledgeOf(run), 1);
    }
    // Every run marked, or every free byte of the free ones watched or noted: a byte of the first run,
    // one that none watches nor notes where there is one, else any, without the pledge (lookers then judge
    // the mark by the rule of the builds before the pledges).
    if (takeIn(firstRun, random))
        return true;
    const long long byte = area.runStart(firstRun) + std::uniform_int_distribution<long long>(0, area.runBytes - 1)(random);
    if (ByteLocks::setLock(fd, ByteLocks::Lock::Shared, byte, 1)) {
        m_byte = byte;
        return true;
    }
    m_fd = -1;
    return false;
}

bool OwnMark::takeIn(long long run, std::minstd_rand& random)
{
    const long long start = m_area.runStart(run);
    const long long offset = std::uniform_int_distribution<long long>(0, m_area.runBytes - 1)(random);
    for (long long i = 0; i < m_area.runBytes; ++i) {
        const long long byte = start + (offset + i) % m_area.runBytes;
        if (!free(byte))
            continue;
        if (!ByteLocks::setLock(m_fd, ByteLocks::Lock::Shared, byte, 1))
            return false;
        m_byte = byte;
        return true;
    }
    return false;
}

bool OwnMark::move(std::minstd_rand& random)
{
    if (m_fd < 0)
        return false;
    const long long run = m_area.runOf(m_byte);
    const long long runStart = m_area.runStart(run);
    const long long runBytes = m_area.runBytes;
    if (runBytes > 1) {
        // The other bytes of the run, from one chosen at random on, any of them alike.
        const long long step = std::uniform_int_distribution<long long>(1, runBytes - 1)(random);
        for (long long i = 0; i < runBytes - 1; ++i) {
            const long long byte = runStart + (m_byte - runStart + step + i) % runBytes;
            if (byte != m_byte && free(byte))
                return moveTo(byte);
        }
    }
    if (m_area.runs < 2)
        return false;
    // Every other byte of the run is watched or noted: a byte of another run, with its pledge, which other
    // processes take for a new mark.
    std::uniform_int_distribution<long long> anyByte(m_area.first, m_area.end() - 1);
    for (int tries = 0; tries < 8; ++tries) {
        const long long byte = anyByte(random);
        const long long to = m_area.runOf(byte);
        if (to == run || !free(byte))
            continue;
        const bool pledged = m_pledged >= 0 && ByteLocks::setLock(m_fd, ByteLocks::Lock::Shared, m_area.pledgeOf(to), 1);
        if (!moveTo(byte)) {
            if (pledged)
                ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_area.pledgeOf(to), 1);
            return false;
        }
        if (m_pledged >= 0)
            ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_area.pledgeOf(m_pledged), 1);
        m_pledged = pledged ? to : -1;
        return true;
    }
    return false;
}

bool OwnMark::moveTo(long long byte)
{
    if (!ByteLocks::setLock(m_fd, ByteLocks::Lock::Shared, byte, 1))
        return false;
    ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_byte, 1);
    m_byte = byte;
    return true;
}

void OwnMark::release()
{
    if (m_fd >= 0) {
        ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_byte, 1);
        if (m_pledged >= 0)
            ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_area.pledgeOf(m_pledged), 1);
    }
    m_pledged = -1;
    m_fd = -1;
}

}  // namespace MarkRuns
