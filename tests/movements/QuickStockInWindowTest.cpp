// The quick stock-in window driven as a user drives it: the matrix after 조회, the double-click on a
// stock cell for ordinary goods (the prefilled entry dialog) and for unique equipment (the unit
// picker), the refusals, and the cell rewritten afterwards with the totals of its column.
#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "MovementWindowFixture.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/Register.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdMove_Simple.h"
#include "movements/windows/FrmProdMove_Simple_Sub.h"
#include "support/StampedKeys.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/MdiHost.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/MovementBuilder.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"

namespace {

using namespace MovementKind;
using Box = FrmProdMove_Sub::Box;
using WindowLook::expectNothingCutOff;
using WindowLook::grab;

// Runs the quick stock-in window inside an MdiHost over two assigned locations that already hold
// rebar. The tests query with F5, find a cell by goods name and by site and client code, and start
// a stock-in there. Dialogs opened by that are operated by drivers pushed beforehand, and the
// results are read from the cell, the total rows and product_move.
class QuickStockInTest : public MovementWindowTest {
public:
    void SetUp() override
    {
        MovementWindowTest::SetUp();
        // The matrix has a row for each assigned pair of site and client; these calls provide the
        // two rows the tests look for.
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
        ASSERT_EQ(1, ClientSiteRepo::assign(minguk, busan));
        // The third count is the usable quantity coming in. With the 7 of the next line the rebar
        // column starts at 10 + 7 = 17.
        MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 10, 0).insert();
        MovementBuilder(rebar).kind(kIn).to(busan, minguk).counts(0, 0, 7, 0).insert();
    }
    void TearDown() override
    {
        host.reset();
        // A driver that a failed test left unused would otherwise operate the first dialog of a
        // later test.
        DialogService::clearDrivers();
        MovementWindowTest::TearDown();
    }

    /// The window opened as the main window opens it and queried with F5.
    FrmProdMove_Simple& openQueried()
    {
        FrmProdMove_Simple& window = host.open<FrmProdMove_Simple>();
        Press(window, Qt::Key_F5);
        return window;
    }
    // Finds the column of a goods name by its column tag, starting at 5 because the first four
    // columns describe the location. The separator is part of the comparison, so a name that is
    // only the beginning of another does not match. The first match wins, and 0 means there is
    // none, as columns count from 1.
    static int colOf(const SpreadGrid& grid, const QString& name)
    {
        for (int c = 5; c <= grid.MaxCols(); ++c) {
            if (grid.ColTagOf(c).startsWith(name + QStringLiteral("/././")))
                return c;
        }
        return 0;
    }
    // Finds a location's row by the site code in column 1 and the client code in column 3, both
    // held as text. It returns 0 if the pair has no row, so callers check for that before using
    // it.
    static int rowOf(const SpreadGrid& grid, qint64 site, qint64 client)
    {
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            if (grid.sheet().text(1, r) == QString::number(site) && grid.sheet().text(3, r) == QString::number(client))
                return r;
        }
        return 0;
    }
    // Reads what the cell shows, not its raw value: a cell without stock gives an empty text, not
    // "0".
    static QString cell(const SpreadGrid& grid, int col, int row) { return grid.sheet().displayText(col, row); }
    /// The three total rows of a column: "현 장 계", "중기사업소", "합    계".
    static QStringList totalsOf(const SpreadGrid& grid, int col)
    {
        // The totals are the last three rows, so they are counted from the end and stay right
        // however many locations there are.
        return {cell(grid, col, grid.MaxRows() - 2), cell(grid, col, grid.MaxRows() - 1), cell(grid, col, grid.MaxRows())};
    }
    static QStringList totals(const QString& sites, const QString& depot, const QString& all) { return {sites, depot, all}; }
    /// A double-click on a goods cell, as the user's mouse makes it.
    static void doubleClick(SpreadGrid& grid, int col, int row)
    {
        // Scrolls first, because a click on a cell outside the visible part would not hit it. The
        // call goes through QAbstractItemView so that its public scrollTo is used. The model
        // counts rows and columns from 0 and the sheet from 1, hence the two subtractions.
        static_cast<QAbstractItemView&>(grid).scrollTo(grid.model()->index(row - 1, col - 1));
        const QRect rect = grid.visualRect(grid.model()->index(row - 1, col - 1));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Counts the movements that have exactly the form the unit picker writes: a stock-in from the
    // pair (1, 1), one piece out and one in, no grades, no dates and no daily price. A row that
    // differs in any of these is not counted, so a wrong field shows up as a number too low.
    static int unitStockIns(qint64 site, qint64 client)
    {
        return DBGetCount(
            QStringLiteral("product_move"),
            QStringLiteral("pmove_check = '입고' AND pmove_out_site = 1 AND pmove_out_client = 1 AND pmove_in_site = ? "
                           "AND pmove_in_client = ? AND pmove_in_count = 1 AND pmove_out_count = 1 AND pmove_in_quality = 0 "
                           "AND pmove_out_quality = 0 AND pmove_date_in = '' AND pmove_date_access = '' AND pmove_price_day = 0 "
                           "AND pmove_insemp = 2 AND billm_code = 1"),
            {site, client});
    }

    MdiHost host;
};

