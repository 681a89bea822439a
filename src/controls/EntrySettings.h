#pragma once
#include <QtGlobal>

#include "controls/DUControlColours.h"

/// The house entry settings of one control, read by each of its entry parts (the date parts of the
/// date and period boxes read them through a pointer, so a write takes effect at once).
struct EntrySettings {
    /// Enter and the arrow keys that the control's own rules name move the focus.
    bool AutoTab = true;
    /// While an entry part has the focus its background is FocusEffectParam, white after it leaves.
    bool FocusEffect = false;
    /// &H00BBGGRR; the default &HC0E0FF is a light orange.
    quint32 FocusEffectParam = DUControlColours::kDefaultFocusEffectParam;
    /// Date parts only: an empty date passes the entry check and is not filled with today when entered.
    bool AllowEmpty = false;
};
