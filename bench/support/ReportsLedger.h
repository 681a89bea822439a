#pragma once
// The database of a large centre after ten years, shared by the report benchmarks so that every report is
// measured on the same data: 20,000 goods in five classes, 300 sites, 202 firms, 1,500 site-partner pairs
// besides the depot's two, and `movements` movements dated from 2015-01-01 to 2024-12-31, with vouchers,
// a cash book and a cost register in proportion. At 10,000,000 movements:
//  - goods 2..20001, classes in turn "자 재", "소형장비", "중장비", "경차량", "측량기" (vehicles with a number),
//    nine in ten marked "표시"; names shared by groups of one to three goods;
//  - sites 3..302, firms 8..207, firm 3 "거래처 X" (no partner) and firm 7 "창고" (the depot's (2, 7));
//    1,500 random pairs, one in twenty with "거래처 X", and the depot pairs (2, 2) and (2, 7);
//  - movements: 40% stock-ins, 30% stock-outs, 20% voucher items, 5% purchases, 5% sales; each side is the
//    depot (2, 2) or (2, 7) for 15% of the moves, a random pair otherwise; fee basis "월당" 60%, "일당" 30%,
//    "미적용" 10%, the goods' own prices, a fee end date on one move in twelve;
//  - the goods and pairs of the moves drawn alike (LedgerShape::Even), or unevenly as in a real centre
//    (LedgerShape::Uneven, in reports-<size>-uneven.mdb): goods and pairs by Zipf's law, the one of rank r
//    in proportion to 1 / r, so that the busiest goods has a tenth of the moves (950,000 at 10,000,000),
//    the ten busiest three tenths, and the quietest about 50; the busiest pair an eighth of the moves
//    between pairs;
//  - 200,000 vouchers (bill_master) of ten items each on average, each item taking its voucher's places
//    and date;
//  - 1,000,000 cash-book rows (sales and the cost items the reports look up) and 1,000,000 cost records,
//    half of them marked "적용".
// Vouchers, cash book and cost records scale with the movements (a fiftieth, a tenth and a tenth).
//
// The file is written bare and fast: no journal, no sync, a large page cache; the secondary indexes of
// the bulk tables are dropped before and made again after from the schema registry, and every trigger the
// registry declares is dropped during the load, made again afterwards, and the tables they keep are
// filled from their sources. Random sequences are fixed, so every build makes the same rows.
//
// Making the files (once; about 15 minutes for both on a quiet machine):
//   BENCH_DIR=/work/bench10m BENCH_KEEP=1 build-bench/bench/reports/large_reports_bench 1000000 10000000
// makes /work/bench10m/reports-1000000.mdb and /work/bench10m/reports-10000000.mdb (about 0.4 and 4 GB)
// on its first run, and their uneven shapes beside them; later runs with the same BENCH_DIR and
// BENCH_KEEP=1 reuse them. Other benchmarks
// include this header and call openReportsLedger(size) after registering the tables of every subsystem.
// A kept file made by an earlier build is brought up to the current schema when opened (DBPatch), so a
// table or trigger a later build adds is made and filled then.
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bills/repo/BillsTables.h"
#include "calc/repo/FeeStateRepo.h"
#include "db/SchemaRegistry.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "movements/rows/MovementKind.h"
#include "movements/rows/StockLocation.h"
#include "support/RandomLedger.h"

