// Fee runs that take their spans from one shared read of the ledger give exactly what each run gives
// reading on its own: per goods, in total and in every cell of the performance figures, over a mixed
// ledger (classes, a goods without a class, several locations, moves on one date, splits, fractional
// prices, an empty date) and for runs the shared read cannot serve.
#include <gtest/gtest.h>

#include <random>

#include "SettlementFixture.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/repo/FeeMoveRepo.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SharedFeeSpans.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace MovementKind;

// Holds a ledger of 8 goods and 160 drawn moves, which each test reads both through a shared read
// and through calculators that read alone. The expected values are those of the lone calculators,
// so no fee is written down by hand.
class SharedFeeSpansTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the goods and moves below are written to its
        // database.
        SettlementFixture::SetUp();
        const QString classes[] = {QStringLiteral("중장비"), QStringLiteral("자 재"), QStringLiteral("경차량"), QString()};
        for (int g = 0; g < 8; ++g)
            m_goods.push_back(goods(QStringLiteral("물품 %1").arg(g), classes[g % 4]));
        // One goods without any class.
        exec(QStringLiteral("UPDATE product SET prod_classname = NULL WHERE prod_code = %1").arg(m_goods[7]));
        const StockLocation places[] = {kSite, kOtherSite, At(12, 22), At(2, 2)};
        // Fractional prices are used because sums of values like 33.3 can change in the last
        // digits with the order of adding, and EXPECT_EQ allows no tolerance. The terms also
        // include a fee end and a basis that the fee rules do not know.
        const Terms terms[] = {{QStringLiteral("월당"), 1000.5, 0, {}},
                               {QStringLiteral("일당"), 0, 33.3, {}},
                               {QStringLiteral("일당"), 0, 12.25, QStringLiteral("2010-09-15")},
                               {QStringLiteral("미적용"), 0, 0, {}},
                               {QStringLiteral("주당"), 7, 7, {}}};
        // The fixed seed gives the same ledger on each run, and the C++ standard defines the
        // numbers of this generator. Taking remainders keeps it so across libraries, which the
        // standard distributions do not promise.
        std::mt19937 random(7u);
        const QDate first(2009, 6, 1);
        // Each value is drawn in a statement of its own, which fixes the order of the draws.
        // Adding, removing or moving a draw changes all the moves after it.
        for (int i = 0; i < 160; ++i) {
            const qint64 prod = m_goods[size_t(random() % m_goods.size())];
            // The dates run from 2009-06-01 over 600 days, up to 2011-01-21, so the periods tested
            // have moves before, in and after them. Move 40 gets the empty date.
            const QString date = i == 40 ? QString() : first.addDays(int(random() % 600)).toString(QStringLiteral("yyyy-MM-dd"));
            const StockLocation from = places[random() % 4];
            const StockLocation to = places[random() % 4];
            const Terms& t = terms[random() % 5];
            // Counts are 1, 2 or 3, and every seventh move adds a half, so batches also split at
            // fractions.
            const double count = 1 + double(random() % 3) + (i % 7 == 0 ? 0.5 : 0);
            switch (random() % 3) {
            case 0: stockIn(prod, to, date, count, t); break;
            case 1: stockOut(prod, from, date, count); break;
            // Source and destination are drawn independently, so a voucher can also go from a
            // location to itself.
            default: voucher(prod, from, to, date, count, t); break;
            }
        }
    }
    std::vector<qint64> m_goods;
};

struct Setting {
    QString cls, start, end;
};