TEST_F(QuickStockInTest, OpensEmptyAndQueriesOnF5)
{
    auto* window = &host.open<FrmProdMove_Simple>();
    EXPECT_EQ(QStringLiteral("물품 간편 입고"), window->windowTitle());
    // SetUp has already stored stock for two locations, so an empty grid means that no query ran,
    // not that there was nothing to find.
    EXPECT_EQ(0, window->spList().MaxRows()) << "nothing is queried at opening";
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnRecAdd"))->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnRecEdit"))->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnRecDel"))->isEnabled());
    EXPECT_EQ(QStringLiteral("모두보기"), window->findChild<QComboBox*>(QStringLiteral("cmbSelect"))->currentText());

    Press(*window, Qt::Key_F5);
    const SpreadGrid& grid = window->spList();
    const int col = colOf(grid, QStringLiteral("철근"));
    ASSERT_GT(col, 0);
    EXPECT_EQ(QStringLiteral("10"), cell(grid, col, rowOf(grid, seoul, daehan)));
    EXPECT_EQ(QStringLiteral("7"), cell(grid, col, rowOf(grid, busan, minguk)));
    // The last row is the grand total, 10 + 7.
    EXPECT_EQ(QStringLiteral("17"), cell(grid, col, grid.MaxRows()));
    EXPECT_TRUE(testMessages().records().empty());
}

// The filters apply at the next 조회 only; a query without any location shows its message and still
// has the three total rows.
TEST_F(QuickStockInTest, FiltersWaitForTheQuery)
{
    // This product has no movement at all and still gets a column, as the check on its name below
    // shows.
    ProductBuilder().name(QStringLiteral("합판")).ordinary().className(QStringLiteral("자재")).insert();
    FrmProdMove_Simple& window = openQueried();
    auto* classes = window.findChild<QComboBox*>(QStringLiteral("cmbSelect"));
    EXPECT_NE(-1, classes->findText(QStringLiteral("자재")));
    SpreadGrid& grid = window.spList();
    const int before = grid.MaxCols();
    ASSERT_GT(colOf(grid, QStringLiteral("합판")), 0);

    window.findChild<DUText*>(QStringLiteral("txtInput"))->setText(QStringLiteral("합판"));
    // The text alone changes nothing: the matrix keeps its columns until F5.
    EXPECT_EQ(before, grid.MaxCols());
    Press(window, Qt::Key_F5);
    // Four location columns and the one goods column that passes the filter.
    EXPECT_EQ(5, grid.MaxCols());
    EXPECT_GT(colOf(grid, QStringLiteral("합판")), 0);

    // Without assigned pairs there are no location rows, although the movements are still stored.
    exec("DELETE FROM client_site");
    testMessages().clear();
    Press(window, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());
    ASSERT_EQ(3, grid.MaxRows());
    // The captions of the total rows are in column 4. With no locations the grand total is row 3,
    // the last of the three.
    EXPECT_EQ(QStringLiteral("합    계"), grid.sheet().text(4, 3));
}

