#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/AppError.h"

/// What every calculator of the fees, depreciation and performance figures shares: the month and period
/// windows over "yyyy-mm-dd" texts, numbers read from the database, the class filter, and the failure
/// contract.
///
/// Failure contract (every calculator, and every report that runs one):
///   - A calculator shows nothing. When a query or sum of a run fails, the run stops, every row and sum
///     of that run is dropped (the getters read "" and 0, the row count is 0), and the failure is handed
///     to the caller: Refresh_Sheet returns false and failure() holds the database layer's error.
///   - The caller shows it, once, with ShowCalcFailure, and hands out nothing of that run (no grid rows,
///     no print, no export). A calculator that drives other calculators passes their failure on
///     without showing it, so the one message comes from the outermost caller.
///   - Nothing of it ends the program: the failure is a value, not an exception, at the calculators'
///     public boundary.
namespace Calc {

/// The text every caller passes for "no class filter".
inline const QString kAllClasses = QStringLiteral("모두보기");
/// The separator of several class names in one filter text: quote, comma, blank, quote.
inline const QString kClassSeparator = QStringLiteral("', '");

/// One calendar month as the calculators compare it: "yyyy-mm-dd" texts of its first and last day.
struct MonthWindow {
    int year = 0;
    int month = 0;
    QString firstDay;
    QString lastDay;

    /// The month of a year and month number. Any year is taken as itself (written with four digits);
    /// a month outside 1 to 12 counts as December, as the month lists of the windows did.
    static MonthWindow of(int year, int month);
    /// "yyyy-mm": the first seven characters of a date of the month.
    QString monthKey() const { return lastDay.left(7); }
    /// "yyyy".
    QString yearKey() const { return lastDay.left(4); }
    /// "yyyy-01-01" of the month's year.
    QString yearFirstDay() const { return yearKey() + QStringLiteral("-01-01"); }
};

/// The date of a text "yyyy-mm-dd"; an invalid QDate for any other text.
QDate DateOf(const QString& text);
/// The text "yyyy-mm-dd" of a date.
QString DateText(const QDate& date);

/// Calendar days from one date text to another, both counted (to − from + 1); nullopt when either text
/// is not a date.
std::optional<qint64> DaysInclusive(const QString& from, const QString& to);

/// A value read from the database as a number: a null, an empty text or a text that does not begin with
/// a number reads 0; a text that begins with one reads its leading number ("12abc" → 12).
double NumberOf(const QVariant& value);
/// The leading number of a text, 0 when it has none.
double LeadingNumber(const QString& text);

/// The class names of a filter text: empty for "모두보기" (no filter), else the text split at "', '".
/// An empty text gives the one name "" (which matches only goods without a class).
QStringList ClassFilterNames(const QString& classFilter);

/// Shows the database layer's message for a calculator's failure (the one place the report windows
/// show it), as a failed query shows it.
void ShowCalcFailure(const AppError& failure);

}  // namespace Calc
