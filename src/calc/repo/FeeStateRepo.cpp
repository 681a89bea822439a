#include "calc/repo/FeeStateRepo.h"

#include <algorithm>
#include <iterator>

#include "core/AppError.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/SchemaRegistry.h"
#include "db/SchemaSync.h"
#include "db/modMDB_Func.h"
#include "movements/repo/GoodsChangeRepo.h"

namespace {

const QString kTable = QStringLiteral("product_fee_state");

/// Drops the states of a goods code dated after a movement's date (an empty or missing date comes before
/// every date), over the row of a trigger ("NEW." or "OLD.").
QString dropAfterMove(const QString& row)
{
    return QStringLiteral(" DELETE FROM product_fee_state WHERE prod_code = ") + row
           + QStringLiteral("prod_code AND fstate_date > IFNULL(") + row + QStringLiteral("pmove_date_in, '');");
}

/// Drops every state of a goods code, over the row of a trigger.
QString dropGoods(const QString& row)
{
    return QStringLiteral(" DELETE FROM product_fee_state WHERE prod_code = ") + row + QStringLiteral("prod_code;");
}

/// The columns of a movement whose change can change a span: all that the fee runs read, the key
/// included (it orders the moves of one day).
const QStringList kFeeColumns{
    QStringLiteral("pmove_code"),        QStringLiteral("prod_code"),        QStringLiteral("pmove_check"),
    QStringLiteral("pmove_out_site"),    QStringLiteral("pmove_out_client"), QStringLiteral("pmove_in_site"),
    QStringLiteral("pmove_in_client"),   QStringLiteral("pmove_out_count"),  QStringLiteral("pmove_out_quality"),
    QStringLiteral("pmove_in_count"),    QStringLiteral("pmove_in_quality"), QStringLiteral("pmove_price_md"),
    QStringLiteral("pmove_price_month"), QStringLiteral("pmove_price_day"),  QStringLiteral("pmove_date_in"),
    QStringLiteral("pmove_date_end")};

std::vector<TriggerDef> triggers()
{
    const QString neu = QStringLiteral("NEW.");
    const QString old = QStringLiteral("OLD.");
    return {
        {QStringLiteral("product_move_fee_state_insert"),
         QStringLiteral("CREATE TRIGGER product_move_fee_state_insert AFTER INSERT ON product_move BEGIN") + dropAfterMove(neu)
             + QStringLiteral(" END")},
        {QStringLiteral("product_move_fee_state_delete"),
         QStringLiteral("CREATE TRIGGER product_move_fee_state_delete AFTER DELETE ON product_move BEGIN") + dropAfterMove(old)
             + QStringLiteral(" END")},
        {QStringLiteral("product_move_fee_state_update"),
         QStringLiteral("CREATE TRIGGER product_move_fee_state_update AFTER UPDATE OF ") + kFeeColumns.join(QStringLiteral(", "))
             + QStringLiteral(" ON product_move BEGIN") + dropAfterMove(old) + dropAfterMove(neu) + QStringLiteral(" END")},
        // The fee runs take only the movements of goods that are in the register.
        {QStringLiteral("product_fee_state_goods_insert"),
         QStringLiteral("CREATE TRIGGER product_fee_state_goods_insert AFTER INSERT ON product BEGIN") + dropGoods(neu)
             + QStringLiteral(" END")},
        {QStringLiteral("product_fee_state_goods_delete"),
         QStringLiteral("CREATE TRIGGER product_fee_state_goods_delete AFTER DELETE ON product BEGIN") + dropGoods(old)
             + QStringLiteral(" END")},
        {QStringLiteral("product_fee_state_goods_update"),
         QStringLiteral("CREATE TRIGGER product_fee_state_goods_update AFTER UPDATE OF prod_code ON product BEGIN")
             + dropGoods(old) + dropGoods(neu) + QStringLiteral(" END")},
    };
}

ColumnDef notNull(ColumnDef column)
{
    column.notNull = true;
    column.defaultSql.clear();
    return column;
}

/// The dates besides the one a run keeps whose states stay.
constexpr int kOtherDatesKept = 2;
/// States written by one run of the insert.
constexpr size_t kRowsPerWrite = 500;

/// True when the open database has the table with every column the states are read and written by.
bool whole()
{
    const std::vector<ColumnDef>& columns = FeeStateRepo::table().columns;
    QVariantList values{kTable};
    for (const ColumnDef& column : columns)
        values.append(column.name);
    return DBGetValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name IN (")
                          + DBPlaceholders(qsizetype(columns.size())) + QLatin1Char(')'),
                      values)
               .toLongLong()
           == qint64(columns.size());
}

/// Makes what the open database lacks of the table (its columns, index and triggers) in the transaction under
/// way. Looked at under the write lock: another PC may have made it meanwhile.
void closeOurGap()
{
    const SchemaGap gap = FindSchemaGap();
    // The registry holds a copy of the table's declaration: known by its name.
    SchemaGap ours;
    std::copy_if(gap.tables.begin(), gap.tables.end(), std::back_inserter(ours.tables),
                 [](const TableDef* table) { return table->name == kTable; });
    const auto isOurs = [](const auto& part) { return part.first->name == kTable; };
    std::copy_if(gap.columns.begin(), gap.columns.end(), std::back_inserter(ours.columns), isOurs);
    std::copy_if(gap.indexes.begin(), gap.indexes.end(), std::back_inserter(ours.indexes), isOurs);
    std::copy_if(gap.triggers.begin(), gap.triggers.end(), std::back_inserter(ours.triggers), isOurs);
    CloseSchemaGap(ours);
}

/// Makes again what the open database lacks of the table, in a write transaction of its own: not inside a
/// caller's transaction, nor on a read-only connection (the next start makes it then), nor when another PC's
/// save holds the file.
void makeAgain()
{
    if (g_bDBReadOnly || DBInTransaction())
        return;
    try {
        DBTransaction transaction;
        closeOurGap();
        transaction.commit();
    } catch (const AppError&) {
        // Made at the next report or start.
    }
}

/// A save of movements or goods whose file lost the table (another tool dropped it) makes it again first:
/// their triggers write it, and the save would be refused without it.
void mendInSave()
{
    try {
        closeOurGap();
    } catch (const AppError&) {
        // The save goes on, and says what the engine refuses.
    }
}
[[maybe_unused]] const bool s_mendsSaves = (DBTransaction::addSchemaMend(mendInSave), true);

const QString kInsert = QStringLiteral(
    "INSERT OR REPLACE INTO product_fee_state (prod_code, fstate_date, fstate_spans, fstate_digest) VALUES (?, ?, ?, ?)");

}  // namespace

