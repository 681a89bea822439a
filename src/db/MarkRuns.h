#pragma once
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

/// Marks that processes (and PCs: the byte-range locks travel over the network share) hold in runs of
/// bytes of a side file beside a database, each process in a run of its own chosen at random, and move
/// from byte to byte within their run while they are at work: the writers' marks of their waits
/// (WriterTurns), and, in builds before this one, the reports' marks of their reads and the savers' of their
/// waits. Another
/// process knows each mark by its run, and tells one that moves (its holder at work) from one that stands
/// on one byte (its holder frozen, cut off from the share, or idle), which it then passes over for as long
/// as it stands there.
///
/// How a looker knows that a mark found on the byte where it stood at the look before has not left it and
/// come back meanwhile, however far apart the two looks (a loaded PC looks seldom):
/// - A holder moves its mark at most once in kLeastMove, so two looks closer than that cannot miss a mark
///   that left its byte and came back. This much every build of the marks keeps.
/// - A looker watches the byte where it finds a mark, by a lock on that byte's watch (one byte for each
///   byte of the marks, past them), and looks once more at the mark's byte after the watch is taken. A
///   holder of this build asks, before it takes or moves its mark onto a byte, whether another process
///   watches or notes it, and goes elsewhere if so; and it says that it keeps to this by holding, for as
///   long as its mark is in a run, the run's pledge (one byte for each run, past the watches). So while a
///   looker watches a byte that it found marked after the watch was taken, the holder of a pledged run
///   that leaves the byte can never come back to it: found there again at any later look, with the run
///   still pledged, the mark has stood there all along. A holder asks before it locks, and a looker looks
///   again after it watches: a holder that asked before the watch had either taken the byte by that look
///   (and must ask anew to come back once it leaves) or was not found there. Marks of builds before the
///   pledges (no pledge held in their run) are judged by the other two rules alone.
/// - A looker may have been held up with the holder (processes of one PC, a machine paused): a stand is
///   counted over the time between two looks only up to half the time a mark is given, so that a holder
///   whose looker found it unmoved after a long gap has the other half to move once both go on. A mark
///   seen standing is noted (below), and stays so at any later look that finds it there.
/// - What a process learns of a standing mark serves the others: it notes the mark by a lock on the byte
///   that stands for the mark's byte among the area's notes, for as long as it sees the mark stand there,
///   and another process that finds the note passes the mark over at once instead of watching it stand
///   anew. Holders keep off noted bytes as they keep off watched ones (as the builds of the notes before
///   the watches do), so a mark found on a byte that this process notes has stood there since the note
///   was taken.
///
/// The watches and notes of a process are one lock per byte (the system keeps one lock of a process on a
/// byte): one looker of each area per side file and process, as the program's one connection to a
/// database is. Several processes may watch or note one byte, each by a lock of its own.
///
/// Marks are found by asking only whether a range of bytes is held, which every file system answers
/// faithfully: over a share the system names the range asked rather than the holder's lock
/// (LockCalls::Answers), so a lock it names is only a hint, checked before it is believed. Over a share that
/// names the asking process's own locks as well, the marks, notes, watches and pledges this process holds
/// itself are left out of every question (ByteLocks::heldByAnother): they are never taken for another's.
namespace MarkRuns {

using Clock = std::chrono::steady_clock;

/// How often at most a holder moves its mark: two looks closer than that cannot miss a mark that moved
/// away and came back.
inline constexpr std::chrono::milliseconds kLeastMove{100};

/// Where the marks of one kind lie in a side file: `runs` runs of `runBytes` bytes from `first`; from
/// `notes` one byte for each of their bytes, in the same order, whose locks note the marks seen standing;
/// from `watches` one byte for each of them likewise, whose locks watch the marks found there; and from
/// `pledges` one byte for each run, held by a holder that keeps off watched bytes while its mark is in
/// the run. The notes lie where the builds before the watches keep them; the watches and pledges past
/// every byte that those builds lock.
struct Area {
    long long first = 0;
    int runs = 1;
    int runBytes = 1;
    long long notes = 0;
    long long watches = 0;
    long long pledges = 0;

