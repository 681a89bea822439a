#pragma once

/// The clerk's actions as the program's saves count them (db/SaveWait.h): every key pressed and every click
/// that the program takes begins one, at the level of the event loop that delivers it, and it lasts until
/// that event loop goes on to its next events. Whatever the action saves, in however many transactions
/// (a voucher and its items, a batch, a save that asks a question and writes again), waits for other PCs
/// once, counted from the key or the click; a window it opens runs an event loop a level deeper, and what is
/// done there counts from its own actions.
namespace ClerksActions {

/// Follows the clerk's actions in the program from now on, once; later calls do nothing. Every window of
/// the window framework calls it (KeyPreview), once the filter that hands a window its key presses is
/// installed: a filter of the application installed after another sees the events first, and a key that
/// the window handles goes no further.
void follow();

}  // namespace ClerksActions
