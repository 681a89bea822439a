#pragma once
#include <QDate>
#include <QString>

/// Short date typing and weekday names. "Today" is Clock::today().

/// Expands a typed date and checks it. On success the text is replaced by "YYYY-MM-DD" and the answer is
/// true. Otherwise the text is left as typed, the information box "[<typed>]는 날짜형식이 아닙니다. ..."
/// with the accepted forms is shown (application title), and the answer is false.
/// A text of digits only is expanded by its length:
///   1-2  day of the current month ("7" on 2004-03-15 gives 2004-03-07); a day of 25 or more typed on the
///        1st to 5th of a month means the previous month ("28" on 2004-03-03 gives 2004-02-28; January
///        goes back to December of the previous year);
///   3-4  month and day of the current year ("101" gives -01-01, "1001" gives -10-01);
///   6    YYMMDD of the years 2000-2099;  8  YYYYMMDD.
/// Any other text is read as a full date: year, month and day separated by "-", "/" or "." (months and
/// days of one or two digits). Months above 12 and days beyond the month's end are no date.
bool MyFormatDate(QString& dateText);

/// The weekday's Korean name: "월요일" ... "일요일", or "월" ... "일" when abbreviated. "" for an invalid date.
QString GetWeekName(const QDate& date, bool abbreviate);
