// The reports whose figures come from several reads of the ledger (on the program's connection and on
// read connections of other threads) show the figures of one committed state of it while another PC
// saves between any two of those reads: those of the ledger before the save or after it, never of half
// of each; a ledger saved again and again still gives one state's figures in a few runs. Their fee runs
// keep what they counted only after their last read, so that a disk refusing every write fails no report
// that only reads; they show how far their read of the ledger has come; and a thread of the fee runs
// that fails, memory running out, fails the report with a message while the program goes on.
#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

#include "ReportsFixture.h"
#include "calc/repo/SettlementRepo.h"
#include "db/DBReadRun.h"
#include "calc/rules/FrmCalculation_1.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SharedFeeSpans.h"
#include "db/DBTransaction.h"
#include "db/QueryRow.h"
#include "db/ReadTables.h"
#include "db/SchemaRegistry.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/rules/StockMatrix.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/repo/InOutSummaryRepo.h"
#include "reports/repo/VehicleRepo.h"
#include "reports/rules/CompanyFeeStatement.h"
#include "reports/rules/CostSalesReport.h"
#include "reports/rules/FeeComparison.h"
#include "reports/rules/InOutSummary.h"
#include "reports/rules/ProfitLossAnalysis.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/SettlementSummary.h"
#include "reports/rules/UsageFeeCollection.h"
#include "reports/rules/VehicleStatus.h"
#include "reports/rules/WorkPerformance.h"
#include "grid/SpreadGrid.h"
#include "reports/windows/FrmReport_8.h"
#include "support/AllocationFault.h"
#include "support/ScriptedMessageService.h"
#include "support/SlowReadLocks.h"
#include "support/WriteFaultVfs.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

const QString kTitle = QStringLiteral("보고서");
constexpr int kYear = 2024;
constexpr int kMonth = 6;

/// Every figure of a report as one text.
using Figures = std::function<QString()>;

QString number(double v)
{
    return QString::number(v, 'g', 17);
}