TEST_F(SharedFeeSpansTest, EquipmentFeeRunsGiveWhatTheyGiveAlone)
{
    // The periods overlap, lie within one another or stand apart, and the classes include an empty
    // choice and a name no goods has. One read must therefore serve runs that each need a
    // different part of it.
    const Setting settings[] = {
        {QStringLiteral("모두보기"), QStringLiteral("2010-01-01"), QStringLiteral("2010-06-30")},
        {QStringLiteral("모두보기"), QStringLiteral("2010-06-01"), QStringLiteral("2010-06-30")},
        {QStringLiteral("중장비"), QStringLiteral("2010-01-01"), QStringLiteral("2010-06-30")},
        {QStringLiteral("자 재"), QStringLiteral("2010-06-01"), QStringLiteral("2010-06-30")},
        {QString(), QStringLiteral("2010-01-01"), QStringLiteral("2010-06-30")},
        {QStringLiteral("경차량"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31")},
        {QStringLiteral("모두보기"), QStringLiteral("2009-11-01"), QStringLiteral("2009-11-30")},
        {QStringLiteral("없는 분류"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31")},
    };
    // All the calculators join before the first Refresh_Sheet, so that the single read can cover
    // the settings of each of them.
    const auto shared = std::make_shared<SharedFeeSpans>();
    std::vector<std::unique_ptr<FrmCalculation_2>> runs;
    for (const Setting& s : settings) {
        runs.push_back(std::make_unique<FrmCalculation_2>());
        runs.back()->SetFormMode(s.cls, s.start, s.end);
        runs.back()->ShareLedgerRead(shared);
    }
    {
        // A run whose calculator goes away before the read is left out of it.
        FrmCalculation_2 gone;
        // Here sharing comes before SetFormMode, the reverse of the loop above. The calculator
        // ends with this block while the shared read lives on, so the read must not reach for it
        // later.
        gone.ShareLedgerRead(shared);
        gone.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2010-01-01"), QStringLiteral("2010-03-31"));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(qPrintable(settings[i].cls + QLatin1Char(' ') + settings[i].start + QLatin1Char(' ') + settings[i].end));
        ASSERT_TRUE(runs[i]->Refresh_Sheet());
        // This calculator has no shared read and so goes to the ledger itself; its result is the
        // reference for the run.
        FrmCalculation_2 alone;
        alone.SetFormMode(settings[i].cls, settings[i].start, settings[i].end);
        ASSERT_TRUE(alone.Refresh_Sheet());
        EXPECT_EQ(alone.GetTotal_Sum(), runs[i]->GetTotal_Sum());
        for (qint64 g : m_goods)
            EXPECT_EQ(alone.GetTotal(g), runs[i]->GetTotal(g)) << "goods " << g;
    }
    // Eight runs and the calculator that went away have caused one read between them.
    EXPECT_EQ(1, shared->reads());
    // The ledger holds fees in these runs at all, so the equalities above compare something.
    EXPECT_NE(0, runs[0]->GetTotal_Sum());
    EXPECT_NE(0, runs[2]->GetTotal_Sum());
    EXPECT_NE(0, runs[4]->GetTotal_Sum());
}

TEST_F(SharedFeeSpansTest, RunsOutsideTheReadOrAfterItReadAlone)
{
    // The shared read is limited to one class. Only the first calculator fits in it; the other two
    // need goods it does not hold and must still give full results.
    const auto shared = std::make_shared<SharedFeeSpans>(QStringList{QStringLiteral("중장비")});
    FrmCalculation_2 inside, outside, allClasses;
    inside.SetFormMode(QStringLiteral("중장비"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    outside.SetFormMode(QStringLiteral("자 재"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    allClasses.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    for (FrmCalculation_2* c : {&inside, &outside, &allClasses})
        c->ShareLedgerRead(shared);
    for (FrmCalculation_2* c : {&inside, &outside, &allClasses})
        ASSERT_TRUE(c->Refresh_Sheet());
    // A second run of the same calculator, after the shared read, reads on its own.
    ASSERT_TRUE(inside.Refresh_Sheet());
    // The second run must fill the rows again and not come back empty because the shared spans
    // were already used.
    EXPECT_FALSE(inside.rows().empty());

    const struct {
        FrmCalculation_2* shared;
        QString cls;
    } cases[] = {
        {&inside, QStringLiteral("중장비")}, {&outside, QStringLiteral("자 재")}, {&allClasses, QStringLiteral("모두보기")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.cls));
        FrmCalculation_2 alone;
        alone.SetFormMode(c.cls, QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
        ASSERT_TRUE(alone.Refresh_Sheet());
        // A total of 0 on both sides would make the next comparison pass without showing anything.
        EXPECT_NE(0, alone.GetTotal_Sum());
        EXPECT_EQ(alone.GetTotal_Sum(), c.shared->GetTotal_Sum());
    }
    // The count stays at 1 although two calculators and the repeated run read on their own, so it
    // counts shared reads alone.
    EXPECT_EQ(1, shared->reads());
}

TEST_F(SharedFeeSpansTest, PerformanceFiguresGiveWhatTheyGiveAlone)
{
    struct Run {
        int year, month;
        bool withYear;
    };
    // The runs are out of date order and reach back into 2009, so the read has to cover the widest
    // span asked for, not just that of the first run.
    const Run settings[] = {{2010, 4, false}, {2010, 5, false}, {2010, 6, true}, {2010, 1, true}, {2009, 12, true}};
    const auto shared = std::make_shared<SharedFeeSpans>();
    std::vector<std::unique_ptr<FrmCalculation_5>> runs;
    for (const Run& r : settings) {
        runs.push_back(std::make_unique<FrmCalculation_5>());
        runs.back()->SetFormMode(r.year, r.month, r.withYear);
        runs.back()->ShareLedgerRead(shared);
    }
    double feesSeen = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        // The month is enough to name the run, as no two settings have the same one.
        SCOPED_TRACE(settings[i].month);
        ASSERT_TRUE(runs[i]->Refresh_Sheet());
        FrmCalculation_5 alone;
        alone.SetFormMode(settings[i].year, settings[i].month, settings[i].withYear);
        ASSERT_TRUE(alone.Refresh_Sheet());
        for (int row = 1; row <= 10; ++row)
            for (int col = 1; col <= 8; ++col)
                EXPECT_EQ(alone.cell(row, col), runs[i]->cell(row, col)) << row << ", " << col;
        // Absolute values keep positive and negative figures from cancelling out, so a sum of 0
        // would mean that all the cells looked at were empty.
        feesSeen += std::abs(alone.cell(1, 1)) + std::abs(alone.cell(1, 2)) + std::abs(alone.cell(1, 6));
    }
    EXPECT_NE(0, feesSeen);
    EXPECT_EQ(1, shared->reads());
}

TEST_F(SharedFeeSpansTest, AFailingSharedReadFailsEveryRunAndShowsNothing)
{
    const auto shared = std::make_shared<SharedFeeSpans>();
    FrmCalculation_2 fees;
    FrmCalculation_5 figures;
    fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    fees.ShareLedgerRead(shared);
    figures.SetFormMode(2010, 6, true);
    figures.ShareLedgerRead(shared);
    // The table goes after both calculators have joined but before either has run, so the failure
    // strikes the shared read itself.
    exec(QStringLiteral("DROP TABLE product_move"));
    EXPECT_FALSE(fees.Refresh_Sheet());
    EXPECT_TRUE(fees.failure().has_value());
    // A failed run leaves a total of 0, not a part of the sum.
    EXPECT_EQ(0, fees.GetTotal_Sum());
    // The second calculator comes after the read has failed and must report that failure too, not
    // take the missing spans for an empty ledger.
    EXPECT_FALSE(figures.Refresh_Sheet());
    EXPECT_TRUE(figures.failure().has_value());
    EXPECT_EQ(0, figures.cell(1, 1));
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
