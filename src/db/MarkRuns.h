#pragma once
#include <chrono>
#include <random>
#include <vector>

/// Marks that processes (and PCs: the byte-range locks travel over the network share) hold in runs of
/// bytes of a side file beside a database, each process in a run of its own chosen at random, and move
/// from byte to byte within their run while they are at work: the writers' marks of their waits
/// (WriterTurns) and the reports' marks of their reads (LongReads). Another process knows each mark by
/// its run, and tells one that moves (its holder at work) from one that stands on one byte (its holder
/// frozen, cut off from the share, or idle), which it then passes over for as long as it stands there.
namespace MarkRuns {

using Clock = std::chrono::steady_clock;

/// The first bytes of the locks that other processes hold in the `length` bytes from `start`, asking the
/// system at most `maxProbes` times (it names one lock at a time).
std::vector<long long> othersMarks(int fd, long long start, long long length, int maxProbes);

/// How often at most a holder moves its mark: two looks closer than that cannot miss a mark that moved
/// away and came back.
inline constexpr std::chrono::milliseconds kLeastMove{100};

/// What a process notes of another's mark, look after look; the looker's own record of a mark (`Seen`
/// below) derives from it and notes what the looker needs besides.
struct Standing {
    /// The run the mark is in (its first byte's offset from the first run, over the run's length).
    long long run = 0;
    /// The byte the mark stands on, and since when it has been seen standing there (in looks less than
    /// kLeastMove apart).
    long long byte = 0;
    Clock::time_point since;
    /// Whether the last look found it on another byte than the look before (or found it first).
    bool moved = true;
};

/// The marks held now in `runs` runs of `runBytes` bytes from `first`, one for each run marked, with what
/// was noted of each run at the looks before (`before`, the last of them at `lastLook`): a mark that moved,
/// or that was not watched since the last look, stands since now; a run seen for the first time is noted
/// as `Seen{}` would note it, and a run no longer marked is forgotten (it may be another's later).
template <class Seen>
std::vector<Seen> lookAgain(int fd, long long first, int runs, int runBytes, const std::vector<Seen>& before,
                            Clock::time_point lastLook, Clock::time_point now, int maxProbes)
{
    const bool watched = now - lastLook < kLeastMove;
    std::vector<Seen> seen;
    for (const long long byte : othersMarks(fd, first, (long long)runs * runBytes, maxProbes)) {
        const long long run = (byte - first) / runBytes;
        // A holder moving its mark holds two bytes of its run for a moment.
        bool known = false;
        for (const Seen& s : seen)
            known = known || s.run == run;
        if (known)
            continue;
        Seen mark{};
        mark.run = run;
        mark.byte = byte;
        mark.since = now;
        for (const Seen& s : before) {
            if (s.run != run)
                continue;
            mark = s;
            mark.moved = s.byte != byte;
            mark.byte = byte;
            if (mark.moved || !watched)
                mark.since = now;
        }
        seen.push_back(mark);
    }
    return seen;
}

/// This process's mark on one byte of a run of bytes of a side file, held until released.
class OwnMark {
public:
    /// Takes a mark in one of the `runs` runs of `runBytes` bytes from `first`, chosen at random; false
    /// when the system refuses.
    bool take(int fd, long long first, int runs, int runBytes, std::minstd_rand& random);
    /// Moves the mark to another byte of its run, the new byte locked before the old one is let go, so
    /// that the mark stands all along; false when it stays where it is.
    bool move(std::minstd_rand& random);
    /// Lets go of the mark.
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    long long m_runStart = 0;
    int m_runBytes = 1;
    long long m_byte = 0;
};

}  // namespace MarkRuns
