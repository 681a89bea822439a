#pragma once
#include <QDate>

#include <optional>

/// The date arithmetic of the period picker: its 27 period shortcuts and 12 shift buttons, as pure
/// functions of "today" and the current period. No widgets here.
namespace EasyDateRules {

/// A period: from-date and to-date. Neither is checked against the other.
struct Period {
    QDate from;
    QDate to;
    bool operator==(const Period&) const = default;
};

inline constexpr int kShortcutCount = 27;
inline constexpr int kShiftCount = 12;

/// The period of shortcut `index` (0..26, the order of the picker's shortcut buttons: 그제, 어제,
/// 오늘, 내일; the four weeks; the four months; the four years; quarters 1..4; the two half-years;
/// the last 30, 60, 90, 180 and 365 days) for the given today. Weeks run Sunday to Saturday;
/// quarters and half-years are those of today's year. Gives nothing for an index out of range or
/// a result outside the dates a date field can hold.
std::optional<Period> Shortcut(int index, const QDate& today);

/// The period after shift button `index` (0..11, in pairs ◀ ▶ for day, week, month, year, quarter
/// and half-year: an even index moves back, an odd one forward) applied to `current`.
/// Day and week shifts move both dates by 1 or 7 days; year shifts keep month and day (29 February
/// into a year without it gives 28 February); month, quarter and half-year shifts move by 1, 3 or 6
/// months and widen to whole months: the from-date to the first day of its new month, the to-date
/// to the last day of its new month. Gives nothing for an index out of range, an invalid date or a
/// result outside the dates a date field can hold (the caller then leaves the period as it is).
std::optional<Period> Shift(int index, const Period& current);

/// The shortcut button of today's quarter (16..19) and half-year (20 or 21).
int CurrentQuarterShortcut(const QDate& today);
int CurrentHalfYearShortcut(const QDate& today);

/// Where the period box opens the picker: the picker's left edge for `showPosition` 0 (left edges
/// aligned), 1 (right edges aligned) or 2 (centred on the period box), from the period box's left
/// edge and the two widths, all in one unit. Nothing for any other value (the picker is not moved).
std::optional<double> PickerLeft(int showPosition, double boxLeft, double boxWidth, double pickerWidth);

}  // namespace EasyDateRules
