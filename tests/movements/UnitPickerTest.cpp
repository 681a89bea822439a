// The unit picker driven as a user drives it: the never-moved units of a kind of unique equipment,
// ticks by click, double-click and keys, the question, the stock-in rows and the count told to the
// caller, and a unit the database refuses.
#include <QPushButton>

#include "MovementWindowFixture.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdMove_Simple_Sub.h"
#include "support/ScriptedMessageService.h"
#include "support/WriteFaultVfs.h"
#include "support/builders/MovementBuilder.h"

#include <sqlite3.h>

namespace {

using namespace MovementKind;

/// Stands in for the quick stock-in window: notes the counts it is told.
class CountingCaller : public QWidget, public UnitStockInTarget {
public:
    void ProductIn_One(qint32 nCount) override { counts.append(nCount); }
    QList<qint32> counts;
};

class UnitPickerTest : public MovementWindowTest {
public:
    void SetUp() override
    {
        MovementWindowTest::SetUp();
        for (int i = 1; i <= 5; ++i)
            units.push_back(ProductBuilder()
                                .name(QStringLiteral("측량기"))
                                .stand(QStringLiteral("T'5"))
                                .goodsCode(QStringLiteral("S-%1").arg(i))
                                .insert());
        // Any kind of movement makes a unit moved.
        MovementBuilder(units[1]).kind(kOut).from(seoul, daehan).to(1, 1).counts(1, 0, 0, 0).insert();
        MovementBuilder(units[3]).kind(QStringLiteral("전표")).from(seoul, daehan).to(busan, minguk).counts(1, 0, 1, 0).insert();
    }
    void TearDown() override
    {
        picker.reset();
        MovementWindowTest::TearDown();
    }

    /// The picker as the quick stock-in window opens it, then shown.
    FrmProdMove_Simple_Sub& open()
    {
        picker = std::make_unique<FrmProdMove_Simple_Sub>();
        picker->SetFormMode(&caller, QStringLiteral("측량기"), QStringLiteral("T'5"), ClientCode(minguk), SiteCode(busan));
        picker->Refresh_Sheet();
        picker->show();
        Activate(*picker);
        return *picker;
    }
    QStringList listed() const
    {
        QStringList codes;
        for (int r = 1; r <= picker->MaxRows(); ++r)
            codes << picker->spList().sheet().text(3, r) + (picker->isTicked(r) ? QStringLiteral("*") : QString());
        return codes;
    }
    QPoint centre(int col, int row) const
    {
        SpreadGrid& grid = picker->spList();
        return grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
    }
    int stockIns() const
    {
        return DBGetCount(
            QStringLiteral("product_move"),
            QStringLiteral("pmove_check = '입고' AND pmove_out_site = 1 AND pmove_out_client = 1 AND pmove_in_site = ? "
                           "AND pmove_in_client = ? AND pmove_out_count = 1 AND pmove_out_quality = 0 "
                           "AND pmove_in_count = 1 AND pmove_in_quality = 0 AND pmove_date_in = '' AND pmove_date_end = '' "
                           "AND pmove_price_month = 0 AND pmove_insemp = 2 AND pmove_editemp = 2"),
            {busan, minguk});
    }

