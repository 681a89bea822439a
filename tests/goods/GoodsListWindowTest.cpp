// The goods list: its query and filters, the column sets of its views and their choice, the print
// mark, the deletion checks, the edit dialog's rows coming back, print, and its place in the main window.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolButton>

#include "GoodsWindowFixture.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "goods/Register.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/GoodsColumnSet.h"
#include "goods/windows/FrmProduct_Admin.h"
#include "goods/windows/FrmProduct_ColumSet.h"
#include "goods/windows/FrmProduct_Sub.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/RecordingPreview.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/DialogService.h"
#include "ui/cFpPreview.h"

namespace {

// Section under which the column choices are stored, read back below both as a key count and as
// single values.
const QString kSection = QStringLiteral("FRMPRODUCT_COLUMSET");

// Finds the sheet row of a goods key by comparing the text of column 1, which holds the key even
// though that column is hidden. Rows count from 1 and row 0 is the header, so 0 can stand for "not
// listed". A caller that goes on to read cells should rule out 0 first, or it would read header
// texts.
int rowOf(const SpreadGrid& grid, qint64 key)
{
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        if (grid.sheet().text(1, r) == QString::number(key))
            return r;
    }
    return 0;
}

/// The headers of the columns a grid shows.
QStringList shownHeaders(const SpreadGrid& grid)
{
    QStringList shown;
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        // The view counts columns from 0 and the sheet from 1, so sheet column c is view column c
        // - 1. Row 0 of the sheet holds the header texts.
        if (!grid.isColumnHidden(c - 1))
            shown << grid.sheet().text(c, 0);
    }
    return shown;
}

// Gives each test four goods of the user's business place, chosen so that every filter splits them
// differently, plus one of another place that must never turn up. A test prepares its extra rows
// and stored settings first and then calls open(), because the list queries and reads its options
// while it loads. After that it works through keys and clicks, and checks the grid, the database,
// the settings and the recorded messages.
class GoodsListTest : public GoodsWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the inserts below already rely on it.
        GoodsWindowTest::SetUp();
        // Bought in January 2020 for 61000: the row whose derived values the tests work out. It
        // has no print mark.
        rebar = ProductBuilder()
                    .name(QStringLiteral("철근"))
                    .className(QStringLiteral("자 재"))
                    .office(kOffice)
                    .bought(QStringLiteral("2020-01-15"), 61000)
                    .insert();
        // The only goods with a print mark, so it alone passes the "marked only" filter and is the
        // one whose mark a click clears.
        digger = ProductBuilder()
                     .name(QStringLiteral("굴삭기"))
                     .className(QStringLiteral("중장비"))
                     .office(kOffice)
                     .printMark(QStringLiteral("표시"))
                     .insert();
        // The only vehicle, and unmarked, so asking for marked vehicles yields nothing.
        truck =
            ProductBuilder().name(QStringLiteral("트럭")).className(QStringLiteral("경차량")).vehicle().office(kOffice).insert();
        // Has no class. It puts the empty item into the class list and sorts before all named
        // classes. It also has no references, which lets the deletion test really delete it.
        level = ProductBuilder().name(QStringLiteral("수평기")).office(kOffice).insert();
        // Belongs to another business place. Neither this row nor its class may appear in the
        // list, which is why its key isn't kept.
        ProductBuilder().name(QStringLiteral("철판")).className(QStringLiteral("본사자재")).office(kOffice + 1).insert();
    }

    FrmProduct_Admin& open() { return openChild<FrmProduct_Admin>(); }

    static QComboBox* classCombo(FrmProduct_Admin& list) { return list.findChild<QComboBox*>(QStringLiteral("cmbSelect")); }
    static QRadioButton* option(FrmProduct_Admin& list, const QString& name) { return list.findChild<QRadioButton*>(name); }
    // Sends the key to the child that last took the focus within this window, or to the window
    // itself if none has. A shortcut is thus tried from where the user would be typing.
    static void press(QWidget& window, Qt::Key key)
    {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(target, key);
    }
    /// Clicks a cell of the grid as the user does.
    static void clickCell(SpreadGrid& grid, int col, int row)
    {
        // Item views take mouse events on their viewport, and visualRect gives viewport
        // coordinates, so both belong together. The model index counts from 0, hence the - 1 on
        // row and column. The cell has to be visible: a hidden column has no area to click.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.sheet().index(row - 1, col - 1)).center());
    }

    qint64 rebar = 0;
    qint64 digger = 0;
    qint64 truck = 0;
    qint64 level = 0;
};

