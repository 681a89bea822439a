#include "db/MarkRuns.h"

#include <algorithm>

#include "db/ByteLocks.h"

namespace MarkRuns {

namespace {

/// Collects the first bytes of the locks that other processes hold in [from, to): the system names one
/// conflicting lock at a time, so the range is asked about again on both sides of each one found.
void heldMarks(int fd, long long from, long long to, std::vector<long long>& bytes, int& probes)
{
    while (from < to && probes > 0) {
        ByteLocks::Range held;
        --probes;
        if (!ByteLocks::heldByAnother(fd, from, to - from, &held))
            return;
        const long long start = std::max(held.start, from);
        const long long end = held.length == 0 ? to : std::min(to, held.start + held.length);
        if (end <= start)
            return;
        bytes.push_back(start);
        heldMarks(fd, from, start, bytes, probes);
        from = end;
    }
}

}  // namespace

std::vector<long long> othersMarks(int fd, long long start, long long length, int maxProbes)
{
    std::vector<long long> bytes;
    int probes = maxProbes;
    heldMarks(fd, start, start + length, bytes, probes);
    return bytes;
}

bool OwnMark::take(int fd, long long first, int runs, int runBytes, std::minstd_rand& random)
{
    const long long run = std::uniform_int_distribution<long long>(0, runs - 1)(random);
    const long long runStart = first + run * runBytes;
    const long long byte = runStart + std::uniform_int_distribution<long long>(0, runBytes - 1)(random);
    if (!ByteLocks::setLock(fd, ByteLocks::Lock::Shared, byte, 1))
        return false;
    m_fd = fd;
    m_runStart = runStart;
    m_runBytes = runBytes;
    m_byte = byte;
    return true;
}

bool OwnMark::move(std::minstd_rand& random)
{
    if (m_fd < 0 || m_runBytes < 2)
        return false;
    // Another byte of the run, any of them alike.
    const long long step = std::uniform_int_distribution<long long>(1, m_runBytes - 1)(random);
    const long long byte = m_runStart + (m_byte - m_runStart + step) % m_runBytes;
    if (!ByteLocks::setLock(m_fd, ByteLocks::Lock::Shared, byte, 1))
        return false;
    ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_byte, 1);
    m_byte = byte;
    return true;
}

void OwnMark::release()
{
    if (m_fd >= 0)
        ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_byte, 1);
    m_fd = -1;
}

}  // namespace MarkRuns