    long long end() const { return first + (long long)runs * runBytes; }
    long long runOf(long long byte) const { return (byte - first) / runBytes; }
    long long runStart(long long run) const { return first + run * runBytes; }
    long long noteOf(long long byte) const { return notes + (byte - first); }
    long long watchOf(long long byte) const { return watches + (byte - first); }
    long long pledgeOf(long long run) const { return pledges + run; }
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
/// True when another process watches `byte`.
bool watchedByAnother(int fd, const Area& area, long long byte);
/// Watches `byte` (or no longer); false when the system refuses.
bool watch(int fd, const Area& area, long long byte, bool watching);
/// True when another process holds the pledge of `run`: its mark there keeps off watched bytes.
bool pledgedByAnother(int fd, const Area& area, long long run);
/// True when another process holds a lock on `byte` (a mark, when it is a byte of the marks).
bool markedByAnother(int fd, long long byte);

/// What a process notes of another's mark, look after look; the looker's own record of a mark (`Seen`
/// below) derives from it and notes what the looker needs besides.
struct Standing {
    /// The run the mark is in (its first byte's offset from the first run, over the run's length).
    long long run = 0;
    /// The byte the mark stands on, and since when it counts as standing there (seen there in looks less
    /// than kLeastMove apart, or watched there; a long time between two looks counts in part).
    long long byte = 0;
    Clock::time_point since;
    /// Whether the last look found it on another byte than the look before (or found it first).
    bool moved = true;
    /// Whether it stands: it stood on its byte as long as the looker gives a mark, or another process
    /// notes it so.
    bool stands = false;
    /// Whether this process notes it as standing (holds the note of its byte).
    bool noted = false;
    /// Whether this process watches its byte (holds the watch of its byte, and found the mark there after
    /// the watch was taken).
    bool watched = false;
};

/// The marks held now in the area, one for each run marked, with what was noted of each run at the looks
/// before (`before`, the last of them at `lastLook`), as the rules above tell it: a mark that moved stands
/// since now; one found on its byte after a while (kLeastMove or more) stands since now too, unless this
/// process notes it, or watches it in a pledged run (then the time since the last look counts up to half
/// of `stands`); one that has stood for `stands`, or that another
/// process notes, stands, and this process notes it from then on, until it leaves its byte. This process
/// watches the byte of every mark in a pledged run for as long as the mark is there. A run seen for the
/// first time is noted as `Seen{}` would note it, and a run no longer marked is forgotten (it may be
/// another's later).
template <class Seen>
std::vector<Seen> lookAgain(int fd, const Area& area, const std::vector<Seen>& before, Clock::time_point lastLook,
                            Clock::time_point now, Clock::duration stands, int maxProbes)
{
    const Clock::time_point began = Clock::now();
    const bool closeLooks = now - lastLook < kLeastMove;
    // The part of the time since the last look that does not count towards a stand (see above).
    const Clock::duration heldUp = std::max<Clock::duration>(Clock::duration::zero(), now - lastLook - stands / 2);
    std::vector<long long> likely;
    for (const Seen& s : before)
        likely.push_back(s.byte);
    std::vector<Seen> seen;
    for (const long long byte : othersMarks(fd, area, likely, maxProbes)) {
        Seen mark{};
        mark.run = area.runOf(byte);
        mark.byte = byte;
        mark.since = now;
        // Asked once, and only where it tells something.
        int pledged = -1;
        const auto isPledged = [&] {
            if (pledged < 0)
                pledged = pledgedByAnother(fd, area, mark.run) ? 1 : 0;
            return pledged == 1;
        };
        for (const Seen& s : before) {
            if (s.run != mark.run)
                continue;
            mark = s;
            mark.moved = s.byte != byte;
            mark.byte = byte;
            if (mark.moved) {
                mark.noted = false;  // let go of below
                mark.watched = false;
            }
            if (mark.moved || (!closeLooks && !s.noted && !(s.watched && isPledged()))) {
                mark.since = now;
                mark.stands = false;
            } else if (!mark.stands) {
                mark.since += heldUp;
            }
        }
        if (!mark.watched && isPledged() && watch(fd, area, byte, true)) {
            if (markedByAnother(fd, byte)) {
                // The watch tells from the look after it on. Where this look took kLeastMove or more, the mark
                // may have left its byte and come back before that: its stand is counted from then (on the
                // caller's clock).
                mark.watched = true;
                const Clock::duration late = Clock::now() - began;
                if (!mark.stands && late >= kLeastMove)
                    mark.since = std::max(mark.since, now + late);
            } else {
                // The mark left its byte meanwhile: it moved.
                watch(fd, area, byte, false);
                mark.moved = true;
                mark.noted = false;
                mark.since = now;
                mark.stands = false;
            }
        }
        if (!mark.stands)
            mark.stands = now - mark.since >= stands || notedByAnother(fd, area, byte);
        if (mark.stands && !mark.noted)
            mark.noted = note(fd, area, byte, true);
        seen.push_back(mark);
    }
    // The notes and watches of marks that left their byte (or the area) are let go.
    for (const Seen& s : before) {
        const auto still = [&](bool Standing::*held) {
            return std::any_of(seen.begin(), seen.end(), [&](const Seen& m) { return m.*held && m.byte == s.byte; });
        };
        if (s.noted && !still(&Standing::noted))
            note(fd, area, s.byte, false);
        if (s.watched && !still(&Standing::watched))
            watch(fd, area, s.byte, false);
    }
    return seen;
}

/// This process's mark on one byte of a run of bytes of a side file, held until released, and the pledge of
/// its run: it never takes nor moves onto a byte that another process watches or notes.
class OwnMark {
public:
    /// Takes a mark on a byte that no other process watches or notes, in a run that no other process marks
    /// (the first such from one chosen at random; any run where every one is marked), with the run's
    /// pledge; false when the system refuses. Where every byte is watched or noted (more lookers than bytes
    /// of a run), it takes one all the same, without the pledge.
    bool take(int fd, const Area& area, std::minstd_rand& random);
    /// Moves the mark to another byte of its run that no other process watches or notes (to such a byte of
    /// another run, with that run's pledge, when there is none in its own), the new byte locked before the
    /// old one is let go, so that the mark stands all along; false when it stays where it is.
    bool move(std::minstd_rand& random);
    /// Lets go of the mark and its pledge.
    void release();
    bool held() const { return m_fd >= 0; }
    /// The byte the mark is on.
    long long byte() const { return m_byte; }

private:
    /// Whether no other process watches or notes `byte`: asked before the byte is taken (see above).
    bool free(long long byte) const;
    /// Takes the mark on a free byte of `run`, from one chosen at random on; false when there is none.
    bool takeIn(long long run, std::minstd_rand& random);
    /// Moves the mark to `byte`: true when done.
    bool moveTo(long long byte);

    int m_fd = -1;
    Area m_area;
    long long m_byte = 0;
    /// The run whose pledge this mark holds, or -1.
    long long m_pledged = -1;
};

}  // namespace MarkRuns
