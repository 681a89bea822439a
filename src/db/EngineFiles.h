#pragma once
#include <QtGlobal>

/// The database engine's file layer in this program: the engine reads, writes and locks its files through
/// it, and it passes everything on to the system's own layer, so that the db layer can see what the
/// engine does with a database file, from every connection of the process (the program's, the read
/// connections of a report's threads), and step in where the system's layer alone falls short.
///
/// It is the engine's default from the start of the process on (before main), so that every connection
/// opened afterwards goes through it; a layer a test installs over it passes on to it in turn.
namespace EngineFiles {

/// Makes the layer the engine's default, once; later calls do nothing. The process does so before main;
/// openConnection calls it too.
void install();

/// The engine's reads of database files in this process (not of journals).
struct Reads {
    /// How many have begun since the process started.
    quint64 begun = 0;
    /// How many are under way now: a read that lasts (a slow disk or share) is under way all along.
    int underWay = 0;
};
Reads reads();

/// How many times since the process started the system refused the engine a lock on a database file
/// because another holds one in the way (each try of the engine's busy wait is one).
quint64 locksRefused();

/// For tests: `wait` is called inside every read of a database file, on the reading thread, before the read
/// is passed on (a disk or a share that is slow to answer): the read is under way meanwhile. Null: none.
void slowReadsForTests(void (*wait)());

}  // namespace EngineFiles