// Ordinary goods: the entry dialog opens prefilled for the cell's location and goods; saved or
// cancelled, the cell then shows the location's usable count, and the totals of its column follow it.
TEST_F(QuickStockInTest, OrdinaryGoodsThroughTheEntryDialog)
{
    FrmProdMove_Simple& window = openQueried();
    SpreadGrid& grid = window.spList();
    const int col = colOf(grid, QStringLiteral("철근"));
    const int row = rowOf(grid, seoul, daehan);
    ASSERT_TRUE(col > 0 && row > 0);

    QStringList seen;
    // The driver waits for the next dialog, so it is pushed before the double-click that opens it.
    DialogService::pushDriver([&](QDialog& d) {
        auto& entry = dynamic_cast<FrmProdMove_Sub&>(d);
        const auto box = [&](int i) { return entry.findChild<DUText*>(QStringLiteral("txtData_%1").arg(i)); };
        // Records the prefilled texts before anything is typed, so they show what the window
        // passed for the clicked cell.
        seen << box(Box::InSite)->Text() + QStringLiteral("/") + box(Box::InClient)->Text() + QStringLiteral("/")
                    + box(Box::Goods)->Text();
        Activate(entry);
        TypeInto(box(Box::InCount), QStringLiteral("4"));
        // One piece with a grade is saved next to the four usable ones. The cell must show 10 + 4
        // = 14, not 15.
        TypeInto(box(Box::InQuality), QStringLiteral("1"));
        Press(entry, Qt::Key_F2);
    });
    doubleClick(grid, col, row);
    EXPECT_EQ(QStringList({QStringLiteral("서울현장/대한건설/철근")}), seen);
    EXPECT_EQ(QStringLiteral("14"), cell(grid, col, row)) << "the grade is not shown";
    // The sites' total follows at once, 14 + 7 = 21, and the depot's stays empty.
    EXPECT_EQ(totals(QStringLiteral("21"), QString(), QStringLiteral("21")), totalsOf(grid, col));

    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    // A wrong number is put in on purpose. If closing the dialog left the cell alone it would
    // still show 99, so the 14 below must have been read from the stored movements, and the total
    // must be 21 and not 99 + 7.
    grid.sheet().setValue(col, row, 99);
    doubleClick(grid, col, row);
    EXPECT_EQ(QStringLiteral("14"), cell(grid, col, row)) << "a cancelled entry rewrites the current count";
    EXPECT_EQ(totals(QStringLiteral("21"), QString(), QStringLiteral("21")), totalsOf(grid, col));
    EXPECT_EQ(0, DialogService::pendingDrivers());

    // A full query has to give the same totals as the rewriting of the single cell did.
    Press(window, Qt::Key_F5);
    EXPECT_EQ(totals(QStringLiteral("21"), QString(), QStringLiteral("21")), totalsOf(grid, col));
}

// A stock-in in the row of the depot pair (2, 2) goes to (2, 2) and counts in "중기사업소" at once.
TEST_F(QuickStockInTest, StockInAtTheDepotCountsInTheDepotTotal)
{
    ASSERT_TRUE(ClientSiteRepo::isAssigned(2, 2)) << "every new database assigns the depot's client to the depot";
    FrmProdMove_Simple& window = openQueried();
    SpreadGrid& grid = window.spList();
    const int col = colOf(grid, QStringLiteral("철근"));
    const int row = rowOf(grid, 2, 2);
    ASSERT_TRUE(col > 0 && row > 0);
    // Nothing is stored at the depot yet, so its total is empty and the 3 that follows can only
    // come from this stock-in.
    EXPECT_EQ(QString(), cell(grid, col, grid.MaxRows() - 1));
    DialogService::pushDriver([&](QDialog& d) {
        Activate(d);
        TypeInto(d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(Box::InCount)), QStringLiteral("3"));
        Press(d, Qt::Key_F2);
    });
    doubleClick(grid, col, row);
    EXPECT_EQ(QStringLiteral("3"), cell(grid, col, row));
    // The depot's 3 stay out of the sites' total, which remains 17; only the grand total takes
    // both, 17 + 3 = 20.
    EXPECT_EQ(totals(QStringLiteral("17"), QStringLiteral("3"), QStringLiteral("20")), totalsOf(grid, col));
    // Looks at the stored stock itself, to show that the goods went to the pair (2, 2) and not
    // just into the displayed cell.
    EXPECT_EQ(3.0, MovementRepo::stockAt(StockLocation(SiteCode(2), ClientCode(2)), rebar).count);
    Press(window, Qt::Key_F5);
    EXPECT_EQ(totals(QStringLiteral("17"), QStringLiteral("3"), QStringLiteral("20")), totalsOf(grid, col));
}