namespace FeeStateRepo {

const TableDef& table()
{
    static const TableDef state = [] {
        ColumnDef spans;
        spans.name = QStringLiteral("fstate_spans");
        spans.type = ColumnType::Blob;
        // The state's tag (calc/rules/FeeStateDigest.h); none in the states of the builds before it.
        ColumnDef digest;
        digest.name = QStringLiteral("fstate_digest");
        digest.type = ColumnType::Blob;
        TableDef t{kTable,
                   QString(),
                   0,
                   // The date compares byte by byte, as the ledger's dates are ordered for the spans.
                   {notNull(IntegerColumn(QStringLiteral("prod_code"))), notNull(CaseTextColumn(QStringLiteral("fstate_date"))),
                    spans, digest},
                   {IndexDef{QStringLiteral("product_fee_state_key"),
                             {QStringLiteral("prod_code"), QStringLiteral("fstate_date")},
                             true,
                             QString()}},
                   {}};
        t.triggers = triggers();
        // A state is read by goods beside the goods' moves: its writes stamp its goods as theirs do, so that
        // a report's part kept by goods reads a goods again whose state another PC kept meanwhile.
        for (TriggerDef& stamping :
             GoodsChangeRepo::stampingTriggers(kTable, QStringLiteral("prod_code, fstate_date"),
                                               QStringLiteral("prod_code = NEW.prod_code AND fstate_date = NEW.fstate_date")))
            t.triggers.push_back(std::move(stamping));
        return t;
    }();
    return state;
}

bool available()
{
    if (whole())
        return true;
    // The start brings a file up to date: what a writable file lacks now, another tool dropped since (a
    // database browser). It is made again once the reads of the caller's run are over, as the start makes
    // it; the states, kept only to go faster, are counted anew. Until then the runs read the whole ledger.
    DBAfterReads(makeAgain);
    return false;
}

std::vector<Goods> goods(const QStringList& classNames)
{
    QString sql = QStringLiteral("SELECT prod_code, prod_classname FROM product WHERE prod_code > 1");
    QVariantList values;
    if (!classNames.isEmpty()) {
        sql += QStringLiteral(" AND prod_classname COLLATE BINARY IN (") + DBPlaceholders(classNames.size()) + QLatin1Char(')');
        for (const QString& name : classNames)
            values.append(name);
    }
    sql += QStringLiteral(" ORDER BY prod_code");
    std::vector<Goods> list;
    DBQueryRows(sql, values, [&list](const QueryRow& row) {
        list.push_back({row.fieldInteger(0), row.fieldText(1), row.fieldIsNull(1)});
    });
    return list;
}

qint64 goodsCount()
{
    return DBGetValue(QStringLiteral("SELECT COUNT(*) FROM product WHERE prod_code > 1")).toLongLong();
}

QHash<qint64, QString> latestDates(const QString& date)
{
    QHash<qint64, QString> latest;
    DBQueryRows(
        QStringLiteral("SELECT prod_code, MAX(fstate_date) FROM product_fee_state WHERE fstate_date <= ? GROUP BY prod_code"),
        {date}, [&latest](const QueryRow& row) { latest.insert(row.fieldInteger(0), row.fieldText(1)); });
    return latest;
}

void states(
    DBReadConnection* connection, qint64 firstCode, qint64 lastCode, const QStringList& dates, qint64 largest,
    const std::function<void(qint64 code, const QString& date, qint64 size, QByteArrayView bytes, QByteArrayView digest)>& each)
{
    // The engine gives a blob's type and size from the row's header, without reading the blob.
    QString sql =
        QStringLiteral("SELECT prod_code, fstate_date, CASE WHEN typeof(fstate_spans) = 'blob' THEN length(fstate_spans)"
                       " ELSE 0 END AS size, CASE WHEN typeof(fstate_spans) = 'blob' AND length(fstate_spans) <= ?"
                       " THEN fstate_spans END, CASE WHEN typeof(fstate_digest) = 'blob' AND length(fstate_digest) <= 64"
                       " THEN fstate_digest END FROM product_fee_state WHERE prod_code >= ? AND prod_code <= ?");
    QVariantList values{largest, firstCode, lastCode};
    if (!dates.isEmpty()) {
        sql += QStringLiteral(" AND fstate_date IN (") + DBPlaceholders(dates.size()) + QLatin1Char(')');
        for (const QString& d : dates)
            values.append(d);
    }
    sql += QStringLiteral(" ORDER BY prod_code, fstate_date");
    const auto row = [&each](const QueryRow& r) {
        each(r.fieldInteger(0), r.fieldText(1), r.fieldInteger(2), r.fieldBlob(3), r.fieldBlob(4));
    };
    DBQueryRowsOn(connection, sql, values, row);
}

QByteArray stateBytes(DBReadConnection* connection, qint64 code, const QString& date)
{
    const QString sql = QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ? AND fstate_date = ?"
                                       " AND typeof(fstate_spans) = 'blob'");
    QByteArray bytes;
    const auto row = [&bytes](const QueryRow& r) { bytes = r.fieldBlob(0).toByteArray(); };
    DBQueryRowsOn(connection, sql, {code, date}, row);
    return bytes;
}

