#pragma once
#include <QString>
#include <QStringList>

/// The performance figures' sums over the cash book `account` and the second goods register
/// `product_info`, and the goods classes. Dates are "yyyy-mm-dd" texts, both bounds included; the
/// built-in rows are left out; no business place is looked at. Failures throw AppError and show
/// nothing (the repository convention of db/modMDB_Func.h).
namespace PerformanceRepo {

/// The distinct goods classes of every business place (the built-in goods left out), ascending.
QStringList goodsClasses();

/// Cash-book amounts whose item name equals one of the names as a whole text.
double accountByNames(const QStringList& names, const QString& from, const QString& to);
/// Cash-book amounts whose item name contains the text.
double accountContaining(const QString& part, const QString& from, const QString& to);
/// Cash-book amounts of a category whose item name is none of the names.
double accountOfCategoryExcept(const QString& category, const QStringList& names, const QString& from, const QString& to);
/// Cost records whose cost item equals the name as a whole text.
double costRecordsByName(const QString& name, const QString& from, const QString& to);
/// Cost records whose cost item contains the text.
double costRecordsContaining(const QString& part, const QString& from, const QString& to);

}  // namespace PerformanceRepo