// Cells that take no stock-in: total rows, headers and the location columns open nothing.
TEST_F(QuickStockInTest, DoubleClicksOutsideTheStockCellsDoNothing)
{
    FrmProdMove_Simple& window = openQueried();
    SpreadGrid& grid = window.spList();
    const int col = colOf(grid, QStringLiteral("철근"));
    const int row = rowOf(grid, seoul, daehan);
    // The three total rows, the header as row 0 and row -1, and three of the location columns in a
    // row that does take stock-ins in its goods columns.
    const struct {
        int col;
        int row;
    } cases[] = {{col, grid.MaxRows()},
                 {col, grid.MaxRows() - 1},
                 {col, grid.MaxRows() - 2},
                 {col, 0},
                 {col, -1},
                 {2, row},
                 {4, row},
                 {1, row}};
    for (const auto& c : cases) {
        // Called directly, because rows 0 and -1 have no cell in the model that a mouse click
        // could be aimed at.
        window.StockIn(c.col, c.row);
        EXPECT_TRUE(testMessages().records().empty()) << c.col << "," << c.row;
    }
    // The stock cell in the row used by the cases still shows its count from the query.
    EXPECT_EQ(QStringLiteral("10"), cell(grid, col, row));
}

// The refusals of a double-click, each one box and the matrix unchanged.
TEST_F(QuickStockInTest, RefusedStockIns)
{
    // One product named 발전기 has a goods code and the next one is ordinary, so the name alone does
    // not tell whether the group is unique equipment.
    const qint64 mixed = ProductBuilder().name(QStringLiteral("발전기")).goodsCode(QStringLiteral("G-1")).insert();
    ProductBuilder().name(QStringLiteral("발전기")).ordinary().insert();
    // Differs from the fixture's rebar only in the case of the specification, d13 against D13.
    // Both fall into one column, which then stands for two products.
    ProductBuilder().name(QStringLiteral("철근")).stand(QStringLiteral("d13")).ordinary().office(2).insert();
    const qint64 gone = ProductBuilder().name(QStringLiteral("앵커")).ordinary().insert();
    const qint64 moved = ProductBuilder().name(QStringLiteral("측량기")).goodsCode(QStringLiteral("S-1")).insert();
    // The only unit of this name has already moved once, so no never-moved unit is left to offer.
    MovementBuilder(moved).kind(kOut).from(busan, minguk).to(1, 1).counts(1, 0, 0, 0).insert();
    (void)mixed;

    FrmProdMove_Simple& window = openQueried();
    SpreadGrid& grid = window.spList();
    // Deleted after the query, so the column is still on the screen while the product behind it is
    // gone.
    exec(QStringLiteral("DELETE FROM product WHERE prod_code = ?"), {gone});
    const int row = rowOf(grid, seoul, daehan);
    const struct {
        const char* goods;
        const char* message;
    } cases[] = {
        {"앵커", "장비가 존재하지 않습니다."},
        {"발전기", "고유장비 여부가 명확하지 않습니다."},
        {"철근", "동일한 물품명과 규격을 가진 서로 다른 물품이 존재합니다."},
        {"측량기", "검색된 자료가 존재하지 않습니다."},
    };
    for (const auto& c : cases) {
        testMessages().clear();
        const int col = colOf(grid, QString::fromUtf8(c.goods));
        ASSERT_GT(col, 0) << c.goods;
        const QString before = cell(grid, col, row);
        window.StockIn(col, row);
        // Exactly one box for each refusal, so no second message or question follows it.
        EXPECT_EQ(QStringList({QString::fromUtf8(c.message)}), testMessages().boxTexts()) << c.goods;
        EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_EQ(before, cell(grid, col, row)) << c.goods;
    }
    EXPECT_EQ(0, DialogService::pendingDrivers());
}