bool store(const QString& date, const StateSource& states, const DBCommitMark& mark, std::optional<DBCommitMark>* markAfter)
{
    if (markAfter)
        markAfter->reset();
    if (g_bDBReadOnly || DBInTransaction())
        return false;
    try {
        DBTransaction transaction;
        // Read in the write transaction: no other connection can commit between this and the commit.
        if (DBCommitMarkNow() != mark)
            return false;
        std::vector<QVariantList> rows;
        const auto write = [&rows] {
            DBExecuteEach(kInsert, rows);
            rows.clear();
        };
        qint64 written = 0;
        const bool whole = states([&](qint64 code, QByteArrayView bytes, QByteArrayView digest) {
            rows.push_back({code, date, bytes.toByteArray(), digest.toByteArray()});
            ++written;
            if (rows.size() == kRowsPerWrite)
                write();
        });
        if (!whole || written == 0)
            return false;
        write();
        // The states of at most three dates stay: this one and the two latest of the others (the current
        // year and the one before, as a rule); a report of an older year makes its states again.
        DBExecute(QStringLiteral("DELETE FROM product_fee_state WHERE fstate_date <> ? AND fstate_date NOT IN"
                                 " (SELECT DISTINCT fstate_date FROM product_fee_state WHERE fstate_date <> ?"
                                 " ORDER BY fstate_date DESC LIMIT ?)"),
                  {date, date, kOtherDatesKept}, DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
    } catch (...) {
        // Kept only to go faster: a state not kept (a failed write, memory running out) is made again
        // next time.
        return false;
    }
    if (markAfter) {
        try {
            // The program's own commit leaves the others' count as it was; another connection's since
            // `mark` moves it.
            const DBCommitMark after = DBCommitMarkNow();
            if (after.othersCommits == mark.othersCommits && after.opening == mark.opening)
                *markAfter = after;
        } catch (...) {
            // Not known: the next run reads the ledger.
        }
    }
    return true;
}

void replace(const std::vector<KeptState>& states)
{
    std::vector<QVariantList> rows;
    rows.reserve(states.size());
    for (const KeptState& state : states)
        rows.push_back({state.code, state.date, state.bytes, state.digest});
    if (!rows.empty())
        DBExecuteEach(kInsert, rows);
}

void removeGoods(qint64 code)
{
    DBExecute(QStringLiteral("DELETE FROM product_fee_state WHERE prod_code = ?"), {code},
              DBExecOption::Raise | DBExecOption::NoMessage);
}

}  // namespace FeeStateRepo

void RegisterCalcTables()
{
    SchemaRegistry::add(FeeStateRepo::table());
}
