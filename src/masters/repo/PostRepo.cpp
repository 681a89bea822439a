#include "masters/repo/PostRepo.h"

#include <QStringList>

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

void checkFile(const SideDatabase& db)
{
    const auto refuse = [](const QString& reason) { throw AppError(DBError::kFail, reason); };
    // An ordinary table: a view or a virtual table runs code the file chose at every search.
    const QString type =
        db.value(QStringLiteral("SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ? COLLATE NOCASE"),
                 {table().name})
            .toString();
    if (type != QLatin1String("table"))
        refuse(QStringLiteral("우편번호 표(Post)가 없거나 일반 표가 아닙니다."));
    // Of plain columns: a generated column computes its value at every read, by an expression the file
    // chose, which can take any time and memory.
    Recordset columns;
    db.query(columns, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"), {table().name});
    QStringList names;
    for (; !columns.eof(); columns.moveNext()) {
        if (columns.field(1).toLongLong() != 0)
            refuse(QStringLiteral("우편번호 표(Post)에 계산되는 열이 있습니다."));
        names.append(columns.field(0).toString());
    }
    // Every column the search reads must be there (nothing is read yet).
    Recordset none;
    db.query(none, posts().selectSql(QStringLiteral("LIMIT 0")));
    // The size of every value, without reading any: octet_length() takes a value's size from the row's
    // header. Every column counts, since a search passes over the columns before the ones it reads.
    QStringList longest;
    QStringList total;
    for (const QString& name : names) {
        const QString size = QStringLiteral("octet_length(\"") + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                             + QStringLiteral("\")");
        longest.append(QStringLiteral("MAX(") + size + QLatin1Char(')'));
        total.append(QStringLiteral("TOTAL(") + size + QLatin1Char(')'));
    }
    Recordset sizes;
    db.query(sizes, QStringLiteral("SELECT COUNT(*), MAX(0, ") + longest.join(QStringLiteral(", ")) + QStringLiteral("), ")
                        + total.join(QStringLiteral(" + ")) + QStringLiteral(" FROM ") + table().name);
    const qint64 rows = sizes.field(0).toLongLong();
    if (rows == 0)
        refuse(QStringLiteral("우편번호가 하나도 들어 있지 않습니다."));
    if (rows > kMostRows)
        refuse(QStringLiteral("우편번호가 너무 많습니다. (%L1개, 많아야 %L2개)").arg(rows).arg(kMostRows));
    if (sizes.field(1).toLongLong() > kLongestField)
        refuse(QStringLiteral("너무 긴 값이 들어 있습니다. (값 하나에 많아야 %1바이트)").arg(kLongestField));
    if (sizes.field(2).toDouble() > double(kMostTextBytes))
        refuse(QStringLiteral("값이 모두 합쳐 너무 큽니다. (많아야 %L1바이트)").arg(kMostTextBytes));
    // Last, the whole file read once: sound pages and records.
    const QString check = db.value(QStringLiteral("PRAGMA quick_check")).toString();
    if (check != QLatin1String("ok"))
        refuse(QStringLiteral("파일이 손상되었습니다. (") + check + QLatin1Char(')'));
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