// Unique equipment: the picker lists the never-moved units of the group ("ABC" and "abc" are one),
// three ticked units are stocked in and added to the cell; answering No adds nothing.
TEST_F(QuickStockInTest, UniqueEquipmentThroughTheUnitPicker)
{
    // Five units whose names alternate between "ABC" for odd and "abc" for even numbers. They are
    // meant to share one column, and the keys are kept so that the first can be moved.
    std::vector<qint64> units;
    for (int i = 1; i <= 5; ++i)
        units.push_back(ProductBuilder()
                            .name(i % 2 ? QStringLiteral("ABC") : QStringLiteral("abc"))
                            .goodsCode(QStringLiteral("U-%1").arg(i))
                            .insert());
    // U-1 now has a movement, so the picker must leave it out, and the column starts with 1 piece
    // at Seoul.
    MovementBuilder(units[0]).kind(kIn).to(seoul, daehan).counts(1, 0, 1, 0).insert();
    FrmProdMove_Simple& window = openQueried();
    SpreadGrid& grid = window.spList();
    const int col = colOf(grid, QStringLiteral("ABC"));
    const int row = rowOf(grid, busan, minguk);
    ASSERT_TRUE(col > 0 && row > 0);
    EXPECT_EQ(QString(), cell(grid, col, row));

    QStringList listed;
    DialogService::pushDriver([&](QDialog& d) {
        auto& picker = dynamic_cast<FrmProdMove_Simple_Sub&>(d);
        // Reads the goods codes before any tick, so the list is what the picker offered when it
        // opened.
        for (int r = 1; r <= picker.MaxRows(); ++r)
            listed << picker.spList().sheet().text(3, r);
        // Rows 1, 2 and 4 are U-2, U-3 and U-5; U-4 stays unticked for the second round.
        picker.ToggleRow(1);
        picker.ToggleRow(2);
        picker.ToggleRow(4);
        // The answer has to be ready before the confirmation asks its question in the next call.
        testMessages().answer(vbYes);
        picker.ConfirmUnitStockIn();
    });
    doubleClick(grid, col, row);
    EXPECT_EQ(QStringList({QStringLiteral("U-2"), QStringLiteral("U-3"), QStringLiteral("U-4"), QStringLiteral("U-5")}), listed);
    EXPECT_EQ(QStringLiteral("3"), cell(grid, col, row));
    // The 1 piece at Seoul and the 3 new ones at Busan make 4.
    EXPECT_EQ(totals(QStringLiteral("4"), QString(), QStringLiteral("4")), totalsOf(grid, col));
    EXPECT_EQ(3, unitStockIns(busan, minguk));
    // Unlike a save in the purchase dialog, a stock-in through the picker writes no log row.
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product_move_log")));

    DialogService::pushDriver([&](QDialog& d) {
        auto& picker = dynamic_cast<FrmProdMove_Simple_Sub&>(d);
        // Only U-4 is left: U-1 was moved at the start and the other three have just been stocked
        // in.
        EXPECT_EQ(1, picker.MaxRows());
        picker.ToggleRow(1);
        testMessages().answer(vbNo);
        picker.ConfirmUnitStockIn();
        EXPECT_TRUE(picker.isTicked(1)) << "No keeps the ticks";
        // After No the picker stays open with its ticks, so the driver has to close it for the
        // double-click to return.
        d.reject();
    });
    doubleClick(grid, col, row);
    EXPECT_EQ(QStringLiteral("3"), cell(grid, col, row));
    EXPECT_EQ(3, unitStockIns(busan, minguk));
}