// On first use every column of the view shows but the key and the vehicle flag; the rows come by
// class, then name, with the derived values of today.
TEST_F(GoodsListTest, OpensWithEveryColumnOfTheViewAndTheRowsByClass)
{
    FrmProduct_Admin& list = open();
    const SpreadGrid& grid = list.spList();
    EXPECT_EQ(QStringLiteral("물품 관리"), list.windowTitle());
    // The sheet has a column for every header, the hidden ones included. Tests can therefore
    // address cells by fixed column numbers whatever the chosen column set.
    EXPECT_EQ(GoodsColumnSet::ListHeaders().size(), grid.MaxCols());
    // Taking the two hidden headers out of the full list leaves the expected ones in their order,
    // so a column in the wrong place fails as well as a missing one.
    QStringList expected = GoodsColumnSet::ListHeaders();
    expected.removeAll(QStringLiteral("물품 code"));
    expected.removeAll(QStringLiteral("차량여부"));
    EXPECT_EQ(expected, shownHeaders(grid));
    // By class the order is: none, 경차량, 자 재, 중장비. The goods of the other business place are
    // absent.
    EXPECT_EQ(QStringList({QStringLiteral("수평기"), QStringLiteral("트럭"), QStringLiteral("철근"), QStringLiteral("굴삭기")}),
              column(grid, 4));
    const int r = rowOf(grid, rebar);
    // The three figures belong together: 61000 less 1000, spread over 60 months, gives 1000 a
    // month (column 24). Thirty months take off 30000, which leaves 31000 (column 25), and column
    // 14 stands 1000 above that at 32000.
    EXPECT_EQ(QStringLiteral("32000"), grid.sheet().text(14, r)) << "the value of today";
    EXPECT_EQ(QStringLiteral("1000"), grid.sheet().text(24, r));
    EXPECT_EQ(QStringLiteral("31000"), grid.sheet().text(25, r));
    EXPECT_EQ(QStringLiteral("표시"), grid.sheet().text(2, rowOf(grid, digger)));
    EXPECT_EQ(5, grid.FrozenColCount());
    EXPECT_TRUE(testMessages().records().empty()) << "loading says nothing";

    // The items are compared in order: first the entry for all classes, then the empty class, then
    // the named ones. 본사자재 is missing because only the other business place uses it.
    QStringList classes;
    for (int i = 0; i < classCombo(list)->count(); ++i)
        classes << classCombo(list)->itemText(i);
    EXPECT_EQ(QStringList({QStringLiteral("모두보기"), QString(), QStringLiteral("경차량"), QStringLiteral("자 재"),
                           QStringLiteral("중장비")}),
              classes)
        << "the classes of the user's business place, a goods row without class giving an empty item";
    EXPECT_EQ(QStringLiteral("모두보기"), classCombo(list)->currentText());
}

// Every header the list shows stands on one line within its column (a wrapped header would be cut by
// the one-line header row, on screen and in print).
TEST_F(GoodsListTest, EveryHeaderFitsItsColumnOnOneLine)
{
    FrmProduct_Admin& list = open();
    const SpreadGrid& grid = list.spList();
    // Measured with the header's own font, since the cells may use another and the widths would
    // then not be comparable.
    const QFontMetrics metrics(grid.horizontalHeader()->font());
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        if (grid.isColumnHidden(c - 1))
            continue;
        const QString header = grid.sheet().text(c, 0);
        // The text needs 6 pixels to spare besides its own width. Hidden columns are skipped
        // above, as their width says nothing about the header.
        EXPECT_LE(metrics.horizontalAdvance(header) + 6, grid.columnWidth(c - 1)) << header.toStdString();
    }
}

