#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <utility>
#include <vector>

/// How the tables of the main database are declared: each table's columns once (name, kind, default,
/// comparison), its key, indexes, built-in rows, the schema version that added it and the columns a
/// later version added, and its audit-column prefix. The new-database and upgrade code make the tables
/// from these declarations (db/SchemaRegistry.h); the repositories build their statements from them.
///
/// Texts compare without regard to case (COLLATE NOCASE) unless declared case-sensitive; keys are
/// INTEGER PRIMARY KEY AUTOINCREMENT, so a key is never used twice; business dates and audit times
/// are texts ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss"); amounts and quantities are DOUBLE.

/// The schema version this program works with, kept in the `options` row "dbver"; every new database
/// is made at it. Version 4 assigns the built-in depot client to the depot site in older files
/// (masters/repo/ClientSiteRepo.h).
inline constexpr int kCurrentDbVersion = 4;

/// The kind of a column and how it is declared.
enum class ColumnType {
    /// The table's autonumber key: "INTEGER PRIMARY KEY AUTOINCREMENT".
    Key,
    /// A whole number (codes, references to keys, user codes): "INTEGER".
    Integer,
    /// A number handled as a double (quantities, prices, amounts): "DOUBLE".
    Double,
    /// A text of any length: "TEXT".
    Text,
    /// A text of a declared length, as the schema upgrade adds them: "VARCHAR(n)".
    VarChar,
    /// A small whole number (flags 0 or 1): "TINYINT".
    TinyInt,
    /// Bytes the program packs itself (a kept state that only it reads): "BLOB".
    Blob,
};

/// One column of a table.
struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    /// The default as written in the table's declaration ("''", "0", "1", "'월당'"); empty for none.
    QString defaultSql;
    /// Declared length of a VarChar column.
    int size = 0;
    /// A text compared with regard to case (passwords); other texts compare without.
    bool caseSensitive = false;
    /// Declared NOT NULL.
    bool notNull = false;
    /// A key that is no autonumber (the name of an option).
    bool primaryKey = false;
    /// Written by the insert only; an update of the row leaves it (the business place of a row).
    bool insertOnly = false;
    /// Read with the row, written by neither its insert nor its update: a new row gets the column's
    /// default and a save leaves the stored value, because a statement of its own sets it (the print
    /// mark of the goods list).
    bool notWritten = false;
    /// The schema version that added the column to an existing table (0: made with the table).
    int sinceVersion = 0;

    bool isText() const { return type == ColumnType::Text || type == ColumnType::VarChar; }
    bool isKey() const { return type == ColumnType::Key; }
    /// The column as a table declaration and ALTER TABLE name it: name, type, collation, default, NOT
    /// NULL, key ("loginid TEXT COLLATE NOCASE DEFAULT ''").
    QString declaration() const;
};

/// Column declarations of the usual kinds.
ColumnDef KeyColumn(const QString& name);
/// A text without regard to case, default the empty text.
ColumnDef TextColumn(const QString& name, const QString& defaultSql = QStringLiteral("''"));
/// A text compared with regard to case, default the empty text.
ColumnDef CaseTextColumn(const QString& name);
/// A whole number with a default.
ColumnDef IntegerColumn(const QString& name, int defaultValue = 0);
/// A number handled as a double, default 0.
ColumnDef DoubleColumn(const QString& name);
/// A text of at most size characters, NOT NULL with the empty text as default, added by a later
/// schema version.
ColumnDef VarCharColumn(const QString& name, int size, int sinceVersion);
/// The four audit columns of a prefix: <prefix>insemp, <prefix>insdate, <prefix>editemp,
/// <prefix>editdate (user codes 0 and texts '' by default).
std::vector<ColumnDef> AuditColumns(const QString& prefix);

/// An index of a table. Its terms are column names or expressions ("UPPER(loginid)"); a partial index
/// has a condition ("prod_prodcode <> ''") and covers only the rows that meet it.
struct IndexDef {
    QString name;
    QStringList terms;
    bool unique = false;
    QString where;
    /// A unique index that the rows of an existing file may break (codes typed twice before the index
    /// existed): the upgrade leaves it out while such rows are there, without failing, and makes it at
    /// a later start once they are gone. The saves of the table check the uniqueness themselves inside
    /// their write transaction, so the index is a second guard, not the only one.
    bool skipWhileDuplicated = false;
};

/// A row that every new database holds (the rows that stand for "none"): pairs of a column and the
/// value as an expression of the program ("1", "''", "now()").
struct BuiltInRow {
    std::vector<std::pair<QString, QString>> values;
};

/// A trigger that keeps a table from the writes on another (a balance kept from a ledger): its name
/// and its whole CREATE TRIGGER statement, as the engine keeps it in its catalogue.
struct TriggerDef {
    QString name;
    QString sql;
};

/// One table.
struct TableDef {
    QString name;
    /// Prefix of the audit columns ("local_" for local_user_insemp ...); empty for a table without them.
    QString auditPrefix;
    /// The schema version that added the table (0: there from the first version).
    int sinceVersion = 0;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    std::vector<BuiltInRow> builtInRows;
    /// Triggers that keep this table from the writes on other tables; made after the table, its
    /// indexes and its rows, each time the file lacks one or holds another text under its name.
    std::vector<TriggerDef> triggers = {};
    /// For a table that its triggers keep: the statements that fill it from the tables it is kept from.
    /// They run, after the table is emptied, whenever the table or one of its triggers is made, so a
    /// file that held rows before gets the table as the triggers would have kept it.
    std::vector<QString> fillSql = {};

    /// The column of that name (without regard to case), nullptr when there is none.
    const ColumnDef* column(const QString& columnName) const;
    /// The autonumber key, nullptr for a table without one.
    const ColumnDef* key() const;
    /// The audit columns that hold a user code (<prefix>insemp, <prefix>editemp) that the table has.
    QStringList auditUserColumns() const;

    /// CREATE TABLE of the table as the given schema version had it: without the columns a later
    /// version added.
    QString createSql(int version = kCurrentDbVersion) const;
    /// CREATE [UNIQUE] INDEX of one of its indexes.
    QString createIndexSql(const IndexDef& index) const;
    /// INSERT of one of its built-in rows.
    QString insertBuiltInSql(const BuiltInRow& row) const;
    /// ALTER TABLE ... ADD COLUMN of one of its columns.
    QString addColumnSql(const ColumnDef& column) const;
    /// The statements that empty the table and fill it again (fillSql); none when it has no fill.
    QStringList refillSql() const;
};

/// A statement with its values, made by a repository and run by another layer (the new database's
/// first rows are written on the connection that makes the file).
struct BoundStatement {
    QString sql;
    QVariantList values;
};

/// The placeholders of `count` bound values, "?, ?, ?" (empty for none): the items of an IN list or of a
/// VALUES list.
QString DBPlaceholders(qsizetype count);
