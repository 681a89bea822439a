#include "reports/rules/ProfitLossAnalysis.h"

#include <cmath>

#include "calc/repo/PerformanceRepo.h"
#include "calc/rules/CalcBasics.h"
#include "calc/rules/FrmCalculation_5.h"
#include "db/DBReadRun.h"
#include "reports/rules/ReportProgress.h"

namespace ProfitLossAnalysis {

namespace {

const QString kOwnEquipmentFee = QStringLiteral("당사현장 장비 사용료");
const QString kOwnMaterialFee = QStringLiteral("당사현장 자재 사용료");

struct Half {
    QString from;
    QString to;
    int firstCol;  // 0 for the month, 4 for the year
};

}  // namespace

bool isEquipmentClass(const QString& className)
{
    return className == QStringLiteral("경차량") || className == QStringLiteral("중장비")
           || className == QStringLiteral("소형장비");
}

double equipmentShare(double total)
{
    return FrmCalculation_5::EquipmentHalf(total);
}

QString monthHeading(const QString& yearText, const QString& monthText)
{
    return yearText + QStringLiteral("년 ") + monthText + QStringLiteral("월");
}

QString cumulativeHeading(const QString& yearText, const QString& monthText)
{
    return QStringLiteral("누 계(") + yearText + QStringLiteral("년 01월 ~ ") + monthText + QStringLiteral("월)");
}

namespace {

Matrix readOnce(int year, int month, const EquipmentFeesFactory& makeFees, const DepreciationFactory& makeDepreciation,
                ReportProgress& progress, const QString& progressTitle)
{
    const Calc::MonthWindow m = Calc::MonthWindow::of(year, month);
    const Half halves[] = {{m.firstDay, m.lastDay, 0}, {m.yearFirstDay(), m.lastDay, 4}};
    Matrix x{};

    // Everything is read first: the ledger for the fees of each class, then the sums of the cash book
    // and the cost records (straight into their cells, but for the own-site fee items, which are added to
    // the fees) and the depreciable items; what follows only works on what was read.
    const QStringList classes = PerformanceRepo::goodsClasses();
    std::vector<std::unique_ptr<IEquipmentFees>> runs;
    std::shared_ptr<SharedFeeSpans> shared;
    if (!classes.isEmpty()) {
        // Every run is set before the first computes, so that all of them take their fees from one read
        // of the ledger, which shows its progress as it goes.
        shared = std::make_shared<SharedFeeSpans>();
        for (const Half& h : halves) {
            for (const QString& c : classes) {
                runs.push_back(makeFees());
                runs.back()->SetFormMode(c, h.from, h.to);
                runs.back()->ShareLedgerRead(shared);
            }
        }
        shared->setProgress(StepsOf(progress, progressTitle));
        shared->read();
    }
    struct OwnSiteFees {
        double equipment = 0;
        double material = 0;
    };
    OwnSiteFees ownSite[std::size(halves)];
    if (!classes.isEmpty()) {
        for (size_t i = 0; i < std::size(halves); ++i) {
            ownSite[i].equipment = PerformanceRepo::accountByNames({kOwnEquipmentFee}, halves[i].from, halves[i].to);
            ownSite[i].material = PerformanceRepo::accountByNames({kOwnMaterialFee}, halves[i].from, halves[i].to);
        }
    }
    for (const Half& h : halves)
        x[0][size_t(h.firstCol + 2)] = PerformanceRepo::accountOfCategoryExcept(
            QStringLiteral("매 출 액"), {kOwnEquipmentFee, kOwnMaterialFee}, h.from, h.to);
    std::unique_ptr<IDepreciation> dep;
    if (!classes.isEmpty()) {
        dep = makeDepreciation();
        dep->SetFormMode(year, month);
        dep->ReadAhead();
    }
    for (const Half& h : halves)
        x[1][size_t(h.firstCol + 2)] = PerformanceRepo::accountByNames({QStringLiteral("건물 상각비")}, h.from, h.to);
    // Cost rows: the split ones, then materials and fuel.
    struct Cost {
        int row;
        QStringList names;
        bool withRecords;
    };
    const Cost split[] = {
        {2, {QStringLiteral("현재직 급여(일용직포함)")}, false},
        {3, {QStringLiteral("종업원 급여,상여"), QStringLiteral("종업원 퇴직급여 충당금")}, false},
        {4, {QStringLiteral("장비 관리비")}, true},
        {5, {QStringLiteral("장비 수리비(차량 건설기계)")}, true},
    };
    for (const Cost& c : split) {
        for (const Half& h : halves) {
            double total = PerformanceRepo::accountByNames(c.names, h.from, h.to);
            if (c.withRecords)
                total += PerformanceRepo::costRecordsByName(c.names.front(), h.from, h.to);
            const double equipment = equipmentShare(total);
            x[size_t(c.row)][size_t(h.firstCol)] = equipment;
            x[size_t(c.row)][size_t(h.firstCol + 1)] = total - equipment;
        }
    }
    for (const Half& h : halves) {
        const QString consumables = QStringLiteral("소모품비");
        x[6][size_t(h.firstCol + 1)] = PerformanceRepo::accountContaining(consumables, h.from, h.to)
                                       + PerformanceRepo::costRecordsContaining(consumables, h.from, h.to);
    }
    for (const Half& h : halves) {
        const QString fuel = QStringLiteral("유류비");
        x[7][size_t(h.firstCol)] =
            PerformanceRepo::accountContaining(fuel, h.from, h.to) + PerformanceRepo::costRecordsContaining(fuel, h.from, h.to);
    }

    // Nothing more is read: the fees are handed on, the figures made.
    DBReadRuns::readsDone();
    if (shared)
        shared->run();
    progress.start(progressTitle, 8);
    // Sales: the fees of each class, with the own-site fee items.
    if (!classes.isEmpty()) {
        size_t next = 0;
        for (size_t i = 0; i < std::size(halves); ++i) {
            const Half& h = halves[i];
            for (const QString& c : classes) {
                IEquipmentFees& fees = *runs[next++];
                if (!fees.Refresh_Sheet())
                    throw *fees.failure();
                x[0][size_t(h.firstCol + (isEquipmentClass(c) ? 0 : 1))] += fees.GetTotal_Sum();
            }
            x[0][size_t(h.firstCol)] += ownSite[i].equipment;
            x[0][size_t(h.firstCol + 1)] += ownSite[i].material;
        }
    }
    progress.step();

    // Depreciation: the month's and January to M's of each class (the building's was read with the sums).
    if (dep) {
        if (!dep->Refresh_Sheet())
            throw *dep->failure();
        for (const QString& c : classes) {
            const size_t offset = isEquipmentClass(c) ? 0 : 1;
            x[1][offset] += dep->Get_Month_Now(c);
            x[1][4 + offset] += dep->Get_Year_ToMonth(c);
        }
    }
    progress.step();
    // The cost rows, read with the sums: a step each, as they were read.
    progress.steps(qint64(std::size(split)) + 2);

    // Totals.
    for (size_t r = 0; r < 8; ++r) {
        x[r][3] = x[r][0] + x[r][1] + x[r][2];
        x[r][7] = x[r][4] + x[r][5] + x[r][6];
    }
    for (size_t c = 0; c < 8; ++c) {
        double costs = 0;
        for (size_t r = 1; r < 9 - 1; ++r)
            costs += x[r][c];
        x[8][c] = costs;
        x[9][c] = x[0][c] - costs;
    }
    progress.finish();
    return x;
}

}  // namespace

Matrix run(int year, int month, const EquipmentFeesFactory& makeFees, const DepreciationFactory& makeDepreciation,
           ReportProgress& progress, const QString& progressTitle)
{
    // Every figure of one committed state of the ledger, whatever other PCs save meanwhile.
    return DBReadOneStateOf([&] { return readOnce(year, month, makeFees, makeDepreciation, progress, progressTitle); });
}

}  // namespace ProfitLossAnalysis