namespace bench {

/// How the movements of the ledger spread over the goods and the site-partner pairs.
enum class LedgerShape {
    Even,    ///< every goods and every pair alike
    Uneven,  ///< a Zipf-like share per goods and per pair, as in a real centre: a few busy, many quiet
};

namespace reportsledger {

inline constexpr int kGoods = 20000;
inline constexpr qint64 kFirstGoods = 2;
inline constexpr int kSites = 300;
inline constexpr int kFirms = 200;
inline constexpr int kPairs = 1500;
inline constexpr qint64 kNoPartner = 3;  // "거래처 X"
inline constexpr qint64 kFirstFirm = 8;
inline const char* const kClasses[] = {"자 재", "소형장비", "중장비", "경차량", "측량기"};
inline const QDate kFirstDay(2015, 1, 1);
inline const QDate kLastDay(2024, 12, 31);

struct Entry {
    const char* category;
    const char* name;
};
// The cash book's categories and items: sales, every item the reports look up by name, and others.
inline const Entry kEntries[] = {{"매 출 액", "장비 사용료 매출"},
                                 {"매 출 액", "자재 사용료 매출"},
                                 {"매 출 액", "당사현장 장비 사용료"},
                                 {"매 출 액", "당사현장 자재 사용료"},
                                 {"제조원가", "현재직 급여(일용직포함)"},
                                 {"판매관리비", "종업원 급여,상여"},
                                 {"판매관리비", "종업원 퇴직급여 충당금"},
                                 {"제조원가", "장비 관리비"},
                                 {"제조원가", "장비 수리비(차량 건설기계)"},
                                 {"제조원가", "소모품비"},
                                 {"제조원가", "차량 유류비"},
                                 {"판매관리비", "건물 상각비"},
                                 {"판매관리비", "복리후생비"},
                                 {"판매관리비", "통신비"},
                                 {"제조원가", "운반비"}};
inline const char* const kCostKinds[] = {"장비 수리비(차량 건설기계)", "장비 관리비", "유류비", "소모품비", "운반비"};

/// A prepared statement that finalizes itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    explicit Statement(const char* sql) { sqlite3_prepare_v2(DBNativeHandle(), sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void text(int i, const QByteArray& t) { sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }
    void text(int i, const char* t) { sqlite3_bind_text(stmt, i, t, -1, SQLITE_STATIC); }
    void integer(int i, qint64 v) { sqlite3_bind_int64(stmt, i, v); }
    void real(int i, double v) { sqlite3_bind_double(stmt, i, v); }
    void null(int i) { sqlite3_bind_null(stmt, i); }
    bool step()
    {
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        if (!done)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(DBNativeHandle()));
        return done;
    }
};

