#pragma once
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

/// Marks that processes (and PCs: the byte-range locks travel over the network share) hold in runs of
/// bytes of a side file beside a database, each process in a run of its own chosen at random, and move
/// from byte to byte within their run while they are at work: the writers' marks of their waits
/// (WriterTurns) and the reports' marks of their reads and the savers' of their waits (LongReads). Another
/// process knows each mark by its run, and tells one that moves (its holder at work) from one that stands
/// on one byte (its holder frozen, cut off from the share, or idle), which it then passes over for as long
/// as it stands there.
///
/// What a process learns of a standing mark serves the others: it notes the mark by a lock on the byte
/// that stands for the mark's byte among the area's notes, for as long as it sees the mark stand there,
/// and another process that finds the note passes the mark over at once instead of watching it stand
/// anew. A holder never takes nor moves its mark onto a byte that another process notes, so a mark found
/// on a noted byte has stood there since the note was taken, however long ago that was.
///
/// Marks are found by asking only whether a range of bytes is held, which every file system answers
/// faithfully: over a share the system names the range asked rather than the holder's lock
/// (ByteLocks::Answers), so a lock it names is only a hint, checked before it is believed. Over a share that
/// names the asking process's own locks as well, the marks and notes this process holds itself are left out
/// of every question (ByteLocks::heldByAnother): they are never taken for another's.
namespace MarkRuns {

using Clock = std::chrono::steady_clock;

/// How often at most a holder moves its mark: two looks closer than that cannot miss a mark that moved
/// away and came back.
inline constexpr std::chrono::milliseconds kLeastMove{100};

/// Where the marks of one kind lie in a side file: `runs` runs of `runBytes` bytes from `first`, and from
/// `notes` one byte for each of their bytes, in the same order, whose locks note the marks seen standing.
struct Area {
    long long first = 0;
    int runs = 1;
    int runBytes = 1;
    long long notes = 0;

    long long end() const { return first + (long long)runs * runBytes; }
    long long runOf(long long byte) const { return (byte - first) / runBytes; }
    long long noteOf(long long byte) const { return notes + (byte - first); }
};

/// The bytes of the marks that other processes hold in the area, one for each run marked (the first
/// found where a holder moving its mark holds two bytes of its run for a moment), asking the system at
/// most `maxProbes` times. The bytes in `likely` (where marks stood at the last look) are asked about
/// first.
std::vector<long long> othersMarks(int fd, const Area& area, const std::vector<long long>& likely, int maxProbes);

/// True when another process notes the mark on `byte` as standing.
bool notedByAnother(int fd, const Area& area, long long byte);
/// Notes the mark on `byte` as standing, or lets go of the note; false when the system refuses.
bool note(int fd, const Area& area, long long byte, bool standing);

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
    /// Whether it stands: it stood on its byte as long as the looker gives a mark, or another process
    /// notes it so.
    bool stands = false;
    /// Whether this process notes it as standing (holds the note of its byte).
    bool noted = false;
};

/// The marks held now in the area, one for each run marked, with what was noted of each run at the looks
/// before (`before`, the last of them at `lastLook`): a mark that moved stands since now; one found on its
/// byte after a while unwatched stands since now too, unless this process notes it (its holder, had it
/// moved, could not have come back to a noted byte); one that has stood for `stands`, or that another
/// process notes, stands, and this process notes it from then on, until it leaves its byte. A run seen for
/// the first time is noted as `Seen{}` would note it, and a run no longer marked is forgotten (it may be
/// another's later).
template <class Seen>
std::vector<Seen> lookAgain(int fd, const Area& area, const std::vector<Seen>& before, Clock::time_point lastLook,
                            Clock::time_point now, Clock::duration stands, int maxProbes)
{
    const bool watched = now - lastLook < kLeastMove;
    std::vector<long long> likely;
    for (const Seen& s : before)
        likely.push_back(s.byte);
    std::vector<Seen> seen;
    for (const long long byte : othersMarks(fd, area, likely, maxProbes)) {
        Seen mark{};
        mark.run = area.runOf(byte);
        mark.byte = byte;
        mark.since = now;
        for (const Seen& s : before) {
            if (s.run != mark.run)
                continue;
            mark = s;
            mark.moved = s.byte != byte;
            mark.byte = byte;
            if (mark.moved || (!watched && !s.noted)) {
                mark.since = now;
                mark.stands = false;
            }
            if (mark.moved)
                mark.noted = false;  // let go of below
        }
        if (!mark.stands)
            mark.stands = now - mark.since >= stands || notedByAnother(fd, area, byte);
        if (mark.stands && !mark.noted)
            mark.noted = note(fd, area, byte, true);
        seen.push_back(mark);
    }
    // The notes of marks that left their byte (or the area) are let go.
    for (const Seen& s : before) {
        if (s.noted && std::none_of(seen.begin(), seen.end(), [&s](const Seen& m) { return m.noted && m.byte == s.byte; }))
            note(fd, area, s.byte, false);
    }
    return seen;
}

/// This process's mark on one byte of a run of bytes of a side file, held until released.
class OwnMark {
public:
    /// Takes a mark on a byte that no other process notes, in a run that no other process marks (the first
    /// such from one chosen at random; any run where every one is marked); false when the system refuses.
    bool take(int fd, const Area& area, std::minstd_rand& random);
    /// Moves the mark to another byte of its run that no other process notes (to such a byte of another
    /// run when there is none in its own), the new byte locked before the old one is let go, so that the
    /// mark stands all along; false when it stays where it is.
    bool move(std::minstd_rand& random);
    /// Lets go of the mark.
    void release();
    bool held() const { return m_fd >= 0; }
    /// The byte the mark is on.
    long long byte() const { return m_byte; }

private:
    /// Moves the mark to `byte`: true when done.
    bool moveTo(long long byte);

    int m_fd = -1;
    Area m_area;
    long long m_byte = 0;
};

}  // namespace MarkRuns
