#pragma once
#include <QString>

/// The visible goods code `prod_prodcode`: the test of a taken code and the two numbered series of
/// automatic codes. Codes of a series are digit texts of a fixed length, counted on the digits
/// themselves (a twenty-digit code does not fit a machine number); a code of another form, typed by
/// hand, never takes part, while a hand-typed code of the series' length moves it on.

/// Length of the automatic codes of the goods dialog.
inline constexpr qint16 kGoodsCodeLength = 10;
/// Length of the codes of the product copy, kept apart from the goods dialog's by their length.
inline constexpr qint16 kCopyCodeLength = 20;

/// True when a goods row holds the code (letter case not significant). A key greater than 1 leaves the
/// row of that key out (the record being edited); a key of 1 or less leaves nothing out, so the
/// built-in row counts too. Shows nothing; throws AppError when the count fails.
bool ProdCodeExists(const QString& code, qint64 key);

/// The next code of the series of a length (kGoodsCodeLength or kCopyCodeLength): the greatest code of
/// exactly that many digits, of every business place, plus one, written with leading zeros; "0…01"
/// when there is none. When the series is exhausted (its last code is taken), shows
/// "해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(product.prod_prodcode)" and returns "".
/// Reserves nothing: draw it in the write transaction that inserts the row. Throws AppError when the
/// query fails.
QString NextProdCode(qint16 length);
