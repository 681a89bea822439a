/*
 * Turns the table declarations into SQLite statements. ColumnDef::declaration() writes the text of
 * one column, and both createSql() and addColumnSql() use it, so a column reads the same in a new
 * table and in an upgraded one. The column builders fill in the usual defaults, and the lookups
 * find columns by name or kind. Nothing here runs SQL or quotes names and values: the parts are
 * joined as they stand.
 */
#include "db/TableDef.h"

namespace {

QString typeText(const ColumnDef& column)
{
    switch (column.type) {
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so a key
    // shares the plain integer's type.
    case ColumnType::Key:
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::Text: return QStringLiteral("TEXT");
    case ColumnType::VarChar: return QStringLiteral("VARCHAR(") + QString::number(column.size) + QLatin1Char(')');
    case ColumnType::TinyInt: return QStringLiteral("TINYINT");
    case ColumnType::Blob: return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

}  // namespace

QString ColumnDef::declaration() const
{
    // VarCharColumn("a", 20, 3) comes out as "a VARCHAR(20) COLLATE NOCASE DEFAULT '' NOT NULL".
    QString text = name + QLatin1Char(' ') + typeText(*this);
    if (isText() && !caseSensitive)
        text += QStringLiteral(" COLLATE NOCASE");
    if (!defaultSql.isEmpty())
        text += QStringLiteral(" DEFAULT ") + defaultSql;
    if (notNull)
        text += QStringLiteral(" NOT NULL");
    // The Key type wins over the primaryKey flag, so a column with both gets one PRIMARY KEY
    // clause.
    if (isKey())
        text += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    else if (primaryKey)
        text += QStringLiteral(" PRIMARY KEY");
    return text;
}

ColumnDef KeyColumn(const QString& name)
{
    ColumnDef column;
    column.name = name;
    column.type = ColumnType::Key;
    return column;
}

ColumnDef TextColumn(const QString& name, const QString& defaultSql)
{
    // The type is left alone because a ColumnDef starts as Text; CaseTextColumn and VarCharColumn
    // build on this one and inherit its default.
    ColumnDef column;
    column.name = name;
    column.defaultSql = defaultSql;
    return column;
}

ColumnDef CaseTextColumn(const QString& name)
{
    ColumnDef column = TextColumn(name);
    column.caseSensitive = true;
    return column;
}

ColumnDef IntegerColumn(const QString& name, int defaultValue)
{
    ColumnDef column;
    column.name = name;
    column.type = ColumnType::Integer;
    column.defaultSql = QString::number(defaultValue);
    return column;
}

ColumnDef DoubleColumn(const QString& name)
{
    ColumnDef column;
    column.name = name;
    column.type = ColumnType::Double;
    column.defaultSql = QStringLiteral("0");
    return column;
}

ColumnDef VarCharColumn(const QString& name, int size, int sinceVersion)
{
    ColumnDef column = TextColumn(name);
    column.type = ColumnType::VarChar;
    column.size = size;
    // SQLite refuses to add a NOT NULL column without a non-null default; the '' that TextColumn
    // sets meets that.
    column.notNull = true;
    column.sinceVersion = sinceVersion;
    return column;
}

std::vector<ColumnDef> AuditColumns(const QString& prefix)
{
    return {IntegerColumn(prefix + QStringLiteral("insemp")), TextColumn(prefix + QStringLiteral("insdate")),
            IntegerColumn(prefix + QStringLiteral("editemp")), TextColumn(prefix + QStringLiteral("editdate"))};
}

const ColumnDef* TableDef::column(const QString& columnName) const
{
    for (const ColumnDef& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const ColumnDef* TableDef::key() const
{
    // Looks at the column type only: a column that is merely flagged primaryKey is not found here.
    for (const ColumnDef& c : columns) {
        if (c.isKey())
            return &c;
    }
    return nullptr;
}

QStringList TableDef::auditUserColumns() const
{
    QStringList found;
    if (auditPrefix.isEmpty())
        return found;
    for (const QString& suffix : {QStringLiteral("insemp"), QStringLiteral("editemp")}) {
        // Gives the name as the column declares it, whatever the case of the prefix, and passes
        // over a suffix the table lacks.
        if (const ColumnDef* c = column(auditPrefix + suffix))
            found.append(c->name);
    }
    return found;
}

QString TableDef::createSql(int version) const
{
    QStringList parts;
    for (const ColumnDef& c : columns) {
        // For version 3, columns marked 0 to 3 stay and one marked 4 is left out, to be added by
        // its own ALTER TABLE.
        if (c.sinceVersion <= version)
            parts.append(QLatin1Char(' ') + c.declaration());
    }
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TableDef::createIndexSql(const IndexDef& index) const
{
    QString sql = index.unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ");
    sql += index.name + QStringLiteral(" ON ") + name + QStringLiteral(" (") + index.terms.join(QStringLiteral(", "))
           + QLatin1Char(')');
    if (!index.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.where;
    return sql;
}

QString TableDef::insertBuiltInSql(const BuiltInRow& row) const
{
    QStringList names;
    QStringList values;
    // Both lists grow together, so each value keeps its column's position. A value goes in as SQL,
    // so a text must bring its own quotes.
    for (const auto& [columnName, value] : row.values) {
        names.append(columnName);
        values.append(value);
    }
    return QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (") + names.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TableDef::addColumnSql(const ColumnDef& c) const
{
    return QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN ") + c.declaration();
}

QStringList TableDef::refillSql() const
{
    QStringList statements;
    // Without this check a table that has no fill would be emptied and stay empty.
    if (fillSql.empty())
        return statements;
    // Emptying comes first so that a repeated refill does not add the rows a second time.
    statements.append(QStringLiteral("DELETE FROM ") + name);
    for (const QString& sql : fillSql)
        statements.append(sql);
    return statements;
}

QString DBPlaceholders(qsizetype count)
{
    QString marks;
    // Three characters a mark is just enough room: 3 marks make "?, ?, ?", 7 characters of the 9
    // reserved.
    marks.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}