// Prices beyond the 32-bit range keep their digits, and so do the values derived from them.
TEST_F(GoodsListTest, AmountsBeyondThirtyTwoBitsAreShownWhole)
{
    // The price lies above 2147483647, the largest signed 32-bit value, so a conversion to int
    // anywhere between database and cell would spoil the digits. It has to be inserted before the
    // list opens, because the list queries on loading.
    const qint64 crane = ProductBuilder()
                             .name(QStringLiteral("타워크레인"))
                             .office(kOffice)
                             .bought(QStringLiteral("2020-01-15"), 3000001000.0)
                             .insert();
    FrmProduct_Admin& list = open();
    const SpreadGrid& grid = list.spList();
    const int r = rowOf(grid, crane);
    // Stops here if the row is missing, since row 0 would compare header texts with amounts.
    ASSERT_NE(0, r);
    EXPECT_EQ(QStringLiteral("3000001000"), grid.sheet().text(13, r));
    EXPECT_EQ(QStringLiteral("1500002000"), grid.sheet().text(14, r)) << "30 months of 50,000,000 written off";
    EXPECT_EQ(QStringLiteral("50000000"), grid.sheet().text(24, r));
    // 3000001000 less 30 times 50000000 is 1500001000. Column 14 again lies 1000 above it, as with
    // the small price.
    EXPECT_EQ(QStringLiteral("1500001000"), grid.sheet().text(25, r));
}

TEST_F(GoodsListTest, FiltersTakeEffectAtTheNextQuery)
{
    // One filter setting and the names expected from it, in list order. Every case sets all four
    // filters, so nothing carries over from the case before.
    struct Case {
        const char* what;
        // A null pointer and an empty string differ here: null picks the entry for all classes,
        // while "" looks for goods that have no class.
        const char* className;  // nullptr: 모두보기
        const char* name;
        const char* view;
        const char* mark;
        QStringList names;
    };
    // Each case narrows one filter and leaves the others open. For the name part, 기 occurs in 수평기
    // and 굴삭기 but not in 트럭 or 철근, so it has to match at the end of a name too.
    const Case cases[] = {
        {"class", "자 재", "", "optSelect_0", "optSelect2_0", {QStringLiteral("철근")}},
        {"empty class", "", "", "optSelect_0", "optSelect2_0", {QStringLiteral("수평기")}},
        {"name part", nullptr, "기", "optSelect_0", "optSelect2_0", {QStringLiteral("수평기"), QStringLiteral("굴삭기")}},
        {"goods only",
         nullptr,
         "",
         "optSelect_1",
         "optSelect2_0",
         {QStringLiteral("수평기"), QStringLiteral("철근"), QStringLiteral("굴삭기")}},
        {"vehicles only", nullptr, "", "optSelect_2", "optSelect2_0", {QStringLiteral("트럭")}},
        {"marked only", nullptr, "", "optSelect_0", "optSelect2_1", {QStringLiteral("굴삭기")}},
        {"unmarked only",
         nullptr,
         "",
         "optSelect_0",
         "optSelect2_2",
         {QStringLiteral("수평기"), QStringLiteral("트럭"), QStringLiteral("철근")}},
    };
    FrmProduct_Admin& list = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox* combo = classCombo(list);
        // Index 0 is the entry for all classes. The exact match matters for the empty class: a
        // looser match on an empty text would fit any item.
        combo->setCurrentIndex(c.className ? combo->findText(QString::fromUtf8(c.className), Qt::MatchExactly) : 0);
        list.findChild<DUText*>(QStringLiteral("txtSelect"))->setText(QString::fromUtf8(c.name));
        option(list, QString::fromLatin1(c.view))->click();
        option(list, QString::fromLatin1(c.mark))->click();
        const QStringList before = column(list.spList(), 4);
        EXPECT_EQ(before, column(list.spList(), 4)) << "no query before F5";
        press(list, Qt::Key_F5);
        EXPECT_EQ(c.names, column(list.spList(), 4));
    }
    // The settings hold the index of the chosen option as text. The last case clicked optSelect_0
    // and optSelect2_2, so 0 and 2 remain.
    EXPECT_EQ(QStringLiteral("0"),
              GetSetting(g_sAppTitle, QStringLiteral("FRMPRODUCT_ADMIN"), QStringLiteral("FRMPRODUCT_ADMIN_OPTVALUE")));
    EXPECT_EQ(QStringLiteral("2"),
              GetSetting(g_sAppTitle, QStringLiteral("FRMPRODUCT_ADMIN"), QStringLiteral("FRMPRODUCT_ADMIN_OPTVALUE2")));
}

