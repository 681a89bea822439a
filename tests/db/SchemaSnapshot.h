#pragma once
#include <QString>
#include <QStringList>
#include <map>

/// The shape of the tables of the open database, as the engine's catalogue gives it, for comparing two
/// files: per table its columns (name, declared type, NOT NULL, default, key, collation, autonumber),
/// sorted by name so that a column added at the end compares equal to one made in place, and its
/// indexes (name and statement).
struct TableShape {
    QStringList columns;
    QStringList indexes;
    /// The statement that made the table, as the catalogue keeps it.
    QString sql;
};

/// Every table of the open database but the engine's own.
std::map<QString, TableShape> SchemaSnapshot();

/// The rows of a table as text, sorted, without the named columns (times and random values).
QStringList TableRows(const QString& table, const QStringList& leftOut = {});
