#pragma once
#include <QColor>
#include <QtGlobal>

class QWidget;

/// Colours of the own controls as the windows write them: &H00BBGGRR for a fixed colour, or a system
/// colour with the high bit set (&H80000005 the window background, &H80000008 the window text, ...).
namespace DUControlColours {

/// The focus background of the own controls unless a window sets another (&HC0E0FF).
inline constexpr quint32 kDefaultFocusEffectParam = 12640511;

/// The colour a stored value stands for; system colours come from the application palette.
QColor resolve(quint32 value);

/// Gives an entry widget (a line edit or a list) the background and the text colour.
void apply(QWidget* entry, quint32 background, quint32 foreground);

}  // namespace DUControlColours