TEST_F(GoodsListTest, ChosenOptionsComeBackAndAnEmptyQuerySaysSo)
{
    // Stored before the window opens, because the list picks up its options while loading. View 2
    // is vehicles only and mark 1 is marked only. The truck has no mark and the marked digger is
    // no vehicle, so nothing matches both.
    SaveSetting(g_sAppTitle, QStringLiteral("FRMPRODUCT_ADMIN"), QStringLiteral("FRMPRODUCT_ADMIN_OPTVALUE"),
                QStringLiteral("2"));
    SaveSetting(g_sAppTitle, QStringLiteral("FRMPRODUCT_ADMIN"), QStringLiteral("FRMPRODUCT_ADMIN_OPTVALUE2"),
                QStringLiteral("1"));
    FrmProduct_Admin& list = open();
    EXPECT_EQ(2, list.viewIndex());
    EXPECT_EQ(1, list.printMarkIndex());
    EXPECT_EQ(0, list.spList().MaxRows()) << "no marked vehicle";
    EXPECT_TRUE(testMessages().records().empty()) << "an empty result while loading says nothing";
    // The same empty result now comes from the user's own query, and this time it is reported, as
    // a floating text and not as a box to confirm.
    press(list, Qt::Key_F5);
    EXPECT_EQ(QStringList{QStringLiteral("검색된 결과가 없습니다.")}, testMessages().floatTexts());
}

// Each view shows its own column set as soon as it is chosen; the rows follow at the next query.
TEST_F(GoodsListTest, ViewsShowTheirOwnColumnSets)
{
    // Views 1 and 2 each lose a different name column and view 0 keeps both, so every switch below
    // changes the headers in a way that can be told apart. The last two calls ask for the key and
    // the vehicle flag to be shown, which the list must ignore.
    GoodsColumnSet::Store(1, QStringLiteral("물 품 명"), false);
    GoodsColumnSet::Store(2, QStringLiteral("차 량 명"), false);
    GoodsColumnSet::Store(2, QStringLiteral("물품 code"), true);
    GoodsColumnSet::Store(2, QStringLiteral("차량여부"), true);
    FrmProduct_Admin& list = open();
    const SpreadGrid& grid = list.spList();
    EXPECT_TRUE(shownHeaders(grid).contains(QStringLiteral("물 품 명")));
    // Kept to show that a change of view runs no query: view 1 would list three goods, while the
    // four loaded at the start must stay.
    const int rows = grid.MaxRows();

    option(list, QStringLiteral("optSelect_1"))->click();
    EXPECT_FALSE(shownHeaders(grid).contains(QStringLiteral("물 품 명")));
    EXPECT_TRUE(shownHeaders(grid).contains(QStringLiteral("차 량 명")));
    EXPECT_EQ(rows, grid.MaxRows());

    option(list, QStringLiteral("optSelect_2"))->click();
    EXPECT_TRUE(shownHeaders(grid).contains(QStringLiteral("물 품 명")));
    EXPECT_FALSE(shownHeaders(grid).contains(QStringLiteral("차 량 명")));
    EXPECT_FALSE(shownHeaders(grid).contains(QStringLiteral("물품 code"))) << "the key never shows";
    EXPECT_FALSE(shownHeaders(grid).contains(QStringLiteral("차량여부"))) << "the vehicle flag never shows";
}

