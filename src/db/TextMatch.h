#pragma once

#include <QString>

// A user's search text matched literally inside a text column: "%", "_" and "\" are plain characters,
// there is no pattern-length limit, and letters are compared without regard to case (ASCII), as the
// rest of the database compares text. The text travels as one bound parameter ("?"); an empty text
// matches every non-null value, as an empty filter lists every row.
//
//   "WHERE " + ContainsLiteral("c.client_name")          bind: typed text
//   "WHERE " + StartsWithLiteral("p.prod_name")          bind: typed text
namespace textmatch {

// "instr(lower(<column>), lower(?)) > 0"
inline QString ContainsLiteral(const QString& column)
{
    return QStringLiteral("instr(lower(") + column + QStringLiteral("), lower(?)) > 0");
}

// "substr(lower(<column>), 1, length(?1)) = lower(?1)" style, written with one parameter:
// the column begins with the typed text.
inline QString StartsWithLiteral(const QString& column)
{
    return QStringLiteral("instr(lower(") + column + QStringLiteral("), lower(?)) = 1");
}

}  // namespace textmatch
