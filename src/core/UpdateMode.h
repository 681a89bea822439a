#pragma once

/// What an edit window works on, as the list, edit and search windows pass it between them (the mode of
/// SetFormMode and SyncUpdate) and as the saves take it.
enum UpdateMode : int {
    /// A new record: the save inserts it.
    UpdateModeNew = 1,
    /// An existing record: the save updates it by its key.
    UpdateModeEdit = 2,
};