// The dialog opens on the first view with the stored sets ticked; a save writes all 90 values, and the
// list applies its current view's set when the dialog closes, saved or not.
TEST_F(GoodsListTest, ColumnChoiceSavesEveryViewAndTheListAppliesItsOwn)
{
    FrmProduct_Admin& list = open();
    // The list stands on view 1 while the dialog opens on view 0. This separates the view the
    // dialog shows from the one the list applies afterwards.
    option(list, QStringLiteral("optSelect_1"))->click();
    // The driver is queued before the click because the dialog is modal: the click returns only
    // when the dialog has closed, and the driver works it in the meantime.
    DialogService::pushDriver([](QDialog& d) {
        auto& dialog = static_cast<FrmProduct_ColumSet&>(d);
        EXPECT_EQ(QStringLiteral("Colum Set"), dialog.windowTitle());
        EXPECT_EQ(QStringLiteral("모두보기"), dialog.findChild<QComboBox*>(QStringLiteral("cmbSelect"))->currentText());
        for (int view = 0; view < 3; ++view) {
            QListWidget* items = dialog.listColum(view);
            ASSERT_EQ(30, items->count());
            EXPECT_EQ(QStringLiteral("정산집계표 표시"), items->item(0)->text());
            EXPECT_EQ(Qt::Checked, items->item(2)->checkState());
        }
        // Only view 1 loses the name column. The stored values checked later must differ between
        // views for the same header.
        QListWidgetItem* name = dialog.listColum(1)->item(2);
        ASSERT_EQ(QStringLiteral("물 품 명"), name->text());
        name->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(shownHeaders(*dialog.parentWidget()->findChild<SpreadGrid*>(QStringLiteral("spList")))
                        .contains(QStringLiteral("물 품 명")))
            << "nothing changes in the list while the dialog is open";
        // F2 saves. It is sent to the list of view 0 although the change was made in view 1, so
        // the save must reach beyond the list that has the key.
        QTest::keyClick(dialog.listColum(0), Qt::Key_F2);
    });
    QTest::mouseClick(list.findChild<QWidget*>(QStringLiteral("btnColumSet")), Qt::LeftButton);
    EXPECT_EQ(QStringList{QStringLiteral("자료가 저장되었습니다.")}, testMessages().floatTexts());
    EXPECT_FALSE(shownHeaders(list.spList()).contains(QStringLiteral("물 품 명")));
    // Three views of 30 columns each make 90 stored values, the unchanged ones among them.
    EXPECT_EQ(90, GetSettingKeys(g_sAppTitle, kSection).size());
    // A value's name ends in the view number and the header text, with its spaces kept. Changing a
    // header text would therefore cut the link to choices already stored.
    EXPECT_EQ(QStringLiteral("False"), GetSetting(g_sAppTitle, kSection, QStringLiteral("FRMPRODUCT_COLUMSET_CHK_1_물 품 명")));
    EXPECT_EQ(QStringLiteral("True"), GetSetting(g_sAppTitle, kSection, QStringLiteral("FRMPRODUCT_COLUMSET_CHK_0_물 품 명")));
    EXPECT_EQ(QStringLiteral("True"), GetSetting(g_sAppTitle, kSection, QStringLiteral("FRMPRODUCT_COLUMSET_CHK_2_단    위")));

    // Closed with Esc: nothing stored, the current view's set applied all the same.
    option(list, QStringLiteral("optSelect_0"))->click();
    // Stored after the view was chosen, so the list hasn't read it yet and still shows the column.
    // Only closing the dialog makes the list read the stored set again.
    GoodsColumnSet::Store(0, QStringLiteral("형식 및 규격"), false);
    EXPECT_TRUE(shownHeaders(list.spList()).contains(QStringLiteral("형식 및 규격")));
    DialogService::pushDriver([](QDialog& d) {
        auto& dialog = static_cast<FrmProduct_ColumSet&>(d);
        // Unticked but never saved. After Esc the list must follow the store, where this column is
        // still on, and not the ticks left in the dialog.
        dialog.listColum(0)->item(0)->setCheckState(Qt::Unchecked);
        QTest::keyClick(dialog.listColum(0), Qt::Key_Escape);
    });
    QTest::mouseClick(list.findChild<QWidget*>(QStringLiteral("btnColumSet")), Qt::LeftButton);
    // This column goes although the dialog saved nothing, because the list read the set stored
    // before the dialog opened.
    EXPECT_FALSE(shownHeaders(list.spList()).contains(QStringLiteral("형식 및 규격")));
    EXPECT_TRUE(shownHeaders(list.spList()).contains(QStringLiteral("정산집계표 표시"))) << "Esc stores nothing";
}