QString rowsOf(const ReportTable& table)
{
    QStringList lines;
    for (const ReportRow& row : table.rows)
        lines << row.cells.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

QString usageFeeCollection()
{
    NoReportProgress progress;
    FeeStatementRepo source;
    const UsageFeeCollection::Statement s =
        UsageFeeCollection::run({QStringLiteral("모두보기"), kYear, kMonth}, source, &MakeUsageFeeStatement, progress, kTitle);
    return s.classes.join(QLatin1Char('|')) + QLatin1Char('\n') + rowsOf(UsageFeeCollection::tableOf(s));
}

QString companyFeeStatement()
{
    NoReportProgress progress;
    FeeStatementRepo source;
    return rowsOf(CompanyFeeStatement::run(kYear, kMonth, source, &MakeUsageFeeStatement, progress, kTitle).table);
}

QString feeComparisonWith(ReportProgress& progress)
{
    const FeeComparison::Result r =
        FeeComparison::run(kYear, kMonth, QStringLiteral("모두보기"), QString(), &MakeEquipmentFees, progress, kTitle);
    QStringList lines{r.kinds.join(QLatin1Char('|'))};
    for (const FeeComparison::Line& l : r.lines) {
        QStringList cells{QString::number(l.code), l.name, number(l.fee), number(l.depreciation)};
        for (const std::optional<double>& cost : l.costs)
            cells << (cost ? number(*cost) : QStringLiteral("-"));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString feeComparison()
{
    NoReportProgress progress;
    return feeComparisonWith(progress);
}

QString profitLossWith(ReportProgress& progress)
{
    QStringList cells;
    for (const auto& row : ProfitLossAnalysis::run(kYear, kMonth, &MakeEquipmentFees, &MakeDepreciation, progress, kTitle))
        for (double v : row)
            cells << number(v);
    return cells.join(QLatin1Char('|'));
}

QString profitLoss()
{
    NoReportProgress progress;
    return profitLossWith(progress);
}

QString workPerformanceWith(ReportProgress& progress)
{
    const WorkPerformance::Result r = WorkPerformance::run(kYear, kMonth, &MakePerformanceFigures, progress, kTitle);
    QStringList cells;
    for (const auto& row : r.cells)
        for (qint64 v : row)
            cells << QString::number(v);
    return cells.join(QLatin1Char('|')) + QLatin1Char('\n')
           + QStringList(r.ratios.begin(), r.ratios.end()).join(QLatin1Char('|'));
}

QString workPerformance()
{
    NoReportProgress progress;
    return workPerformanceWith(progress);
}

/// The site and firm of the ledger's deliveries (set up by the fixture).
qint64 g_site = 0;
qint64 g_client = 0;

QString settlementSummary()
{
    NoReportProgress progress;
    SettlementRepo source;
    return rowsOf(SettlementSummary::run({g_site, g_client, kYear, kMonth, QStringLiteral("전체")}, source, progress, kTitle));
}

QString inOutSummary()
{
    InOutSummaryRepo source;
    const InOutSummary::Result r =
        InOutSummary::run({StockLocation(SiteCode(g_site), ClientCode(g_client)), InOutSummary::View::In, QString()}, source);
    QStringList lines{r.dates.join(QLatin1Char('|'))};
    for (const InOutSummary::Row& row : r.rows) {
        QStringList cells{row.name, row.stand};
        for (size_t c = 0; c < row.cells.size(); ++c)
            cells << (row.cells[c] ? number(*row.cells[c]) : QStringLiteral("-"));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

/// The stock report's figures (or the quick stock-in's, with its options), with its class or name box set.
QString stockMatrix(const StockMatrixOptions& options, const QString& className = QString(), const QString& nameText = QString())
{
    StockMatrixFilter filter;
    if (options.progress == StockMatrixOptions::stockReport().progress)
        filter.referenceDate = QStringLiteral("2024-06-30");
    if (!className.isEmpty())
        filter.className = className;
    filter.nameContains = nameText;
    const StockMatrix m = BuildStockMatrixOrThrow(options, filter);
    QStringList lines;
    for (int c = 0; c < m.columnCount(); ++c) {
        QStringList cells{m.columns()[size_t(c)].name, m.columns()[size_t(c)].stand, number(m.grandTotal(c))};
        for (int r = 0; r < m.rowCount(); ++r)
            cells << (m.cell(r, c) ? number(*m.cell(r, c)) : QStringLiteral("-"));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString stockReport()
{
    return stockMatrix(StockMatrixOptions::stockReport());
}

QString vehicleStatus()
{
    NoReportProgress progress;
    VehicleRepo source;
    return rowsOf(VehicleStatus::run(QString(), QStringLiteral("2024-02-01"), source, progress, kTitle));
}

QString costSales()
{
    QStringList lines;
    for (const CostSalesReport::Line& l : CostSalesReport::build(kYear, kMonth)) {
        QStringList cells{l.key, l.name};
        for (const std::optional<double>& amount : l.amounts)
            cells << (amount ? number(*amount) : QStringLiteral("-"));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

struct Report {
    const char* name;
    Figures figures;
};

/// A ledger of three parts of goods for the fee runs' threads, at one site and firm, and a second
/// connection to it, as another PC's: its save changes figures that each report reads in different
/// statements (a goods' class and name, a delivery's count, a delivery moved over the year's start,
/// deliveries of goods in the first part and in the last, a move out of the part of a delivery it
/// returns besides deliveries, a cost record and a cash-book entry of the line that shows it), so
/// that the figures of half of each state are neither state's.
class ReportsReadOneStateTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // A read waits for the other PC's commit made while it runs, rather than failing.
        SetDBBusyTimeout(5000);
        m_vfs = std::make_unique<WriteFaultVfs>();
        DBTerminate();
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        SharedFeeSpans::setThreads(2);
        Clock::setNow(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
        DBTransaction transaction;
        const qint64 site = g_site = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        const qint64 client = g_client = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        ASSERT_EQ(1, ClientSiteRepo::assign(client, site));
        const auto deliver = [&](qint64 goods, const QString& date, double count, double perDay) {
            return MovementBuilder(goods)
                .to(site, client)
                .counts(0, 0, count, 0)
                .dateIn(date)
                .fees(perDay, 0, QStringLiteral("일당"))
                .insert();
        };
        for (int i = 0; i < 130; ++i) {
            ProductBuilder goods;
            goods.name(QStringLiteral("장비 %1").arg(i))
                .ordinary()
                .className(QStringLiteral("중장비"))
                .printMark(QStringLiteral("표시"));
            // The first two are vehicles, for the vehicle report.
            if (i < 2)
                goods.vehicle()
                    .carNumber(QStringLiteral("12가 345%1").arg(i))
                    .bought(QStringLiteral("2020-01-0%1").arg(i + 1), 0);
            m_goods.push_back(goods.insert());
        }
        m_unique = ProductBuilder()
                       .name(QStringLiteral("측량 장비"))
                       .ordinary()
                       .className(QStringLiteral("측량기"))
                       .printMark(QStringLiteral("표시"))
                       .insert();
        for (int i = 0; i < 130; ++i) {
            const qint64 key = deliver(m_goods[size_t(i)], QStringLiteral("2023-12-%1").arg(10 + i % 15), 1 + i % 3, 1000 + i);
            if (i == 0)
                m_crossing = key;
            if (i == 2)
                m_firstPart = key;
            if (i == 129)
                m_lastPart = key;
            if (i % 4 == 0) {
                const qint64 out = MovementBuilder(m_goods[size_t(i)])
                                       .kind(QStringLiteral("출고"))
                                       .from(site, client)
                                       .to(1, 1)
                                       .counts(1, 0, 0, 0)
                                       .dateIn(QStringLiteral("2024-03-%1").arg(1 + i % 20, 2, 10, QLatin1Char('0')))
                                       .insert();
                if (i == 0)
                    m_moveOut = out;
                if (i == 4)
                    m_partReturn = out;
            }
        }
        for (int i = 0; i < 10; ++i) {
            const qint64 key =
                deliver(m_goods[size_t(i)], QStringLiteral("2024-06-%1").arg(2 + i, 2, 10, QLatin1Char('0')), 2, 500);
            if (i == 1)
                m_june = key;
        }
        deliver(m_unique, QStringLiteral("2024-06-05"), 1, 700);
        m_cost = CostRecordBuilder(m_goods[3])
                     .kind(QStringLiteral("장비 수리비"))
                     .date(QStringLiteral("2024-06-10"))
                     .price(12000)
                     .insert();
        m_account = AccountBuilder(QStringLiteral("현장 식대")).date(QStringLiteral("2024-06-12")).price(30000).insert();
        // The cost records of a kind are shown in the cash book's line of that name.
        AccountBuilder(QStringLiteral("장비 수리비")).date(QStringLiteral("2024-06-11")).price(5000).insert();
        transaction.commit();
        m_other = std::make_unique<OtherPc>(dbPath());
        m_other->exec("PRAGMA busy_timeout = 5000");
        // What is saved need not survive a crash here; the test waits for no disk.
        m_other->exec("PRAGMA synchronous = OFF");
        exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    void TearDown() override
    {
        m_vfs->onReadEnd({});
        m_other.reset();
        SharedFeeSpans::setThreads(0);
        ReportsFixture::TearDown();
        m_vfs.reset();
    }

    /// The other PC's save, in one transaction, and the save that undoes it.
    void save() { m_other->exec(qPrintable(change(true))); }
    void undo() { m_other->exec(qPrintable(change(false))); }
    QString change(bool forward) const
    {
        const auto pick = [forward](const QString& after, const QString& before) { return forward ? after : before; };
        return QStringLiteral("BEGIN IMMEDIATE;"
                              " UPDATE product SET prod_classname = '%1' WHERE prod_code = %2;"
                              " UPDATE product SET prod_name = '%3' WHERE prod_code = %4;"
                              " UPDATE product_move SET pmove_in_count = %5 WHERE pmove_code = %6;"
                              " UPDATE product_move SET pmove_date_in = '%7' WHERE pmove_code = %8;"
                              " UPDATE product_move SET pmove_in_count = pmove_in_count %9 5 WHERE pmove_code IN (%10, %11);"
                              " UPDATE product_move SET pmove_out_count = %12 WHERE pmove_code IN (%13, %20);"
                              " UPDATE product SET prod_car_number = '%14' WHERE prod_code = %15;"
                              " UPDATE product_info SET pinfo_price = %16 WHERE pinfo_code = %17;"
                              " UPDATE account SET account_price = %18 WHERE account_code = %19;"
                              " COMMIT;")
            .arg(pick(QStringLiteral("신규분류"), QStringLiteral("측량기")))
            .arg(m_unique)
            .arg(pick(QStringLiteral("바뀐 이름"), QStringLiteral("장비 1")))
            .arg(m_goods[1])
            .arg(pick(QStringLiteral("7"), QStringLiteral("2")))
            .arg(m_june)
            .arg(pick(QStringLiteral("2024-01-05"), QStringLiteral("2023-12-10")))
            .arg(m_crossing)
            .arg(pick(QStringLiteral("+"), QStringLiteral("-")))
            .arg(m_firstPart)
            .arg(m_lastPart)
            .arg(pick(QStringLiteral("2"), QStringLiteral("1")))
            .arg(m_moveOut)
            .arg(pick(QStringLiteral("99가 9999"), QStringLiteral("12가 3450")))
            .arg(m_goods[0])
            .arg(pick(QStringLiteral("15000"), QStringLiteral("12000")))
            .arg(m_cost)
            .arg(pick(QStringLiteral("45000"), QStringLiteral("30000")))
            .arg(m_account)
            .arg(m_partReturn);
    }

    /// A report's figures before the save and after it; the ledger is left as it was.
    std::pair<QString, QString> beforeAndAfterTheSave(const Figures& figures)
    {
        const QString before = figures();
        save();
        const QString after = figures();
        undo();
        return {before, after};
    }

    /// The reads of one run of a report, counted as their ends.
    int readsOf(const Figures& figures)
    {
        std::atomic<int> reads = 0;
        m_vfs->onReadEnd([&reads] { ++reads; });
        figures();
        m_vfs->onReadEnd({});
        return reads;
    }

    std::unique_ptr<WriteFaultVfs> m_vfs;
    std::unique_ptr<OtherPc> m_other;
    std::vector<qint64> m_goods;
    qint64 m_unique = 0;
    qint64 m_crossing = 0;
    qint64 m_firstPart = 0;
    qint64 m_lastPart = 0;
    qint64 m_june = 0;
    qint64 m_moveOut = 0;
    /// A move out that returns part of a delivery of two.
    qint64 m_partReturn = 0;
    qint64 m_cost = 0;
    qint64 m_account = 0;
};

/// The equipment-fee comparison without kept states: its goods read in one pass over the ledger.
QString feeComparisonFromTheFirstMoves()
{
    DBExecute(QStringLiteral("DELETE FROM product_fee_state"));
    return feeComparison();
}

const Report kReports[] = {{"settlement summary", settlementSummary},
                           {"in/out summary", inOutSummary},
                           {"stock report", stockReport},

                           {"vehicle status", vehicleStatus},
                           {"usage-fee collection", usageFeeCollection},
                           {"fee statement per company", companyFeeStatement},
                           {"equipment-fee comparison", feeComparison},
                           {"equipment-fee comparison from the first moves", feeComparisonFromTheFirstMoves},
                           {"profit and loss", profitLoss},
                           {"cost and sales", costSales},
                           {"work performance", workPerformance}};

TEST_F(ReportsReadOneStateTest, AnotherPcsSaveBetweenAnyTwoReadsGivesTheFiguresOfOneState)
{
    for (const Report& report : kReports) {
        SCOPED_TRACE(report.name);
        const auto [before, after] = beforeAndAfterTheSave(report.figures);
        ASSERT_NE(before, after) << "the save changes the report's figures";
        ASSERT_EQ(before, report.figures());
        const int reads = readsOf(report.figures);
        for (int n = 1; n <= reads; ++n) {
            // The states the fee runs start from are kept again after the undo.
            report.figures();
            std::atomic<int> seen = 0;
            std::atomic<bool> saved = false;
            m_vfs->onReadEnd([&] {
                if (++seen == n) {
                    save();
                    saved = true;
                }
            });
            const QString shown = report.figures();
            m_vfs->onReadEnd({});
            EXPECT_TRUE(shown == before || shown == after) << "saved after read " << n << " of " << reads << ":\n"
                                                           << qPrintable(shown);
            EXPECT_EQ(0, DBReadRuns::lastStats().readsAfterDone) << "read after its reads were done, saved after read " << n;
            if (saved)
                undo();
        }
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// A PC that saves again and again, in the middle of every run without the lock: the report settles in one
// read transaction that reads again only the goods whose movements changed, and shows one state's figures.
// With no time to settle (each settling run that must read a goods again lets the file go), the changed
// goods are read again without the lock, and the last settling run reads on: one state's figures still.
TEST_F(ReportsReadOneStateTest, ALedgerSavedAgainAndAgainGivesOneStatesFiguresReadingAgainOnlyWhatChanged)
{
    // Reports whose runs keep what they read, each long read stopped at every place it can go on from.
    const Report reports[] = {{"equipment-fee comparison", feeComparison},
                              {"usage-fee collection", usageFeeCollection},
                              {"fee statement per company", companyFeeStatement}};
    DBReadRuns::setStepMsForTests(0);
    for (const Report& report : reports) {
        SCOPED_TRACE(report.name);
        const auto [before, after] = beforeAndAfterTheSave(report.figures);
        ASSERT_NE(before, after) << "the save changes the report's figures";
        // Counted on a run as warm as those below (the first after the undo keeps the fee states again).
        report.figures();
        const int reads = readsOf(report.figures);
        ASSERT_GE(reads, 4);
        struct Case {
            const char* name;
            int settleMs;
            // Each read lock of the file takes a second, as over a slow share: a settling run's time counts from
            // its read transaction held, or the locks of its connections alone would use it up, run after run.
            bool slowShare;
        };
        for (const Case c : {Case{"time to settle", -1, false}, Case{"no time to settle", 0, false},
                             Case{"time to settle over a slow share", -1, true}}) {
            SCOPED_TRACE(c.name);
            std::optional<SlowReadLocks> slow;
            if (c.slowShare)
                slow.emplace(1000);
            DBReadRuns::setSettleMsForTests(c.settleMs);
            bool forward = true;
            std::atomic<int> saves = 0;
            std::atomic<int> seen = 0;
            std::atomic<int> settlingReads = 0;
            m_vfs->onReadEnd([&] {
                const DBReadRuns::Run run = DBReadRuns::current();
                if (run == DBReadRuns::Run::Settling) {
                    ++settlingReads;
                    return;
                }
                if (++seen % (reads / 2) != 0 || saves == 10)
                    return;
                m_other->exec(qPrintable(change(forward)));
                forward = !forward;
                ++saves;
            });
            const QString shown = report.figures();
            m_vfs->onReadEnd({});
            DBReadRuns::setSettleMsForTests(-1);
            EXPECT_TRUE(shown == before || shown == after) << qPrintable(shown);
            EXPECT_GE(saves, 1);
            EXPECT_GT(settlingReads, 0) << "the report settled";
            if (c.settleMs < 0) {
                EXPECT_LT(settlingReads, reads) << "the settling run read everything again";
            }
            // The saves stamp six goods of the 131: what a settling run reads again is theirs (in each of the
            // report's reads that keep goods by goods), not every goods of a kept part, nor none.
            if (c.settleMs < 0) {
                EXPECT_GT(DBReadRuns::lastStats().goodsReadAgain, 0) << "the settling run read no goods again";
                EXPECT_LE(DBReadRuns::lastStats().goodsReadAgain, 2 * 6)
                    << "the settling run read goods again that did not change";
            }
            // On the fixed clock that only the read locks move, the first settling run reads in no time at all.
            if (c.slowShare) {
                EXPECT_EQ(1, DBReadRuns::lastStats().settlingRuns) << "the first settling run had the time to settle";
            }
            slow.reset();
            if (saves % 2 != 0)
                undo();
            ASSERT_EQ(before, report.figures());
        }
    }
    DBReadRuns::setStepMsForTests(-1);
}

// A goods edited while a report runs: what its settling run reads again of the statements it keeps is the goods
// register's, not the cost records' (a statement of the records that read the register too would be read again
// whole, every record of the file, at every goods edit).
TEST_F(ReportsReadOneStateTest, AGoodsEditedWhileAReportRunsReadsNoCostRecordAgain)
{
    constexpr qint64 kRecords = 2000;
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                        " INSERT INTO product_info (office_code, client_code, site_code, prod_code, pinfo_check, pinfo_date,"
                        " pinfo_price, pinfo_repay_check) SELECT 1, 1, 1, ?, '장비 수리비', '2024-05-01', 100, '적용' FROM n"),
         {kRecords, m_goods[3]});
    ASSERT_LT(DBGetCount(QStringLiteral("product")) * 4, kRecords) << "the register is small beside the records";
    const QString edit = QStringLiteral("UPDATE product SET prod_name = '%2' WHERE prod_code = %1").arg(m_goods[5]);
    int reportsOfRecords = 0;
    for (const Report& report : kReports) {
        const auto record = std::make_shared<ReadTables::Record>();
        {
            const ReadTables::Recording recording(record);
            report.figures();
        }
        if (!record->tables().contains(QStringLiteral("product_info")) || !record->tables().contains(QStringLiteral("product")))
            continue;
        SCOPED_TRACE(report.name);
        ++reportsOfRecords;
        const int reads = readsOf(report.figures);
        std::atomic<int> seen = 0;
        std::atomic<bool> saved = false;
        m_vfs->onReadEnd([&] {
            if (DBReadRuns::current() == DBReadRuns::Run::Free && ++seen == reads / 2) {
                m_other->exec(qPrintable(edit.arg(QStringLiteral("장비 5-1"))));
                saved = true;
            }
        });
        report.figures();
        m_vfs->onReadEnd({});
        m_other->exec(qPrintable(edit.arg(QStringLiteral("장비 5"))));
        ASSERT_TRUE(saved);
        const DBReadRuns::Stats stats = DBReadRuns::lastStats();
        EXPECT_GT(stats.settlingRuns, 0);
        EXPECT_LT(stats.keptRowsReadAgain, kRecords);
    }
    EXPECT_GE(reportsOfRecords, 2);
}

/// A save of the other PC that changes what one table holds, as a clerk's or another tool's would, and the
/// save that puts it back; or one that changes the file's marks of what changed (another tool's doing).
struct Toggle {
    const char* name;
    /// The table it writes (none for a change of the marks alone).
    const char* table;
    QString forward;
    QString back;
};

// Every table a report reads, toggled by the other PC while the report runs (after half its reads without the
// lock, and near their end): the report shows the figures of one state, those of a quiet run before the
// toggle or after it, whatever it kept from its first run. Each table a report reads has a toggle here, so that
// a report (or a part of one) that comes to read another table is toggled too. So are the writes that pass
// the triggers' stamps by (a REPLACE, which deletes the row it replaces unseen), and another tool's doings to
// the marks themselves: a trigger dropped while the program runs, the stamps deleted, the stamps' counter set to
// the highest integer.
TEST_F(ReportsReadOneStateTest, EveryTableAReportReadsToggledBetweenItsReadsGivesOneStatesFigures)
{
    const auto arg = [](const char* sql, qint64 a, std::optional<qint64> b = std::nullopt) {
        const QString one = QString::fromUtf8(sql).arg(a);
        return QStringLiteral("BEGIN IMMEDIATE; ") + (b ? one.arg(*b) : one) + QStringLiteral("; COMMIT;");
    };
    // A movement REPLACEd onto other goods: every column as it stands, but the goods.
    QStringList columns;
    DBQueryRows(QStringLiteral("SELECT name FROM pragma_table_info('product_move')"), {},
                [&columns](const QueryRow& row) { columns << row.fieldText(0); });
    const auto replaceOnto = [&](qint64 move, qint64 goods) {
        QStringList values = columns;
        values.replaceInStrings(QRegularExpression(QStringLiteral("^prod_code$")), QString::number(goods));
        return QStringLiteral("INSERT OR REPLACE INTO product_move (%1) SELECT %2 FROM product_move WHERE pmove_code = %3")
            .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
            .arg(move);
    };
    const TriggerDef* stamping = nullptr;
    for (const TriggerDef& t : SchemaRegistry::find(QStringLiteral("goods_change"))->triggers)
        if (t.name == QLatin1String("product_move_change_update"))
            stamping = &t;
    ASSERT_NE(nullptr, stamping);
    const Toggle toggles[] = {
        {"a delivery's count", "product_move", arg("UPDATE product_move SET pmove_in_count = 7 WHERE pmove_code = %1", m_june),
         arg("UPDATE product_move SET pmove_in_count = 2 WHERE pmove_code = %1", m_june)},
        {"a delivery REPLACEd onto other goods", "product_move",
         QStringLiteral("BEGIN IMMEDIATE; ") + replaceOnto(m_june, m_goods[20]) + QStringLiteral("; COMMIT;"),
         QStringLiteral("BEGIN IMMEDIATE; ") + replaceOnto(m_june, m_goods[1]) + QStringLiteral("; COMMIT;")},
        // A goods moved into the class box "중장비" and into the name box "장비 1".
        {"a goods' class", "product", arg("UPDATE product SET prod_classname = '중장비' WHERE prod_code = %1", m_unique),
         arg("UPDATE product SET prod_classname = '측량기' WHERE prod_code = %1", m_unique)},
        {"a goods' name", "product", arg("UPDATE product SET prod_name = '장비 1-5' WHERE prod_code = %1", m_goods[5]),
         arg("UPDATE product SET prod_name = '장비 5' WHERE prod_code = %1", m_goods[5])},
        {"a cost record's price", "product_info",
         arg("UPDATE product_info SET pinfo_price = 15000 WHERE pinfo_code = %1", m_cost),
         arg("UPDATE product_info SET pinfo_price = 12000 WHERE pinfo_code = %1", m_cost)},
        {"a cash-book entry's amount", "account",
         arg("UPDATE account SET account_price = 45000 WHERE account_code = %1", m_account),
         arg("UPDATE account SET account_price = 30000 WHERE account_code = %1", m_account)},
        {"a site's name", "site", arg("UPDATE site SET site_name = '부산 현장' WHERE site_code = %1", g_site),
         arg("UPDATE site SET site_name = '서울 현장' WHERE site_code = %1", g_site)},
        {"a firm's name", "client", arg("UPDATE client SET client_name = '민국건설' WHERE client_code = %1", g_client),
         arg("UPDATE client SET client_name = '대한건설' WHERE client_code = %1", g_client)},
        {"a site's firm taken away", "client_site",
         arg("DELETE FROM client_site WHERE site_code = %1 AND client_code = %2", g_site, g_client),
         arg("INSERT INTO client_site (site_code, client_code) VALUES (%1, %2)", g_site, g_client)},
        {"the kept fee states of a goods", "product_fee_state",
         arg("DELETE FROM product_fee_state WHERE prod_code = %1", m_goods[0]), QString()},
        {"a trigger of the stamps dropped, a delivery's count changed", nullptr,
         QStringLiteral("BEGIN IMMEDIATE; DROP TRIGGER product_move_change_update;"
                        " UPDATE product_move SET pmove_in_count = 7 WHERE pmove_code = %1; COMMIT;")
             .arg(m_june),
         QStringLiteral("BEGIN IMMEDIATE; UPDATE product_move SET pmove_in_count = 2 WHERE pmove_code = %1; %2; COMMIT;")
             .arg(m_june)
             // The program's own save may have made it again meanwhile.
             .arg(QString(stamping->sql)
                      .replace(QStringLiteral("CREATE TRIGGER"), QStringLiteral("CREATE TRIGGER IF NOT EXISTS")))},
        {"the stamps deleted, a delivery's count changed", nullptr,
         arg("DELETE FROM goods_change; UPDATE product_move SET pmove_in_count = 7 WHERE pmove_code = %1", m_june),
         arg("UPDATE product_move SET pmove_in_count = 2 WHERE pmove_code = %1", m_june)},
        {"the stamps' counter set to the highest integer, a delivery's count changed", nullptr,
         arg("UPDATE table_change SET tchange_count = 9223372036854775807 WHERE tchange_table = 'goods_change';"
             " INSERT OR REPLACE INTO goods_change (prod_code, gchange_stamp) VALUES (%2, 9223372036854775807);"
             " UPDATE product_move SET pmove_in_count = 7 WHERE pmove_code = %1",
             m_june, m_goods[7]),
         arg("UPDATE product_move SET pmove_in_count = 2 WHERE pmove_code = %1", m_june)},
    };
    // The stock report and the quick stock-in with their class or name box set, into which the toggles above
    // move a goods: its column must show its sums.
    std::vector<Report> reports(std::begin(kReports), std::end(kReports));
    reports.push_back(
        {"stock report, class box", [] { return stockMatrix(StockMatrixOptions::stockReport(), QStringLiteral("중장비")); }});
    reports.push_back({"stock report, name box",
                       [] { return stockMatrix(StockMatrixOptions::stockReport(), QString(), QStringLiteral("장비 1")); }});
    reports.push_back(
        {"quick stock-in, class box", [] { return stockMatrix(StockMatrixOptions::quickStockIn(), QStringLiteral("중장비")); }});
    QStringList untoggled;
    for (const Report& report : reports) {
        SCOPED_TRACE(report.name);
        // The tables it reads, as the engine names them.
        const auto record = std::make_shared<ReadTables::Record>();
        {
            const ReadTables::Recording recording(record);
            report.figures();
        }
        QSet<QString> tables = record->tables();
        tables.remove(QStringLiteral("table_change"));
        tables.remove(QStringLiteral("goods_change"));
        for (const QString& table : tables) {
            const bool toggled = std::any_of(std::begin(toggles), std::end(toggles),
                                             [&](const Toggle& t) { return t.table && table == QLatin1String(t.table); });
            if (!toggled && !untoggled.contains(table))
                untoggled << table;
        }
        for (const Toggle& toggle : toggles) {
            if (toggle.table && !tables.contains(QLatin1String(toggle.table)))
                continue;
            SCOPED_TRACE(toggle.name);
            const QString before = report.figures();
            m_other->exec(qPrintable(toggle.forward));
            const QString after = report.figures();
            if (!toggle.back.isEmpty())
                m_other->exec(qPrintable(toggle.back));
            ASSERT_EQ(before, report.figures()) << "the toggle puts everything back";
            const int reads = readsOf(report.figures);
            // After half its reads without the lock, three quarters, and near their end (the fee runs' threads
            // read some pages more or less from one run to the next: a run may end before).
            for (const int at : {reads / 2, reads * 3 / 4, reads * 19 / 20}) {
                SCOPED_TRACE(at);
                // As warm as the run counted.
                report.figures();
                std::atomic<int> seen = 0;
                std::atomic<bool> saved = false;
                m_vfs->onReadEnd([&] {
                    if (DBReadRuns::current() == DBReadRuns::Run::Free && ++seen == at) {
                        m_other->exec(qPrintable(toggle.forward));
                        saved = true;
                    }
                });
                const QString shown = report.figures();
                m_vfs->onReadEnd({});
                EXPECT_TRUE(saved || at > reads * 3 / 4);
                // Saved in the middle of the run without the lock, the run settles in the state after the save (it
                // counts as it is only where the save came after its last read: its mark of what was committed).
                EXPECT_EQ(saved && DBReadRuns::lastStats().settlingRuns > 0 ? after : before, shown);
                if (saved && !toggle.back.isEmpty())
                    m_other->exec(qPrintable(toggle.back));
            }
        }
    }
    EXPECT_EQ(QStringList(), untoggled) << "tables a report reads that no toggle writes";
}

// Over a slow disk (every page read takes 10 ms), no statement of a report holds the file longer than a statement's
// time and a few page reads more, however much the report reads: what reads long is read in statements of a
// moment each, each counting its time from the lock it took, whatever its first rows cost. Every connection
// reads the file anew for each report (another PC saved just before).
TEST_F(ReportsReadOneStateTest, NoStatementOfAReportHoldsTheFileLongerThanAMomentOverASlowDisk)
{
    constexpr qint64 kPageMs = 10;
    Clock::setNow(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    m_vfs->slowReads(kPageMs);
    // The engine reads the file's catalogue whole at a connection's first read (and after a change of the
    // schema): that long a statement may hold the file more.
    qint64 catalogue = 0;
    {
        OtherPc fresh(dbPath());
        m_vfs->longestHoldSinceLast();
        fresh.exec("SELECT 1 FROM sqlite_master LIMIT 1");
        catalogue = m_vfs->longestHoldSinceLast();
    }
    for (const Report& report : kReports) {
        SCOPED_TRACE(report.name);
        m_other->exec("UPDATE options SET optvalue = optvalue WHERE optname = 'dbver'");
        m_vfs->longestHoldSinceLast();
        report.figures();
        EXPECT_LE(m_vfs->longestHoldSinceLast(), DBReadRuns::stepMs() + catalogue + 5 * kPageMs);
    }
    m_vfs->slowReads(0);
}

/// Progress that, at every step of a settling run, has the other PC save without waiting for the file.
class SavingProgress final : public ReportProgress {
public:
    explicit SavingProgress(std::function<void()> save) : m_save(std::move(save)) {}
    void start(const QString&, qint64) override {}
    void step() override
    {
        if (DBReadRuns::current() == DBReadRuns::Run::Settling)
            m_save();
    }
    void finish() override {}

private:
    std::function<void()> m_save;
};

// The fee reports read the ledger (in a settling run: the goods that changed) and then everything else
// before they work, and a settling run lets the file go there: from its first step on (handing on the
// parts kept by the run before, adding up the fees, making the figures) another PC saves without waiting,
// and the report still shows the state it read.
TEST_F(ReportsReadOneStateTest, ASettlingRunOfTheFeeReportsLetsTheFileGoBeforeItsWork)
{
    struct Case {
        const char* name;
        std::function<QString(ReportProgress&)> figures;
    };
    const Case cases[] = {{"equipment-fee comparison", feeComparisonWith},
                          {"profit and loss", profitLossWith},
                          {"work performance", workPerformanceWith}};
    // The other PC's save of a delivery's count, which every report's fees show.
    const auto delivered = [this](int count) {
        return QStringLiteral("UPDATE product_move SET pmove_in_count = %1 WHERE pmove_code = %2")
            .arg(count)
            .arg(m_june)
            .toUtf8();
    };
    // A save that changes no figure.
    const QByteArray touch =
        QStringLiteral("UPDATE account SET account_price = account_price WHERE account_code = %1").arg(m_account).toUtf8();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoReportProgress quiet;
        const QString before = c.figures(quiet);
        m_other->exec(delivered(7).constData());
        const QString after = c.figures(quiet);
        m_other->exec(delivered(2).constData());
        ASSERT_NE(before, after) << "the save changes the report's figures";
        const int reads = readsOf([&] { return c.figures(quiet); });
        // The other PC saves in the middle of the run without the lock; at every step of the settling run
        // after it, it saves again without waiting: first the count back, then a row it leaves as it is.
        std::atomic<int> seen = 0;
        m_vfs->onReadEnd([&] {
            if (++seen == reads / 2)
                m_other->exec(delivered(7).constData());
        });
        std::vector<int> saves;
        SavingProgress progress([&] {
            m_other->exec("PRAGMA busy_timeout = 0");
            const int rc = m_other->tryExec(saves.empty() ? delivered(2).constData() : touch.constData());
            m_other->exec("PRAGMA busy_timeout = 5000");
            saves.push_back(rc);
        });
        const QString shown = c.figures(progress);
        m_vfs->onReadEnd({});
        const DBReadRuns::Stats stats = DBReadRuns::lastStats();
        EXPECT_EQ(1, stats.settlingRuns);
        EXPECT_EQ(0, stats.readsAfterDone);
        ASSERT_FALSE(saves.empty()) << "the settling run made steps";
        EXPECT_EQ(std::vector<int>(saves.size(), SQLITE_OK), saves) << "the settling run held the file in its work";
        EXPECT_EQ(after, shown) << "the figures of the state the settling run read";
        if (saves.front() != SQLITE_OK)
            m_other->exec(delivered(2).constData());
        ASSERT_EQ(before, c.figures(quiet));
    }
}

// A disk that refuses every write from some write on, over a report that keeps the states of its fee
// runs: the states are written once the report has read everything, so their failed write (and a
// journal it leaves behind that no one can roll back while the disk refuses) fails no read of the
// report; the report shows the figures the ledger gives and says nothing.
TEST_F(ReportsReadOneStateTest, ADiskRefusingWritesFailsNoReportThatOnlyReads)
{
    const QString expected = feeComparison();
    // How many writes keeping the states takes.
    exec(QStringLiteral("DELETE FROM product_fee_state"));
    const int writesBefore = m_vfs->writes();
    ASSERT_EQ(expected, feeComparison());
    const int writes = m_vfs->writes() - writesBefore;
    ASSERT_GT(writes, 0) << "the report keeps states";
    for (int nth = 1; nth <= writes; ++nth) {
        SCOPED_TRACE(nth);
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        m_vfs->failWritesFrom(nth, SQLITE_IOERR_WRITE);
        EXPECT_EQ(expected, feeComparison());
        EXPECT_TRUE(m_vfs->failed());
        m_vfs->disarm();
    }
    EXPECT_TRUE(testMessages().records().empty());
}

/// Progress that keeps what it was told: each step's title and total, and the items done in it.
class RecordingProgress final : public ReportProgress {
public:
    struct Step {
        QString title;
        qint64 total = 0;
        qint64 done = 0;
    };
    void start(const QString& title, qint64 total) override { steps.push_back({title, total, 0}); }
    void step() override
    {
        if (!steps.empty())
            ++steps.back().done;
    }
    void finish() override {}
    std::vector<Step> steps;
};

// The reports of the fee runs show how far their read of the ledger has come, without kept states (a
// pass over the ledger) and with them: a step of its own, each part of the goods and each piece of the
// pass an item, done to its end before the report's own step.
TEST_F(ReportsReadOneStateTest, TheFeeReportsShowHowFarTheirReadOfTheLedgerHasCome)
{
    const std::function<qint64(RecordingProgress&)> reports[] = {
        [](RecordingProgress& p) {
            // An item for each line of a goods, the two total lines after them not.
            const auto lines =
                FeeComparison::run(kYear, kMonth, QStringLiteral("모두보기"), QString(), &MakeEquipmentFees, p, kTitle).lines;
            return qint64(std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.code != 0; }));
        },
        [](RecordingProgress& p) {
            ProfitLossAnalysis::run(kYear, kMonth, &MakeEquipmentFees, &MakeDepreciation, p, kTitle);
            return qint64(8);
        },
        [](RecordingProgress& p) {
            WorkPerformance::run(kYear, kMonth, &MakePerformanceFigures, p, kTitle);
            return qint64(WorkPerformance::kProgressSteps);
        }};
    for (const auto& report : reports) {
        for (const bool kept : {false, true}) {
            SCOPED_TRACE(kept ? "from kept states" : "from the first moves");
            if (!kept)
                exec(QStringLiteral("DELETE FROM product_fee_state"));
            RecordingProgress progress;
            const qint64 ownSteps = report(progress);
            ASSERT_EQ(2u, progress.steps.size());
            EXPECT_EQ(kTitle, progress.steps[0].title);
            // A part at least for each 64 goods of the 131.
            EXPECT_GE(progress.steps[0].total, 3);
            EXPECT_EQ(progress.steps[0].total, progress.steps[0].done);
            EXPECT_EQ(ownSteps, progress.steps[1].total);
        }
    }
}

// Memory running out on a thread of the fee runs fails the report with a message; the window and the
// threads go on, and the next query shows the figures.
TEST_F(ReportsReadOneStateTest, AThreadRunningOutOfMemoryFailsTheReportAndTheProgramGoesOn)
{
    FrmReport_8& report = open(new FrmReport_8());
    {
        const AllocationFault fault = AllocationFault::onThreadNamed("equip-worker");
        press(report, Qt::Key_F5);
        EXPECT_TRUE(fault.failed());
    }
    EXPECT_EQ(QStringList{QStringLiteral("Error 5 (std::bad_alloc) in procedure RefreshReport of Form FrmReport_8")},
              testMessages().boxTexts());
    EXPECT_EQ(0, report.spList().MaxRows());
    testMessages().clear();
    press(report, Qt::Key_F5);
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_GT(report.spList().MaxRows(), 130);
}

}  // namespace
