#pragma once
#include <QString>

/// The statements the program sends to the maker's MySQL servers, in one place. Values go as "?"
/// parameters of cMySQL::query.
namespace OnlineStatements {

/// The balance of one account of the points database: id.
inline QString currentPoints()
{
    return QStringLiteral("SELECT curpoint FROM cust_cash WHERE id = ?");
}

}  // namespace OnlineStatements