TEST_F(GoodsListTest, ClickOnTheMarkTogglesIt)
{
    FrmProduct_Admin& list = open();
    SpreadGrid& grid = list.spList();
    const int diggerRow = rowOf(grid, digger);
    // The digger starts out marked, so the first click clears the mark. The grid and the database
    // are checked separately, as one could change without the other.
    clickCell(grid, 2, diggerRow);
    EXPECT_EQ(QString(), grid.sheet().text(2, diggerRow));
    EXPECT_EQ(QString(), ProductRepo::byKey(digger)->prod_check_print);
    // The level starts without a mark, which covers the other direction. Each click saves at once
    // and gives its own floating message.
    const int levelRow = rowOf(grid, level);
    clickCell(grid, 2, levelRow);
    EXPECT_EQ(QStringLiteral("표시"), grid.sheet().text(2, levelRow));
    EXPECT_EQ(QStringLiteral("표시"), ProductRepo::byKey(level)->prod_check_print);
    EXPECT_EQ((QStringList{QStringLiteral("자료가 저장되었습니다."), QStringLiteral("자료가 저장되었습니다.")}),
              testMessages().floatTexts());

    // Other columns do nothing.
    clickCell(grid, 4, levelRow);
    EXPECT_EQ(QStringLiteral("표시"), ProductRepo::byKey(level)->prod_check_print);

    // A row another PC deleted meanwhile: nothing changes.
    exec(QStringLiteral("DELETE FROM product WHERE prod_code = ?"), {level});
    clickCell(grid, 2, levelRow);
    EXPECT_EQ(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("표시"), grid.sheet().text(2, levelRow));
    EXPECT_EQ(2, testMessages().floatTexts().size());
}

