#include "masters/repo/PostRepo.h"

#include "db/DBErrors.h"
#include "db/JetFunctions.h"
#include "db/RowTable.h"
#include "db/SideDatabase.h"
#include "db/TextMatch.h"

namespace {

const RowTable<PostRow>& posts()
{
    static const RowTable<PostRow> table{TableDef{QStringLiteral("Post"), QString(), 0, {}, {}, {}},
                                         {{TextColumn(QStringLiteral("ZIPCODE")), &PostRow::ZIPCODE},
                                          {TextColumn(QStringLiteral("SIDO")), &PostRow::SIDO},
                                          {TextColumn(QStringLiteral("GUGUN")), &PostRow::GUGUN},
                                          {TextColumn(QStringLiteral("DONG")), &PostRow::DONG},
                                          {TextColumn(QStringLiteral("BUNJI")), &PostRow::BUNJI}}};
    return table;
}

QString withoutDashes(QString text)
{
    return text.remove(QLatin1Char('-'));
}

}  // namespace

namespace PostRepo {

const TableDef& table()
{
    return posts().table();
}

bool isCodeSearch(const QString& text)
{
    return JetFunctions::isNumericText(withoutDashes(text));
}

std::vector<PostRow> search(const SideDatabase* db, const QString& text)
{
    QString sql;
    QVariantList values;
    if (text.isEmpty()) {
        sql = posts().selectSql(QStringLiteral("ORDER BY ZIPCODE"));
    } else if (isCodeSearch(text)) {
        sql = posts().selectSql(QStringLiteral("WHERE REPLACE(ZIPCODE, '-', '') = ? ORDER BY ZIPCODE"));
        values = {withoutDashes(text)};
    } else {
        sql = posts().selectSql(QStringLiteral("WHERE ") + textmatch::StartsWithLiteral(QStringLiteral("DONG"))
                                + QStringLiteral(" ORDER BY ZIPCODE"));
        values = {text};
    }
    if (!db)
        throw DBQueryError(AppError(DBError::kNoConnection, QStringLiteral("Object variable or With block variable not set")),
                           sql);
    Recordset rs;
    db->query(rs, sql, values);
    std::vector<PostRow> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext())
        rows.push_back(posts().read(rs));
    return rows;
}

qint64 checkedRowCount(const SideDatabase& db)
{
    const QString check = db.value(QStringLiteral("PRAGMA quick_check")).toString();
    if (check != QLatin1String("ok"))
        throw AppError(DBError::kFail, QStringLiteral("The zip-code file is damaged: ") + check);
    // An ordinary table: a view or a virtual table runs code the file chose at every search.
    const QString type =
        db.value(QStringLiteral("SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ? COLLATE NOCASE"),
                 {table().name})
            .toString();
    if (type != QLatin1String("table"))
        throw AppError(DBError::kNotFound, QStringLiteral("no such table: ") + table().name);
    // Of plain columns: a generated column computes its value at every read, by an expression the file
    // chose, which can take any time and memory.
    const qint64 generated =
        db.value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_xinfo(?) WHERE hidden <> 0"), {table().name}).toLongLong();
    if (generated != 0)
        throw AppError(DBError::kFail, QStringLiteral("The zip-code table has computed columns."));
    // Every column the search reads must be there.
    Recordset rs;
    db.query(rs, posts().selectSql(QStringLiteral("LIMIT 1")));
    return db.value(QStringLiteral("SELECT COUNT(*) FROM Post")).toLongLong();
}

void createTable(SideDatabase& db)
{
    db.execute(table().createSql());
}

void insert(SideDatabase& db, const PostRow& row)
{
    const BoundStatement statement = posts().insertStatement(row);
    db.execute(statement.sql, statement.values);
}

}  // namespace PostRepo
