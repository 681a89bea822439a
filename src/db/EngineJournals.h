#pragma once
#include <sqlite3.h>

/// How the engine file layer (EngineFiles) ends a rollback journal: through the descriptor of the file the
/// program wrote, not by its name alone.
///
/// The engine ends a save (its commit point) by closing the journal and deleting it by its name. Another
/// program (a sync, backup or antivirus tool) may have moved the journal away meanwhile and put another
/// file there: the engine then deletes that one, and the journal it wrote, once put back, is taken for a
/// save left half done and rolled back at the next start, undoing the save the clerk was told was made.
///
/// So the layer keeps a descriptor of its own of each rollback journal the system's layer opens (a dup:
/// a journal carries no locks, so closing it lets go of nothing), and at the engine's delete of the
/// journal's name first empties the file the program wrote through it and syncs that (an empty journal is
/// never played back, as the engine's own "truncate" journal mode ends a save), whatever name the file has
/// by then, and deletes the name only where it still stands for that file: what another program put
/// there is left alone. A journal closed without that delete (a save whose commit failed) is never touched:
/// it stays for the engine to play back. Programs of older builds on the same file delete by name, as
/// before; either way a journal that is ended is never played back.
namespace EngineJournals {

/// The system's layer opened rollback journal `name` for writing as descriptor `fd` (on the opening thread,
/// within the layer's xOpen: a save's journal, or one the engine plays back): the layer keeps a descriptor of
/// its own of the file, in place of the one it kept of an earlier open of the name. The engine's look into
/// a journal it finds (read only) is not told: the layer keeps no file of another PC's open for long (on a
/// file server, a file deleted while one holds it open keeps its name until it is closed).
void opened(const char* name, int fd);

/// The layer's delete of `name` (the engine's xDelete): a rollback journal the layer keeps a descriptor of
/// is ended through it, as above; every other name is passed on to the system's layer `lower`.
int remove(sqlite3_vfs* lower, const char* name, int syncDir);

/// For tests: `hook` is called with the journal's name at the layer's ending of a journal, before it is
/// emptied (where another program may have moved it away, or a process may be killed). Null: none.
void beforeEndsForTests(void (*hook)(const char* name));

}  // namespace EngineJournals