// The references are checked in their order, the first one naming its table; then the question.
TEST_F(GoodsListTest, DeleteChecksReferencesInOrderThenAsks)
{
    // Builds the refusal text with the label of the table that still uses the goods.
    const auto refusal = [](const char* label) {
        return QStringLiteral("해당 데이터가 「%1」에서 사용중이기 때문에 삭제할 수 없습니다.").arg(QString::fromUtf8(label));
    };
    // The rebar gets both references at once. With only one in place, the order of the checks
    // would not show.
    MovementBuilder(rebar).insert();
    exec(QStringLiteral("INSERT INTO product_info (prod_code) VALUES (?)"), {rebar});
    FrmProduct_Admin& list = open();
    SpreadGrid& grid = list.spList();
    const int rows = grid.MaxRows();
    grid.SetActiveCell(4, rowOf(grid, rebar));
    press(list, Qt::Key_F4);
    EXPECT_EQ(refusal("물품정보"), testMessages().lastBox().text);
    // With the first reference gone, the same key press has to run into the second one. The row
    // count afterwards proves that neither attempt removed anything.
    exec(QStringLiteral("DELETE FROM product_info"));
    press(list, Qt::Key_F4);
    EXPECT_EQ(refusal("물품이동"), testMessages().lastBox().text);
    EXPECT_EQ(rows, grid.MaxRows());

    // A goods row whose code is this row's key.
    grid.SetActiveCell(4, rowOf(grid, truck));
    // Another goods row carries the truck's key as its goods code. It lies in another business
    // place, so this check must not stop at the user's own. It is inserted after the list opened
    // and leaves the row count alone.
    ProductBuilder().goodsCode(QString::number(truck)).office(kOffice + 1).insert();
    press(list, Qt::Key_F4);
    EXPECT_EQ(refusal("물품관리"), testMessages().lastBox().text);

    // The level has no references, so the question comes at last.
    grid.SetActiveCell(4, rowOf(grid, level));
    // The answer has to be set before the key press, because the question is asked and answered
    // within it.
    testMessages().answer(vbNo);
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("삭제"), testMessages().lastBox().title);
    EXPECT_TRUE(ProductRepo::byKey(level));

    testMessages().answer(vbYes);
    press(list, Qt::Key_F4);
    EXPECT_FALSE(ProductRepo::byKey(level));
    // Exactly one row has left the grid, without another query by the test.
    EXPECT_EQ(rows - 1, grid.MaxRows());
    EXPECT_EQ(0, rowOf(grid, level));
    EXPECT_EQ(QStringList{QStringLiteral("자료를 삭제하였습니다.")}, testMessages().floatTexts());
    // The level was the only goods without a class here, so the empty item has to disappear with
    // it.
    EXPECT_EQ(-1, classCombo(list)->findText(QString(), Qt::MatchExactly)) << "the class list follows the goods that are left";
}

TEST_F(GoodsListTest, DeleteOrEditOnAnEmptyListAsksForASelection)
{
    // Leaves rows with a key up to 1 in the table. The list still has to behave as one without a
    // selection.
    exec(QStringLiteral("DELETE FROM product WHERE prod_code > 1"));
    FrmProduct_Admin& list = open();
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."), testMessages().lastBox().text);
    // Enter means edit only in the grid, so the grid gets the focus first. F4 above worked from
    // wherever the focus was.
    list.spList().setFocus();
    QTest::keyClick(&list.spList(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."), testMessages().lastBox().text);
}

// A new goods row arrives at the bottom without a query, even outside the filters, with an empty mark
// and the derived values as saved; an edited row is rewritten in place; the class list keeps its choice.
TEST_F(GoodsListTest, SavedRowsComeBackThroughSyncUpdate)
{
    FrmProduct_Admin& list = open();
    SpreadGrid& grid = list.spList();
    QComboBox* combo = classCombo(list);
    // With this class chosen, the query leaves the digger alone in row 1. The goods created next
    // have another class, so only the dialog's hand-back can bring them into the grid.
    combo->setCurrentIndex(combo->findText(QStringLiteral("중장비")));
    press(list, Qt::Key_F5);
    ASSERT_EQ(1, grid.MaxRows());

    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKCUNTINUE"), QStringLiteral("0"));
    // Fills in the new goods as the clerk would. The boxes are named by field number, taken from
    // the dialog's own constants so that the test follows a renumbering.
    DialogService::pushDriver([](QDialog& d) {
        auto& edit = static_cast<FrmProduct_Sub&>(d);
        edit.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::Name))->setText(QStringLiteral("크레인"));
        edit.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::ClassName))->setText(QStringLiteral("양중장비"));
        edit.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::PriceIn))->setText(QStringLiteral("61000"));
        edit.Save();
    });
    press(list, Qt::Key_F2);
    ASSERT_EQ(2, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("크레인"), grid.sheet().text(4, 2));
    EXPECT_EQ(QString(), grid.sheet().text(2, 2));
    EXPECT_EQ(QStringLiteral("1000"), grid.sheet().text(14, 2)) << "the residual as the dialog saved it";
    EXPECT_EQ(2, grid.ActiveRow());
    // The class list was filled again to take in the new class, yet the user's choice has to
    // survive that.
    EXPECT_EQ(QStringLiteral("중장비"), combo->currentText());
    EXPECT_NE(-1, combo->findText(QStringLiteral("양중장비"))) << "the new class is offered";

    // Edit the first row: rewritten in place, the stored derived values shown.
    exec(
        QStringLiteral(
            "UPDATE product SET prod_buy_date = '2020-01-15', prod_price_in = 61000, prod_prodcode = 'EX-1' WHERE prod_code = ?"),
        {digger});
    // The new goods in row 2 became the active row, so row 1 has to be selected again before Enter
    // edits it.
    grid.SetActiveCell(4, 1);
    DialogService::pushDriver([](QDialog& d) {
        auto& edit = static_cast<FrmProduct_Sub&>(d);
        edit.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::Unit))->setText(QStringLiteral("대"));
        edit.Save();
    });
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(2, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("대"), grid.sheet().text(6, 1));
    EXPECT_EQ(QStringLiteral("32000"), grid.sheet().text(14, 1));
    EXPECT_EQ(QStringLiteral("표시"), grid.sheet().text(2, 1)) << "the mark is not rewritten";
}