/// The days of the ten years as texts, by day number from kFirstDay.
inline const std::vector<QByteArray>& dayTexts()
{
    static const std::vector<QByteArray> days = [] {
        std::vector<QByteArray> d;
        for (QDate day = kFirstDay; day <= kLastDay.addDays(400); day = day.addDays(1))
            d.push_back(day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
        return d;
    }();
    return days;
}
inline int dayCount()
{
    return int(kFirstDay.daysTo(kLastDay)) + 1;
}

/// The month price of a goods: 10,000 to 900,000 won in steps of 10,000; the day price is its thirtieth
/// rounded to tens, as the entry windows derive it.
inline double monthPrice(qint64 goods)
{
    return 10000.0 * double(1 + goods % 90);
}
inline double dayPrice(qint64 goods)
{
    return std::round(monthPrice(goods) / 30.0 / 10.0) * 10.0;
}

inline bool makeMasters(std::vector<StockLocation>& places)
{
    std::mt19937 random(11u);
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    {
        Statement site("INSERT INTO site (site_code, site_name, office_code) VALUES (?, ?, 1)");
        for (int s = 0; s < kSites; ++s) {
            site.integer(1, 3 + s);
            site.text(2, QStringLiteral("현장 %1").arg(s, 3, 10, QLatin1Char('0')).toUtf8());
            if (!site.step())
                return false;
        }
        Statement client("INSERT INTO client (client_code, client_name, office_code) VALUES (?, ?, 1)");
        client.integer(1, kNoPartner);
        client.text(2, "거래처 X");
        client.step();
        client.integer(1, 7);
        client.text(2, "창고");
        client.step();
        for (int c = 0; c < kFirms; ++c) {
            client.integer(1, kFirstFirm + c);
            client.text(2, QStringLiteral("업체 %1").arg(c, 3, 10, QLatin1Char('0')).toUtf8());
            if (!client.step())
                return false;
        }
    }
    places = {StockLocation(SiteCode(2), ClientCode(2)), StockLocation(SiteCode(2), ClientCode(7))};
    std::uniform_int_distribution<int> site(3, 2 + kSites);
    std::uniform_int_distribution<int> firm(0, kFirms - 1);
    std::uniform_int_distribution<int> partnerless(0, 19);
    while (int(places.size()) < kPairs + 2) {
        const qint64 client = partnerless(random) == 0 ? kNoPartner : kFirstFirm + firm(random);
        const StockLocation at(SiteCode(site(random)), ClientCode(client));
        if (std::find(places.begin(), places.end(), at) == places.end())
            places.push_back(at);
    }
    {
        // A new database holds the depot pair (2, 2) already, as a built-in row.
        Statement pair("INSERT OR IGNORE INTO client_site (client_code, site_code) VALUES (?, ?)");
        for (const StockLocation& at : places) {
            pair.integer(1, at.client());
            pair.integer(2, at.site());
            if (!pair.step())
                return false;
        }
    }
    Statement goods(
        "INSERT INTO product (prod_code, office_code, prod_classname, prod_name, prod_stand, prod_prodcode, prod_buy_date,"
        " prod_price_in, prod_car_repay_remainder, prod_check_one, prod_check_car, prod_car_number, prod_check_print,"
        " prod_price_day, prod_price_month) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::vector<QByteArray>& days = dayTexts();
    for (int p = 0; p < kGoods; ++p) {
        const qint64 code = kFirstGoods + p;
        const int group = p - p % (1 + p % 3);
        const char* className = kClasses[p % 5];
        const bool vehicle = p % 5 == 3;
        const double price = 100000.0 * double(1 + (p * 37) % 500);
        goods.integer(1, code);
        goods.text(2, className);
        goods.text(3, QStringLiteral("물품 %1").arg(group / 4).toUtf8());
        goods.text(4, QStringLiteral("규격 %1").arg(group % 4).toUtf8());
        goods.text(5, QStringLiteral("P%1").arg(code, 8, 10, QLatin1Char('0')).toUtf8());
        goods.text(6, days[size_t((p * 7) % dayCount())]);  // bought over the ten years
        goods.real(7, price);
        goods.real(8, p % 4 == 0 ? price / 10 : 0);
        goods.text(9, p % 5 == 2 ? "고유장비" : "");
        goods.text(10, vehicle ? "차량" : "");
        goods.text(11, vehicle ? QStringLiteral("%1가%2").arg(10 + p % 90).arg(p % 10000, 4, 10, QLatin1Char('0')).toUtf8()
                               : QByteArray());
        goods.text(12, p % 10 == 9 ? "" : "표시");
        goods.real(13, dayPrice(code));
        goods.real(14, monthPrice(code));
        if (!goods.step())
            return false;
    }
    return exec("COMMIT");
}

/// A draw of 0 .. count - 1 for the ledger's shape: every value alike (Even), or the value of rank r
/// (from 0) drawn in proportion to 1 / (r + offset) (Uneven; an offset of 1 is Zipf's law), the ranks
/// spread over the values by a fixed step prime to the count, so that the busy values lie apart.
class ShapedDraw {
public:
    ShapedDraw(LedgerShape shape, int count, double offset, int step) : m_count(count), m_step(step), m_even(0, count - 1)
    {
        if (shape == LedgerShape::Uneven) {
            std::vector<double> weights(static_cast<size_t>(count));
            for (int rank = 0; rank < count; ++rank)
                weights[size_t(rank)] = 1.0 / (rank + offset);
            m_ranks = std::discrete_distribution<int>(weights.begin(), weights.end());
            m_uneven = true;
        }
    }
    int operator()(std::mt19937& random)
    {
        if (!m_uneven)
            return m_even(random);
        return int(qint64(m_ranks(random)) * m_step % m_count);
    }

private:
    int m_count;
    int m_step;
    bool m_uneven = false;
    std::uniform_int_distribution<int> m_even;
    std::discrete_distribution<int> m_ranks;
};

inline bool makeMovements(const std::vector<StockLocation>& places, int count, LedgerShape shape)
{
    std::mt19937 random(20240301u);
    // Uneven: goods and pairs by Zipf's law, the busiest goods with a tenth of the moves.
    ShapedDraw goods(shape, kGoods, 1.0, 7919);
    const int pairCount = int(places.size()) - 2;
    ShapedDraw pairDraw(shape, pairCount, 1.0, 1);
    const auto pairs = [&](std::mt19937& r) { return 2 + pairDraw(r); };
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> days(0, dayCount() - 1);
    std::uniform_int_distribution<int> feeDays(30, 400);
    const int voucherCount = std::max(1, count / 50);
    std::uniform_int_distribution<int> vouchers(0, voucherCount - 1);
    const std::vector<QByteArray>& dayText = dayTexts();
    // One place: the depot for 15% of the draws ((2, 2) four times in five), a random pair otherwise.
    const auto place = [&] {
        const int roll = percent(random);
        if (roll < 15)
            return roll < 12 ? places[0] : places[1];
        return places[size_t(pairs(random))];
    };

    // The vouchers: a date and the two places each; their items take them.
    struct Voucher {
        StockLocation from = StockLocation::none();
        StockLocation to = StockLocation::none();
        int day = 0;
    };
    std::vector<Voucher> voucherList(static_cast<size_t>(voucherCount));
    {
        Statement bill(
            "INSERT INTO bill_master (billm_code, office_code, billm_out_site_code, billm_out_client_code, billm_out_date,"
            " billm_serial, billm_in_site_code, billm_in_client_code, billm_in_date, billm_check, billm_insemp, billm_insdate,"
            " billm_editemp, billm_editdate) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, '(전체)', 2, '2024-03-01 09:00:00', 2,"
            " '2024-03-01 09:00:00')");
        for (int v = 0; v < voucherCount; ++v) {
            Voucher& voucher = voucherList[size_t(v)];
            voucher.from = place();
            do
                voucher.to = place();
            while (voucher.to == voucher.from);
            voucher.day = days(random);
            bill.integer(1, 2 + v);
            bill.integer(2, voucher.from.site());
            bill.integer(3, voucher.from.client());
            bill.text(4, dayText[size_t(voucher.day)]);
            bill.text(5, QStringLiteral("%1").arg(v + 1, 8, 10, QLatin1Char('0')).toUtf8());
            bill.integer(6, voucher.to.site());
            bill.integer(7, voucher.to.client());
            bill.text(8, dayText[size_t(voucher.day)]);
            if (!bill.step())
                return false;
        }
    }

    Statement move(
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_insemp, pmove_insdate, pmove_editemp,"
        " pmove_editdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 2, '2024-03-01 09:00:00', 2,"
        " '2024-03-01 09:00:00')");
    for (int i = 0; i < count; ++i) {
        const QString& kind = kindOfRoll(percent(random));
        const bool voucher = kind == MovementKind::kVoucher;
        const bool arrives = arrivesSomewhere(kind);
        const bool leaves = leavesSomewhere(kind);
        qint64 bill = 1;
        StockLocation from = StockLocation::none();
        StockLocation to = StockLocation::none();
        int day = 0;
        if (voucher) {
            const int v = vouchers(random);
            const Voucher& header = voucherList[size_t(v)];
            bill = 2 + v;
            from = header.from;
            to = header.to;
            day = header.day;
        } else {
            if (leaves)
                from = place();
            if (arrives)
                to = place();
            day = days(random);
        }
        const qint64 prod = kFirstGoods + goods(random);
        const int basis = percent(random);
        const bool withEnd = percent(random) < 8;
        const QByteArray kindText = kind.toUtf8();
        move.text(1, kindText);
        move.integer(2, bill);
        move.integer(3, from.site());
        move.integer(4, from.client());
        move.integer(5, to.site());
        move.integer(6, to.client());
        move.integer(7, prod);
        move.real(8, leaves ? 1 + i % 3 : 0);
        move.real(9, arrives ? 1 + i % 4 : 0);
        move.real(10, arrives ? i % 2 : 0);
        move.real(11, dayPrice(prod));
        move.real(12, monthPrice(prod));
        move.text(13, basis < 60 ? "월당" : basis < 90 ? "일당" : "미적용");
        move.text(14, dayText[size_t(day)]);
        move.text(15, dayText[size_t(day)]);
        if (withEnd)
            move.text(16, dayText[size_t(day + feeDays(random))]);
        else
            move.text(16, "");
        if (!move.step())
            return false;
    }
    return true;
}

inline bool makeBooks(int rows)
{
    std::mt19937 random(20240601u);
    std::uniform_int_distribution<int> days(0, dayCount() - 1);
    std::uniform_int_distribution<int> entries(0, int(std::size(kEntries)) - 1);
    std::uniform_int_distribution<int> kinds(0, int(std::size(kCostKinds)) - 1);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> prices(1, 500);
    const std::vector<QByteArray>& dayText = dayTexts();
    Statement account(
        "INSERT INTO account (account_date, account_check, account_name, account_price, account_bigo, account_insemp,"
        " account_insdate, account_editemp, account_editdate) VALUES (?, ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2,"
        " '2024-03-01 09:00:00')");
    Statement cost(
        "INSERT INTO product_info (office_code, client_code, site_code, prod_code, pinfo_check, pinfo_empname, pinfo_date,"
        " pinfo_price, pinfo_repay_check, pinfo_bigo, pinfo_insemp, pinfo_insdate, pinfo_editemp, pinfo_editdate)"
        " VALUES (1, 1, 1, ?, ?, '', ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')");
    for (int i = 0; i < rows; ++i) {
        const Entry& e = kEntries[entries(random)];
        account.text(1, dayText[size_t(days(random))]);
        account.text(2, e.category);
        account.text(3, e.name);
        account.real(4, prices(random) * 1000.0);
        if (!account.step())
            return false;
        cost.integer(1, kFirstGoods + goods(random));
        cost.text(2, kCostKinds[kinds(random)]);
        cost.text(3, dayText[size_t(days(random))]);
        cost.real(4, prices(random) * 1000.0);
        cost.text(5, i % 2 ? "적용" : "미적용");
        if (!cost.step())
            return false;
    }
    return true;
}

/// Fills the open, new database. The bulk tables' secondary indexes and every registered trigger are
/// dropped for the load and made again after it; the tables the triggers keep are filled from their
/// sources last.
inline bool fill(int movements, LedgerShape shape)
{
    const char* bulk[] = {"product_move", "bill_master", "account", "product_info"};
    const std::string journal = pragmaValue("journal_mode");
    const std::string synchronous = pragmaValue("synchronous");
    const std::string cache = pragmaValue("cache_size");
    if (!exec("PRAGMA journal_mode = OFF") || !exec("PRAGMA synchronous = OFF") || !exec("PRAGMA cache_size = -1000000")
        || !exec("PRAGMA threads = 4"))
        return false;
    std::vector<StockLocation> places;
    if (!makeMasters(places))
        return false;
    for (const TableDef& table : SchemaRegistry::tables()) {
        for (const TriggerDef& trigger : table.triggers)
            if (!exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger.name))
                return false;
    }
    for (const char* name : bulk) {
        const TableDef* table = SchemaRegistry::find(QString::fromLatin1(name));
        for (const IndexDef& index : table->indexes)
            if (!exec(QStringLiteral("DROP INDEX IF EXISTS ") + index.name))
                return false;
    }
    if (!exec("BEGIN IMMEDIATE") || !makeMovements(places, movements, shape) || !makeBooks(movements / 10))
        return false;
    for (const char* name : bulk) {
        const TableDef* table = SchemaRegistry::find(QString::fromLatin1(name));
        for (const IndexDef& index : table->indexes)
            if (!exec(table->createIndexSql(index)))
                return false;
    }
    if (!exec("COMMIT"))
        return false;
    // Triggers and the tables they keep, as the schema upgrade makes them.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    for (const TableDef& table : SchemaRegistry::tables()) {
        for (const TriggerDef& trigger : table.triggers)
            if (!exec(trigger.sql))
                return false;
        for (const QString& sql : table.refillSql())
            if (!exec(sql))
                return false;
    }
    return exec("COMMIT") && exec("ANALYZE") && exec("PRAGMA journal_mode = " + journal)
           && exec("PRAGMA synchronous = " + synchronous) && exec("PRAGMA cache_size = " + cache) && exec("PRAGMA threads = 0");
}

}  // namespace reportsledger

