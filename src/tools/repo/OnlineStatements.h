#pragma once
#include <QString>

/// The statements the program sends to the maker's MySQL servers, in one place. Values go as "?"
/// parameters of cMySQL::query.
namespace OnlineStatements {

/// A new database of the given name, quoted as an identifier (a backquote doubled).
inline QString createDatabase(QString name)
{
    name.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QStringLiteral("CREATE DATABASE `") + name + QLatin1Char('`');
}

/// The databases of the server, those whose name is like a pattern (one value) when told.
inline QString listDatabases(bool like)
{
    return like ? QStringLiteral("SHOW DATABASES LIKE ?") : QStringLiteral("SHOW DATABASES");
}

/// The tables of the current database, those whose name is like a pattern (one value) when told.
inline QString listTables(bool like)
{
    return like ? QStringLiteral("SHOW TABLES LIKE ?") : QStringLiteral("SHOW TABLES");
}

/// The server's threads.
inline QString listProcesses()
{
    return QStringLiteral("SHOW PROCESSLIST");
}

/// The balance of one account of the points database: id.
inline QString currentPoints()
{
    return QStringLiteral("SELECT curpoint FROM cust_cash WHERE id = ?");
}

/// Takes one point from an account, only while it has one left: id. One affected row when it was
/// taken, none when the balance was used up (or the account is gone).
inline QString takeOnePoint()
{
    return QStringLiteral("UPDATE cust_cash SET curpoint = curpoint - 1 WHERE id = ? AND curpoint > 0");
}

/// The display names of a web account, matched by its ID and password: Mid, Mpassword. The password
/// is compared byte for byte: a collation that ignores case must not let "PW" pass for "pw".
inline QString memberNames()
{
    return QStringLiteral("SELECT Mcompany, Mname FROM member WHERE Mid = ? AND BINARY Mpassword = ?");
}

/// One mail sent through the mail service: regdate, regtime, ucode, recuserid, recusername, bigo.
inline QString insertEmailLog()
{
    return QStringLiteral("INSERT INTO emaillog (regdate, regtime, gubun, inprice, appcnt, ucode, recuserid, recusername, bigo) "
                          "VALUES (?, ?, 0, 0, -1, ?, ?, ?, ?)");
}

}  // namespace OnlineStatements
