#pragma once
#include <QString>
#include <QStringList>

/// The year and month lists of the reports' filters and how a report picks an item from them.
namespace ReportPeriod {

/// "1990", "1991", ... up to currentYear + 10, four digits, ascending.
QStringList yearItems(int currentYear);
/// "01" to "12".
QStringList monthItems();

/// The item SelectComboText leaves selected in a list of items whose selection is `current` (-1 none):
/// an empty text changes nothing; otherwise the items are selected one after another from the first until
/// one's text equals the text, so that when none does the last item stays selected (an empty list keeps
/// `current`).
int selectComboIndex(const QStringList& items, const QString& text, int current);

}  // namespace ReportPeriod