// The unit picker opens on a double-click while keys may still wait: Space typed before it showed ticks no
// unit; pressed once it shows, right behind the double-click that asked for it, it ticks the active one.
TEST_F(QuickStockInTest, TheUnitPickerTakesOnlyKeysPressedAfterItShowed)
{
    ProductBuilder().name(QStringLiteral("ABC")).goodsCode(QStringLiteral("U-1")).insert();
    const qint64 moved = ProductBuilder().name(QStringLiteral("ABC")).goodsCode(QStringLiteral("U-2")).insert();
    // U-2 has moved, so the picker shows U-1 alone and row 1 is the unit the Space key acts on.
    MovementBuilder(moved).kind(kIn).to(seoul, daehan).counts(1, 0, 1, 0).insert();
    FrmProdMove_Simple& window = openQueried();
    SpreadGrid& grid = window.spList();
    const int col = colOf(grid, QStringLiteral("ABC"));
    const int row = rowOf(grid, busan, minguk);
    ASSERT_TRUE(col > 0 && row > 0);
    // The helper gets the action that opens the picker, the key with its text, and a test for its
    // effect, here the tick in row 1.
    StampedKeys::expectOnlyKeysPressedAfterItShowedAct(
        [&] { doubleClick(grid, col, row); }, Qt::Key_Space, QStringLiteral(" "),
        [](QDialog& d) { return dynamic_cast<FrmProdMove_Simple_Sub&>(d).isTicked(1); }, true);
    // A tick alone stores nothing; only the confirmation writes movements.
    EXPECT_EQ(0, unitStockIns(busan, minguk)) << "closed without 완료";
}

// Both windows as a user sees them: no control outside its bar or window, every caption fitting, at the
// size they open with and (the quick stock-in window) at a small size. With EQUIP_GRAB_DIR set, each is
// also written there as a PNG.
TEST_F(QuickStockInTest, Look)
{
    // Set before the windows are built, so that they are checked in the style the program runs
    // with.
    g_bUseFormStyle = true;
    FrmProdMove_Simple& window = openQueried();
    for (const QSize size : {QSize(1200, 700), QSize(700, 400)}) {
        // The parent is the MDI frame around the window; its size is the one a user changes, and
        // the window inside follows.
        window.parentWidget()->resize(size);
        QCoreApplication::processEvents();
        expectNothingCutOff(window);
        // The bars are checked one by one as well, because a control can stick out of its bar and
        // still lie within the window.
        for (SSPanel* bar : window.findChildren<SSPanel*>())
            expectNothingCutOff(*bar);
    }
    grab(*window.parentWidget(), "FrmProdMove_Simple");

    const qint64 unit = ProductBuilder().name(QStringLiteral("측량기")).goodsCode(QStringLiteral("S-1")).insert();
    ASSERT_GT(unit, 0);
    FrmProdMove_Simple_Sub picker;
    // Takes the client before the site, the reverse of the order in to(site, client). The empty
    // text stands for the specification, which the unit above does not set.
    picker.SetFormMode(&window, QStringLiteral("측량기"), QString(), ClientCode(daehan), SiteCode(seoul));
    // Fills the list before the picker is shown, so that it is checked and pictured with a unit in
    // it.
    picker.Refresh_Sheet();
    picker.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(picker);
    for (SSPanel* bar : picker.findChildren<SSPanel*>())
        expectNothingCutOff(*bar);
    grab(picker, "FrmProdMove_Simple_Sub");
}

// The main window's entry "간편 입고" opens the one quick stock-in window.
TEST_F(QuickStockInTest, MainWindowEntry)
{
    // Starts from an empty registry, so that the entry can only work through the windows
    // registered in the next line.
    ChildWindowRegistry::clear();
    RegisterMovementsWindows();
    auto* window = new frmMain;
    window->show();
    QAction* entry = window->findChild<QAction*>(QStringLiteral("mnuProduct_SimpleMove"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    // The second trigger must find the window opened by the first and not add another, hence the
    // count of 1.
    entry->trigger();
    EXPECT_EQ(1, window->mdiArea()->subWindowList().size());
    EXPECT_NE(nullptr, window->findChildWindow(QStringLiteral("FrmProdMove_Simple")));
    // With the attribute off, closing the window does not delete it, so the explicit delete below
    // is the only one.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    ChildWindowRegistry::clear();
}

}  // namespace