    std::vector<qint64> units;
    CountingCaller caller;
    std::unique_ptr<FrmProdMove_Simple_Sub> picker;
};

TEST_F(UnitPickerTest, ListsTheNeverMovedUnits)
{
    open();
    EXPECT_EQ(QStringLiteral("물품 검색(고유장비)"), picker->windowTitle());
    EXPECT_EQ(QStringList({QStringLiteral("S-1"), QStringLiteral("S-3"), QStringLiteral("S-5")}), listed());
    EXPECT_TRUE(testMessages().records().empty());

    // F5 inside the open picker once every unit has moved: an empty grid and no message.
    MovementBuilder(units[0]).kind(kIn).to(seoul, daehan).counts(1, 0, 1, 0).insert();
    MovementBuilder(units[2]).kind(kIn).to(seoul, daehan).counts(1, 0, 1, 0).insert();
    MovementBuilder(units[4]).kind(kIn).to(seoul, daehan).counts(1, 0, 1, 0).insert();
    Press(*picker, Qt::Key_F5);
    EXPECT_EQ(0, picker->MaxRows());
    EXPECT_TRUE(testMessages().records().empty());

    // Goods without any product at all: the floating message, while shown.
    picker->SetFormMode(nullptr, QStringLiteral("없는장비"), QString(), ClientCode(minguk), SiteCode(busan));
    Press(*picker, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());
}

// Ticks: a click only in "선택", a double-click anywhere (in "선택" the click and the double-click
// cancel out), every character key and Enter on the active row; F5 clears them.
TEST_F(UnitPickerTest, TickingByMouseAndKeys)
{
    open();
    QWidget* view = picker->spList().viewport();
    const struct {
        const char* step;
        std::function<void()> act;
        QStringList expected;
    } steps[] = {
        {"click in 선택", [&] { QTest::mouseClick(view, Qt::LeftButton, {}, centre(2, 1)); }, {"S-1*", "S-3", "S-5"}},
        {"click in 물품CODE", [&] { QTest::mouseClick(view, Qt::LeftButton, {}, centre(3, 2)); }, {"S-1*", "S-3", "S-5"}},
        {"double-click in 물품CODE",
         [&] {
             QTest::mouseClick(view, Qt::LeftButton, {}, centre(3, 2));
             QTest::mouseDClick(view, Qt::LeftButton, {}, centre(3, 2));
         },
         {"S-1*", "S-3*", "S-5"}},
        {"double-click in 선택",
         [&] {
             QTest::mouseClick(view, Qt::LeftButton, {}, centre(2, 1));
             QTest::mouseDClick(view, Qt::LeftButton, {}, centre(2, 1));
         },
         {"S-1*", "S-3*", "S-5"}},
        {"Space on row 3",
         [&] {
             picker->spList().SetActiveCell(3, 3);
             QTest::keyClick(&picker->spList(), Qt::Key_Space);
         },
         {"S-1*", "S-3*", "S-5*"}},
        {"Enter on row 3", [&] { QTest::keyClick(&picker->spList(), Qt::Key_Return); }, {"S-1*", "S-3*", "S-5"}},
        {"a letter on row 3", [&] { QTest::keyClick(&picker->spList(), Qt::Key_A); }, {"S-1*", "S-3*", "S-5*"}},
        {"F5", [&] { Press(*picker, Qt::Key_F5); }, {"S-1", "S-3", "S-5"}},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(s.expected, listed()) << s.step;
    }
}

TEST_F(UnitPickerTest, ConfirmingStocksTheTickedUnitsIn)
{
    open();
    picker->ToggleRow(1);
    picker->ToggleRow(3);
    testMessages().answer(vbNo);
    picker->findChild<QPushButton*>(QStringLiteral("btnSel"))->click();
    EXPECT_EQ(QStringLiteral("현장 : 부산현장\r\n협력업체 : 민국산업\r\n\r\n위 현장으로 선택한 장비를 입고하시겠습니까?\r\n\r\n"
                             "(입고 시 취소가 불가능합니다.)"),
              testMessages().lastBox().text);
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(QStringList({QStringLiteral("S-1*"), QStringLiteral("S-3"), QStringLiteral("S-5*")}), listed());
    EXPECT_TRUE(caller.counts.isEmpty());
    EXPECT_EQ(0, stockIns());

    testMessages().answer(vbYes);
    picker->findChild<QPushButton*>(QStringLiteral("btnSel"))->click();
    EXPECT_EQ(QList<qint32>({2}), caller.counts);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(2, stockIns());
    EXPECT_EQ(
        1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ? AND pmove_in_site = ?"), {units[0], busan}));
    EXPECT_EQ(
        1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ? AND pmove_in_site = ?"), {units[4], busan}));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product_move_log")));
}

TEST_F(UnitPickerTest, ConfirmingWithoutTicksTellsZero)
{
    open();
    testMessages().answer(vbYes);
    picker->ConfirmUnitStockIn();
    EXPECT_EQ(QList<qint32>({0}), caller.counts);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(0, stockIns());
}