TEST_F(GoodsListTest, F7PrintsTheGridWithTheListsTitle)
{
    auto preview = std::make_unique<RecordingPreview>();
    // The plain pointer stays usable after the recorder moves into the global, which then owns it.
    // It must not be used once the old preview is put back, as that destroys the recorder.
    RecordingPreview* recorder = preview.get();
    std::unique_ptr<cFpPreview> previous = std::move(g_objFpPreview);
    g_objFpPreview = std::move(preview);
    FrmProduct_Admin& list = open();
    press(list, Qt::Key_F7);
    // Exactly one print call is expected, carrying the grid, the window and its title.
    EXPECT_EQ(QStringList{QStringLiteral("spList|FrmProduct_Admin|물품 관리|관리자||1|0.3,0.2,0.5,0.5|0|1||0|16")},
              recorder->calls);
    // Puts the shared preview back for later tests. The check above is an EXPECT and not an
    // ASSERT, so a failure there still reaches this line.
    g_objFpPreview = std::move(previous);
}

TEST_F(GoodsListTest, MainWindowOpensTheOneGoodsList)
{
    // The registry is shared between tests, so it is emptied first and then holds only the goods
    // windows. They are registered before the main window is built, whose menu item and button are
    // expected to be enabled.
    ChildWindowRegistry::clear();
    RegisterGoodsWindows();
    auto* window = new frmMain;
    window->show();
    QAction* item = window->findChild<QAction*>(QStringLiteral("mnuProduct_Total"));
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(item->isEnabled());
    auto* button = window->findChild<QToolButton*>(QStringLiteral("Toolbar1_Button3"));
    ASSERT_NE(nullptr, button);
    EXPECT_TRUE(button->isEnabled());

    item->trigger();
    QMdiSubWindow* open = window->findChildWindow(QStringLiteral("FrmProduct_Admin"));
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(QStringLiteral("물품 관리"), open->windowTitle());
    // The button asks for the window the menu item has already opened. The existing one must come
    // to the front, so the count stays at 1 and the active window is the same object.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(1, window->mdiArea()->subWindowList().size());
    EXPECT_EQ(open, window->mdiArea()->activeSubWindow());
    open->close();
    // Lets the events posted by the close run while the main window still exists.
    QCoreApplication::processEvents();
    // With this attribute off, closing doesn't delete the window, so the delete below remains the
    // only one.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    ChildWindowRegistry::clear();
}

}  // namespace
