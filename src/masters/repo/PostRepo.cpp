#include "masters/repo/PostRepo.h"

#include <QStringList>
#include <QtDebug>
#include <algorithm>

#include "db/DBErrors.h"
#include "db/JetFunctions.h"
#include "db/RowTable.h"
#include "db/SideDatabase.h"
#include "db/TextMatch.h"

namespace {

PostRepo::Bounds g_bounds;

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

/// Whole megabytes, rounded up, as a refusal names a size.
qint64 megabytes(qint64 bytes)
{
    return (bytes + (qint64(1) << 20) - 1) >> 20;
}

/// Notes in the program's log what refused a file, in the engine's words.
void logRefusal(const SideDatabase& db, const QString& details)
{
    qWarning().noquote() << QStringLiteral("zip-code file %1 refused: %2").arg(db.path(), details);
}

using PostRepo::Refusal;

/// The file's size as the engine reads it, from its page count alone.
void checkSize(const SideDatabase& db)
{
    const qint64 bytes =
        db.value(QStringLiteral("PRAGMA page_count")).toLongLong() * db.value(QStringLiteral("PRAGMA page_size")).toLongLong();
    if (bytes > g_bounds.mostFileBytes)
        throw Refusal(QStringLiteral("파일이 너무 큽니다. (%L1MB, 많아야 %L2MB)")
                          .arg(megabytes(bytes))
                          .arg(megabytes(g_bounds.mostFileBytes)));
}

/// Post's columns, when it is an ordinary table of plain columns, no more of them than the bounds, with
/// every column a search reads.
QStringList checkedColumns(const SideDatabase& db)
{
    const QString name = PostRepo::table().name;
    // An ordinary table: a view or a virtual table (a table without pages of its own) runs code the file
    // chose at every search. Read from the schema table itself: the engine's list of tables works out
    // the columns of every view first, which a file of many views makes take any time.
    Recordset kind;
    db.query(kind, QStringLiteral("SELECT type, rootpage FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {name});
    if (kind.eof() || kind.field(0).toString() != QLatin1String("table") || kind.field(1).toLongLong() <= 0)
        throw Refusal(QStringLiteral("우편번호 표(Post)가 없거나 일반 표가 아닙니다."));
    // Of plain columns: a generated column computes its value at every read, by an expression the file
    // chose, which can take any time and memory.
    Recordset columns;
    db.query(columns, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"), {name});
    if (columns.recordCount() > g_bounds.mostColumns)
        throw Refusal(QStringLiteral("우편번호 표(Post)의 열이 너무 많습니다. (%1개, 많아야 %2개)")
                          .arg(columns.recordCount())
                          .arg(g_bounds.mostColumns));
    QStringList names;
    for (; !columns.eof(); columns.moveNext()) {
        if (columns.field(1).toLongLong() != 0)
            throw Refusal(QStringLiteral("우편번호 표(Post)에 계산되는 열이 있습니다."));
        names.append(columns.field(0).toString());
    }
    for (const ColumnDef& needed : PostRepo::table().columns) {
        if (!names.contains(needed.name, Qt::CaseInsensitive))
            throw Refusal(QStringLiteral("우편번호 표(Post)에 %1 열이 없습니다.").arg(needed.name));
    }
    return names;
}

/// The number of rows and the size of every value, without reading any: octet_length() takes a value's
/// size from the row's header. Every column counts, since a search passes over the columns before the
/// ones it reads. The table itself is read, never an index, whose rows the file may have made differ.
void checkSizes(const SideDatabase& db, const QStringList& names)
{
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
                        + total.join(QStringLiteral(" + ")) + QStringLiteral(" FROM ") + PostRepo::table().name
                        + QStringLiteral(" NOT INDEXED"));
    const qint64 rows = sizes.field(0).toLongLong();
    if (rows == 0)
        throw Refusal(QStringLiteral("우편번호가 하나도 들어 있지 않습니다."));
    if (rows > g_bounds.mostRows)
        throw Refusal(QStringLiteral("우편번호가 너무 많습니다. (%L1개, 많아야 %L2개)").arg(rows).arg(g_bounds.mostRows));
    if (sizes.field(1).toLongLong() > g_bounds.longestField)
        throw Refusal(QStringLiteral("너무 긴 값이 들어 있습니다. (값 하나에 많아야 %1바이트)").arg(g_bounds.longestField));
    if (sizes.field(2).toDouble() > double(g_bounds.mostTextBytes))
        throw Refusal(QStringLiteral("값이 모두 합쳐 너무 큽니다. (많아야 %L1바이트)").arg(g_bounds.mostTextBytes));
}

}  // namespace

namespace PostRepo {

Refusal::Refusal(const QString& reason) : AppError(DBError::kFail, reason, Words::Own)
{
}

const Bounds& bounds()
{
    return g_bounds;
}

void setBounds(const Bounds& bounds)
{
    g_bounds = bounds;
}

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
    // NOT INDEXED: the file's own indexes are never used, since an index whose rows differ from the
    // table's (an expression index on the code made by another expression) would hide rows.
    QString tail = QStringLiteral("NOT INDEXED");
    QVariantList values;
    if (isCodeSearch(text) && !text.isEmpty()) {
        tail += QStringLiteral(" WHERE REPLACE(ZIPCODE, '-', '') = ?");
        values = {withoutDashes(text)};
    } else if (!text.isEmpty()) {
        tail += QStringLiteral(" WHERE ") + textmatch::StartsWithLiteral(QStringLiteral("DONG"));
        values = {text};
    }
    const QString sql = posts().selectSql(tail);
    if (!db)
        throw DBQueryError(AppError(DBError::kNoConnection, QStringLiteral("Object variable or With block variable not set")),
                           sql);
    // The rows are sorted here rather than by the engine, which would take in every row the file gives
    // before handing on the first: so a file that gives more than it can hold is refused as soon as it
    // has.
    std::vector<PostRow> rows;
    qint64 characters = 0;
    posts().forEachRow([&](const auto& reader) { return db->queryRows(sql, values, reader); },
                       [&](const PostRow& row) {
                           // UTF-16 units are never more than UTF-8 bytes: a checked file stays within.
                           characters +=
                               row.ZIPCODE.size() + row.SIDO.size() + row.GUGUN.size() + row.DONG.size() + row.BUNJI.size();
                           if (qint64(rows.size()) >= g_bounds.mostRows || characters > g_bounds.mostTextBytes)
                               throw Refusal(QStringLiteral("검색 결과가 우편번호 파일 하나에 들어갈 수 있는 양을 넘습니다."));
                           rows.push_back(row);
                       });
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PostRow& a, const PostRow& b) { return a.ZIPCODE.compare(b.ZIPCODE, Qt::CaseInsensitive) < 0; });
    return rows;
}

void checkFile(const SideDatabase& db)
{
    try {
        checkSize(db);
        checkSizes(db, checkedColumns(db));
        // Last, the whole file read once: sound pages and records.
        const QString check = db.value(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok")) {
            logRefusal(db, check);
            throw Refusal(QStringLiteral("파일이 손상되었습니다."));
        }
    } catch (const Refusal&) {
        throw;
    } catch (const AppError& failed) {
        logRefusal(db, failed.description());
        throw Refusal(QStringLiteral("파일이 손상되어 읽을 수 없습니다."));
    }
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
