/*
 * Turns the open database's catalogue and table contents into sorted text, so that two files can
 * be compared with plain equality. Both entry points read through the program's current
 * connection, so one must be open, and a test comparing two files takes the first result before it
 * connects to the second.
 */
#include "SchemaSnapshot.h"

#include <sqlite3.h>

#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

namespace {

QString collationOf(const QString& table, const QString& column, bool* autoIncrement)
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0;
    int key = 0;
    int autoInc = 0;
    sqlite3_table_column_metadata(DBNativeHandle(), "main", table.toUtf8().constData(), column.toUtf8().constData(), &type,
                                  &collation, &notNull, &key, &autoInc);
    *autoIncrement = autoInc != 0;
    return QString::fromUtf8(collation ? collation : "");
}

}  // namespace

std::map<QString, TableShape> SchemaSnapshot()
{
    std::map<QString, TableShape> shapes;
    Recordset tables;
    // Leaves out tables such as sqlite_sequence, which SQLite adds by itself for AUTOINCREMENT.
    DBOpenRecordset(tables,
                    QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    for (; !tables.eof(); tables.moveNext()) {
        const QString table = tables.field("name").toString().toLower();
        TableShape& shape = shapes[table];
        shape.sql = tables.field("sql").toString();
        Recordset columns;
        DBOpenRecordset(columns, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
                        {table});
        for (; !columns.eof(); columns.moveNext()) {
            const QString name = columns.field("name").toString();
            bool autoIncrement = false;
            const QString collation = collationOf(table, name, &autoIncrement);
            shape.columns.append(QStringList{
                name, columns.field("type").toString(), columns.field("notnull").toString(),
                columns.field("dflt_value").isNull() ? QStringLiteral("<none>") : columns.field("dflt_value").toString(),
                columns.field("pk").toString(), collation, autoIncrement ? QStringLiteral("autonumber") : QString()}
                                     .join(QLatin1Char('|')));
        }
        shape.columns.sort();
        Recordset indexes;
        // The name was lowered above, so NOCASE is needed to match a table declared in capitals.
        DBOpenRecordset(
            indexes, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"),
            {table});
        // The index behind a TEXT primary key has no statement, so its entry ends at the bar.
        for (; !indexes.eof(); indexes.moveNext())
            shape.indexes.append(indexes.field("name").toString() + QLatin1Char('|') + indexes.field("sql").toString());
        shape.indexes.sort();
    }
    return shapes;
}

QStringList TableRows(const QString& table, const QStringList& leftOut)
{
    Recordset rs;
    // A table name cannot be a bound parameter, so it is joined into the text.
    DBOpenRecordset(rs, QStringLiteral("SELECT * FROM ") + table);
    QStringList rows;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (leftOut.contains(rs.fieldName(i), Qt::CaseInsensitive))
                continue;
            const QVariant& v = rs.field(i);
            // NULL is written as <null> to keep it apart from an empty string.
            cells.append(rs.fieldName(i) + QLatin1Char('=') + (v.isNull() ? QStringLiteral("<null>") : v.toString()));
        }
        rows.append(cells.join(QLatin1Char(',')));
    }
    CloseRecordset(rs);
    // The SELECT sets no order, so equal contents could otherwise differ as lists.
    rows.sort();
    return rows;
}