/// The folder the files are made in: BENCH_DIR, or a temporary folder that lives as long as the process.
inline QString reportsLedgerFolder()
{
    const QString folder = qEnvironmentVariable("BENCH_DIR");
    if (!folder.isEmpty())
        return folder;
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/reports-ledger-XXXXXX"));
    return dir.path();
}

/// Whether the files stay for later runs (BENCH_KEEP=1 with BENCH_DIR set).
inline bool keepReportsLedger()
{
    return !qEnvironmentVariableIsEmpty("BENCH_DIR") && qEnvironmentVariable("BENCH_KEEP") == QLatin1String("1");
}

/// The file of the ledger of `movements` movements: reports-<movements>.mdb, reports-<movements>-uneven.mdb.
inline QString reportsLedgerPath(int movements, LedgerShape shape = LedgerShape::Even)
{
    return reportsLedgerFolder()
           + QStringLiteral("/reports-%1%2.mdb").arg(movements).arg(shape == LedgerShape::Uneven ? "-uneven" : "");
}

/// The shape's name as the benchmarks print it and take it (BENCH_SHAPE).
inline const char* shapeName(LedgerShape shape)
{
    return shape == LedgerShape::Uneven ? "uneven" : "even";
}

/// The shapes named by BENCH_SHAPE ("even", "uneven" or both, separated by commas), `fallback` when it is
/// empty; nothing, with a line on stderr, when it names another.
inline std::vector<LedgerShape> shapesFromEnvironment(std::vector<LedgerShape> fallback)
{
    const QStringList names = qEnvironmentVariable("BENCH_SHAPE").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return fallback;
    std::vector<LedgerShape> shapes;
    for (const QString& name : names) {
        if (name.trimmed() == QLatin1String("even"))
            shapes.push_back(LedgerShape::Even);
        else if (name.trimmed() == QLatin1String("uneven"))
            shapes.push_back(LedgerShape::Uneven);
        else {
            std::fprintf(stderr, "BENCH_SHAPE: %s is neither even nor uneven\n", qUtf8Printable(name));
            return {};
        }
    }
    return shapes;
}

/// Registers the tables of every subsystem, as the program does before it makes or opens a database.
inline void registerEveryTable()
{
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    RegisterCalcTables();
}

/// Connects to the database of `movements` movements, making it first when it is not kept from an earlier
/// run (a file that is not kept is made anew every time). A kept file is brought up to the current schema.
/// The tables of every subsystem must be registered (registerEveryTable). False, with a line on stderr, when that fails.
inline bool openReportsLedger(int movements, bool* reused = nullptr, LedgerShape shape = LedgerShape::Even)
{
    const QString path = reportsLedgerPath(movements, shape);
    const bool reuse = keepReportsLedger() && QFileInfo::exists(path);
    if (reused)
        *reused = reuse;
    if (!reuse) {
        QFile::remove(path);
        CreateNewDatabase(path, QString());
    }
    if (!DBConnect(path, QString()) || !(reuse ? DBPatch() : reportsledger::fill(movements, shape))) {
        std::fprintf(stderr, "could not make or open %s\n", qUtf8Printable(path));
        return false;
    }
    return true;
}

}  // namespace bench