// A unit the database refuses gets its message; the others are still written and counted.
TEST_F(UnitPickerTest, RefusedUnitLeavesTheOthersWritten)
{
    exec(QStringLiteral("CREATE TRIGGER refuse_unit BEFORE INSERT ON product_move WHEN NEW.prod_code = %1 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(units[2]));
    open();
    for (int r = 1; r <= 3; ++r)
        picker->ToggleRow(r);
    testMessages().answer(vbYes);
    picker->ConfirmUnitStockIn();
    EXPECT_TRUE(testMessages().boxTexts().contains(QStringLiteral("S-3물품의 입고가 정상적으로 이루어지지 않았습니다.")));
    EXPECT_EQ(QList<qint32>({2}), caller.counts);
    EXPECT_EQ(2, stockIns());
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ?"), {units[2]}));
}

// A failure that is no rule of the table refusing the unit (here an error the engine survives, with the
// transaction still open) ends the whole batch: the unit written before it is taken back, the one after it
// is never written, and every ticked unit is said to have failed.
TEST_F(UnitPickerTest, AFailureThatIsNotTheUnitsOwnStopsTheBatch)
{
    exec(QStringLiteral("CREATE TRIGGER fail_unit BEFORE INSERT ON product_move WHEN NEW.prod_code = %1 "
                        "BEGIN SELECT abs(-9223372036854775807 - 1); END")
             .arg(units[2]));
    open();
    for (int r = 1; r <= 3; ++r)
        picker->ToggleRow(r);
    testMessages().answer(vbYes);
    picker->ConfirmUnitStockIn();
    EXPECT_EQ(QList<qint32>({0}), caller.counts);
    EXPECT_EQ(0, stockIns());
    const QStringList boxes = testMessages().boxTexts();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const QString& t) {
        return t.contains(QStringLiteral("integer overflow"));
    })) << boxes.join(QLatin1Char('|')).toStdString();
    for (const char* code : {"S-1", "S-3", "S-5"})
        EXPECT_TRUE(boxes.contains(QLatin1String(code) + QStringLiteral("물품의 입고가 정상적으로 이루어지지 않았습니다.")))
            << code;
}

// The program's connection writes through a file layer that fails a chosen write.
class UnitPickerFaultTest : public UnitPickerTest {
public:
    void SetUp() override
    {
        UnitPickerTest::SetUp();
        DBTerminate();
        vfs = std::make_unique<WriteFaultVfs>();
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    }
    void TearDown() override
    {
        picker.reset();
        DBTerminate();
        vfs.reset();
        UnitPickerTest::TearDown();
    }
    std::unique_ptr<WriteFaultVfs> vfs;
};

// A write that fails with an I/O error or a full disk, at each write of the stock-in in turn: the
// count told to the caller and the messages say what is in the ledger. The engine has rolled the
// transaction back by then: no later unit is written one by one outside it, and no unit that stands in
// the ledger is called failed.
TEST_F(UnitPickerFaultTest, FailedWriteStopsTheBatchAndTellsWhatWasWritten)
{
    const struct {
        const char* name;
        int resultCode;
    } faults[] = {
        {"input/output error", SQLITE_IOERR_WRITE},
        {"full disk", SQLITE_FULL},
    };
    const QStringList refusals = {QStringLiteral("S-1물품의 입고가 정상적으로 이루어지지 않았습니다."),
                                  QStringLiteral("S-3물품의 입고가 정상적으로 이루어지지 않았습니다."),
                                  QStringLiteral("S-5물품의 입고가 정상적으로 이루어지지 않았습니다.")};
    for (const auto& fault : faults) {
        bool faultMissed = false;
        for (int nth = 1; !faultMissed && nth <= 400; ++nth) {
            SCOPED_TRACE(QStringLiteral("%1 at write %2").arg(QLatin1String(fault.name)).arg(nth).toStdString());
            caller.counts.clear();
            testMessages().clear();
            open();
            for (int r = 1; r <= 3; ++r)
                picker->ToggleRow(r);
            testMessages().answer(vbYes);
            vfs->failWrite(nth, fault.resultCode);
            picker->ConfirmUnitStockIn();
            faultMissed = !vfs->failed();
            vfs->disarm();

            ASSERT_EQ(1, caller.counts.size());
            EXPECT_EQ(caller.counts.front(), stockIns());
            if (faultMissed) {
                EXPECT_EQ(3, caller.counts.front());
            } else {
                EXPECT_EQ(0, caller.counts.front()) << "a failed write leaves nothing of the batch";
                for (const QString& text : refusals)
                    EXPECT_TRUE(testMessages().boxTexts().contains(text)) << text.toStdString();
            }
            exec(QStringLiteral("DELETE FROM product_move WHERE pmove_check = '입고' AND prod_code IN (?, ?, ?)"),
                 {units[0], units[2], units[4]});
        }
        EXPECT_TRUE(faultMissed) << "every write of the stock-in was tried";
    }
}

}  // namespace
