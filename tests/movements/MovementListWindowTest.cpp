// The movement lists on the list framework: the stock-in and stock-out list opens empty and lists by
// its filters, adds and edits through the entry dialog whose saves come back through SyncUpdate,
// refuses and allows deletes, and starts the batch change of fee terms through its registration point;
// the purchase and sale list queries at once with the names of the user's business place; the main
// window's menu entries.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "MovementWindowFixture.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "movements/Register.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdMove_Admin.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/MdiHost.h"
#include "support/RecordingPreview.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/MovementBuilder.h"
#include "ui/DialogService.h"
#include "ui/cFpPreview.h"
#include "ui/chameleonButton.h"

namespace {

using namespace MovementKind;
using Box = FrmProdMove_Sub::Box;

// F4 shows this text in two cases: when the grid has no row at all, and when the active row is
// neither a stock-in nor a stock-out.
const QString kStockKinds = QStringLiteral("입고, 출고가 아닌 자료는 삭제할 수 없습니다.");

// Runs each list in an MDI host over the fixture's database with a fixed clock. The helpers below
// read the grid by its 1-based columns and rows, where row 0 holds the headings.
class MovementListTest : public MovementWindowTest {
public:
    void SetUp() override
    {
        MovementWindowTest::SetUp();
        // Pinned before a window opens, because the list takes its default period from today.
        // Movements dated 2024-03-15 fall inside that period without touching the filter.
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The host lets go of its windows first, while the registrations, the clock and the
        // database they work with are still there.
        m_mdi.reset();
        // Registrations outlive a test, so empty ones are put back. Other tests expect the buttons
        // that depend on them to be disabled.
        MovementDialogs::registerFeeTermChange({});
        MovementDialogs::registerPurchaseSaleEntry({});
        Clock::reset();
        MovementWindowTest::TearDown();
    }

    /// The window opened as the main window opens it: an MDI child shown and active.
    template <class Window>
    Window& open()
    {
        return m_mdi.open<Window>();
    }

    // Gives the stored text of one column from the first data row down, without number formatting.
    // An empty grid gives an empty list, which is what the cases without a result compare with.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }
    // Writes movement codes as the texts the hidden key column 1 holds, so that the result
    // compares directly with column(grid, 1).
    static QStringList keys(std::initializer_list<qint64> codes)
    {
        QStringList texts;
        for (qint64 c : codes)
            texts << QString::number(c);
        return texts;
    }
    static DUText* txt(QWidget& w, const QString& name) { return w.findChild<DUText*>(name); }
    // Both lists name their kind box cmbSelect, so this works on either. A kind the box lacks
    // gives index -1, which leaves nothing selected.
    static void choose(QWidget& w, const QString& kind)
    {
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("cmbSelect"));
        combo->setCurrentIndex(combo->findText(kind));
    }
    // Returns 0 when the key is not listed. That is the heading row, so a comparison that follows
    // fails on the heading's text instead of reading another movement.
    static int rowOf(const SpreadGrid& grid, qint64 key)
    {
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            if (grid.sheet().text(1, r) == QString::number(key))
                return r;
        }
        return 0;
    }

private:
    MdiHost m_mdi;
};

// The movement inserted here is dated today and would pass the default period, so the empty grid
// shows that opening runs no query.
TEST_F(MovementListTest, OpensEmptyWithTodaysPeriodAndTheStoredIgnoreBox)
{
    MovementBuilder(rebar).kind(kIn).to(seoul, daehan).dateIn(QStringLiteral("2024-03-15")).insert();
    // Stored before the window opens, since the check box takes its state from the setting then.
    // The click at the end of the test writes it back as 0.
    SaveSetting(g_sAppTitle, QStringLiteral("FrmProdMove_Admin"), QStringLiteral("기간무시"), QStringLiteral("1"));
    FrmProdMove_Admin& list = open<FrmProdMove_Admin>();
    const SpreadGrid& grid = list.spList();
    EXPECT_EQ(0, grid.MaxRows()) << "nothing is queried at opening";
    EXPECT_EQ(QStringLiteral("입고, 출고 관리"), list.windowTitle());
    EXPECT_EQ(QStringLiteral("전체"), list.findChild<QComboBox*>(QStringLiteral("cmbSelect"))->currentText());
    EXPECT_EQ(QStringLiteral("2024-03-15"), list.findChild<DUTerm*>(QStringLiteral("mbTerm"))->Text1());
    EXPECT_EQ(QStringLiteral("2024-03-15"), list.findChild<DUTerm*>(QStringLiteral("mbTerm"))->Text2());
    EXPECT_TRUE(list.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->isChecked());
    EXPECT_TRUE(testMessages().records().empty());

    QStringList headers;
    for (int c = 1; c <= grid.MaxCols(); ++c)
        headers << grid.sheet().text(c, 0);
    EXPECT_EQ(QStringList({QStringLiteral("물품 이동 code"), QStringLiteral("구    분"), QStringLiteral("반출현장 code"),
                           QStringLiteral("반출현장"), QStringLiteral("반출업체 code"), QStringLiteral("반출업체"),
                           QStringLiteral("반입현장 code"), QStringLiteral("반입현장"), QStringLiteral("반입업체 code"),
                           QStringLiteral("반입업체"), QStringLiteral("물 품 명"), QStringLiteral("규    격"),
                           QStringLiteral("차량번호"), QStringLiteral("반출수량"), QStringLiteral("반출등급"),
                           QStringLiteral("반입수량"), QStringLiteral("반입등급")}),
              headers);
    // Text columns count from 1 but isColumnHidden counts from 0, hence c - 1. The hidden ones are
    // the movement's key and the four site and firm codes.
    for (int c = 1; c <= 17; ++c)
        EXPECT_EQ(c == 1 || c == 3 || c == 5 || c == 7 || c == 9, grid.isColumnHidden(c - 1)) << c;

    list.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    EXPECT_EQ(QStringLiteral("0"), GetSetting(g_sAppTitle, QStringLiteral("FrmProdMove_Admin"), QStringLiteral("기간무시")));
}

// F5 lists by the filters as the controls hold them; names by kind; the first row becomes active; an
// empty result shows nothing.
TEST_F(MovementListTest, QueryFollowsTheFilters)
{
    // The three stock movements differ in date so that the period decides between them: this one
    // is today's, the next is from the first of March, and the digger's has no date.
    const qint64 in =
        MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 5, 1).dateIn(QStringLiteral("2024-03-15")).insert();
    // Code 1 is the built-in entry for no place, so this stock-out has no destination and its
    // destination name has to show empty.
    const qint64 out = MovementBuilder(rebar)
                           .kind(kOut)
                           .from(busan, minguk)
                           .to(1, 1)
                           .counts(2.5, 0, 0, 0)
                           .dateIn(QStringLiteral("2024-03-01"))
                           .insert();
    // Dated today yet expected in none of the cases: even with all kinds chosen, the list shows
    // only stock-ins and stock-outs.
    MovementBuilder(rebar).kind(kPurchase).to(seoul, daehan).dateIn(QStringLiteral("2024-03-15")).insert();
    const qint64 undated = MovementBuilder(digger).kind(kIn).to(busan, minguk).insert();
    // The number is set on the goods, not on the movement, so column 13 shows it only if the list
    // reads it from the product.
    exec(QStringLiteral("UPDATE product SET prod_car_number = '12가3456' WHERE prod_code = ?"), {rebar});

    FrmProdMove_Admin& list = open<FrmProdMove_Admin>();
    SpreadGrid& grid = list.spList();
    // A case's set changes only what differs from the case before. The filters add up, so the
    // cases depend on their order.
    struct Case {
        const char* name;
        std::function<void(FrmProdMove_Admin&)> set;
        QStringList expected;
    };
    // After "March" the period runs from 2024-03-01 to 2024-03-15 and covers two movements. From
    // "period ignored" on the dates no longer count, which is why the undated movement can be
    // found by its goods name.
    const Case cases[] = {
        {"today", [](FrmProdMove_Admin&) {}, keys({in})},
        {"March",
         [](FrmProdMove_Admin& w) { w.findChild<DUTerm*>(QStringLiteral("mbTerm"))->setText1(QStringLiteral("2024-03-01")); },
         keys({in, out})},
        {"stock-outs", [](FrmProdMove_Admin& w) { choose(w, kOut); }, keys({out})},
        {"period ignored",
         [](FrmProdMove_Admin& w) {
             // Undoes the stock-out choice of the case before; otherwise the undated stock-in
             // would stay hidden by its kind.
             choose(w, QStringLiteral("전체"));
             w.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->setChecked(true);
         },
         keys({in, out, undated})},
        {"goods name", [](FrmProdMove_Admin& w) { txt(w, QStringLiteral("txtInput"))->setText(QStringLiteral("굴삭")); },
         keys({undated})},
        {"destination firm",
         [](FrmProdMove_Admin& w) {
             // The goods filter is emptied first, because 굴삭 together with 대한 would match no
             // movement.
             txt(w, QStringLiteral("txtInput"))->setText(QString());
             txt(w, QStringLiteral("txtSelect_3"))->setText(QStringLiteral("대한"));
         },
         keys({in})},
        {"source site hides stock-ins",
         [](FrmProdMove_Admin& w) {
             txt(w, QStringLiteral("txtSelect_3"))->setText(QString());
             // The undated stock-in goes to this site but does not come from it. Its absence from
             // the result shows that the box filters the source and not the destination.
             txt(w, QStringLiteral("txtSelect_0"))->setText(QStringLiteral("부산"));
         },
         keys({out})},
        {"nothing", [](FrmProdMove_Admin& w) { txt(w, QStringLiteral("txtSelect_0"))->setText(QStringLiteral("'없는'")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(list);
        // Moves the active cell to the last row, so that being on row 1 afterwards is the query's
        // doing. With three rows listed, for example, it starts from row 3. qMax keeps the row
        // valid while the grid is still empty.
        grid.SetActiveCell(2, qMax(1, grid.MaxRows()));
        Press(list, Qt::Key_F5);
        EXPECT_EQ(c.expected, column(grid, 1));
        if (grid.MaxRows() > 0) {
            EXPECT_EQ(1, grid.ActiveRow());
        }
    }
    // The last case also types apostrophes into a filter, so this shows that such text raises no
    // database error either.
    EXPECT_TRUE(testMessages().records().empty()) << "an empty result shows no message";

    // Only the source filter is still set at this point. Emptying it lists all three movements
    // again, as the period is still ignored and all kinds are chosen.
    txt(list, QStringLiteral("txtSelect_0"))->setText(QString());
    Press(list, Qt::Key_F5);
    // Rows are looked up by key, so the checks on names do not depend on the order of the result.
    const int inRow = rowOf(grid, in);
    const int outRow = rowOf(grid, out);
    // Columns 4 and 6 are the source site and firm. A stock-in has neither, so both are empty
    // while the destination in columns 8 and 10 is named.
    EXPECT_EQ((QStringList{kIn, QString(), QString(), QStringLiteral("서울현장"), QStringLiteral("대한건설"),
                           QStringLiteral("철근"), QStringLiteral("D13"), QStringLiteral("12가3456")}),
              (QStringList{grid.sheet().text(2, inRow), grid.sheet().text(4, inRow), grid.sheet().text(6, inRow),
                           grid.sheet().text(8, inRow), grid.sheet().text(10, inRow), grid.sheet().text(11, inRow),
                           grid.sheet().text(12, inRow), grid.sheet().text(13, inRow)}));
    EXPECT_EQ(QStringLiteral("부산현장"), grid.sheet().text(4, outRow));
    EXPECT_EQ(QString(), grid.sheet().text(8, outRow));
    // displayText gives the formatted number, 2.5 as 2.50, whereas text gives the value as stored.
    EXPECT_EQ(QStringLiteral("2.50"), grid.sheet().displayText(14, outRow));
    EXPECT_EQ(QStringLiteral("5.00"), grid.sheet().displayText(16, inRow));
}

// 추가 runs the entry dialog as the list's own: each save of the continue loop appends its row,
// whatever the filters; 수정 rewrites the row in place.
TEST_F(MovementListTest, AddedMovementsAreAppendedAndAnEditRewritesItsRow)
{
    FrmProdMove_Admin& list = open<FrmProdMove_Admin>();
    SpreadGrid& grid = list.spList();
    // Counted inside the driver and checked after it, so a driver that never ran or stopped
    // halfway fails the test.
    int saves = 0;
    // The driver acts as the user while the dialog is open, so it has to be pushed before the F2
    // that opens the dialog.
    DialogService::pushDriver([&](QDialog& d) {
        auto& entry = static_cast<FrmProdMove_Sub&>(d);
        Activate(d);
        EXPECT_EQ(QStringLiteral("입고, 출고 관리 - 『신규등록』"), d.windowTitle());
        // With this box checked the dialog stays open after a save. The loop below therefore saves
        // twice in one dialog and has to leave with Escape.
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isChecked());
        auto* kind = d.findChild<QComboBox*>(QStringLiteral("cmbSelect"));
        kind->setCurrentIndex(kind->findText(kIn));
        for (const char* site : {"서울", "부산"}) {
            // Only the site box is addressed by name. Each Return completes the typed fragment
            // through the fake pickers and moves on, so the next text goes to whichever field then
            // has the focus.
            TypeInto(entry.findChild<DUText*>(QStringLiteral("txtData_%1").arg(Box::InSite)), QString::fromUtf8(site));
            Press(d, Qt::Key_Return);
            TypeText(d.focusWidget(), QStringLiteral("대한"));
            Press(d, Qt::Key_Return);
            TypeText(d.focusWidget(), QStringLiteral("철근"));
            Press(d, Qt::Key_Return);
            Press(d, Qt::Key_F2);
            ++saves;
        }
        Press(d, Qt::Key_Escape);
    });
    Press(list, Qt::Key_F2);
    ASSERT_EQ(2, saves);
    // A refused save would leave fewer rows, so the failure text carries the message boxes that
    // tell why.
    ASSERT_EQ(2, grid.MaxRows()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringList({QStringLiteral("서울현장"), QStringLiteral("부산현장")}), column(grid, 8));
    EXPECT_EQ(QStringList({QStringLiteral("D13"), QStringLiteral("D13")}), column(grid, 12));
    // The row of the latest save becomes the active one, so the edit below has to go back to row 1
    // first.
    EXPECT_EQ(2, grid.ActiveRow());
    // Leaves out code 1, the ledger's built-in row, which every fresh database has.
    EXPECT_EQ(2, DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code > 1")));

    const qint64 first = grid.sheet().text(1, 1).toLongLong();
    // Changes the goods behind the list's back. The row still holds D13, so D16 after the edit can
    // only come from reading the movement again.
    exec(QStringLiteral("UPDATE product SET prod_stand = 'D16' WHERE prod_code = ?"), {rebar});
    // The arguments are column, then row: this activates row 1, and Return edits the active row.
    grid.SetActiveCell(3, 1);
    DialogService::pushDriver([&](QDialog& d) {
        Activate(d);
        EXPECT_EQ(QStringLiteral("입고, 출고 관리 - 『수정』"), d.windowTitle());
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisible());
        TypeInto(d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(Box::InCount)), QStringLiteral("7"));
        // In edit mode there is no continue loop, so the same key saves and closes the dialog as
        // accepted.
        Press(d, Qt::Key_F2);
        EXPECT_EQ(QDialog::Accepted, d.result());
    });
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(2, grid.MaxRows());
    EXPECT_EQ(QString::number(first), grid.sheet().text(1, 1));
    // Column 16 is the stock-in quantity, here the 7 typed into the InCount box.
    EXPECT_EQ(QStringLiteral("7"), grid.sheet().text(16, 1));
    EXPECT_EQ(QStringLiteral("D16"), grid.sheet().text(12, 1)) << "the goods' standard read again";
    EXPECT_EQ(&grid, list.focusWidget()) << "the grid has the focus back";
}

TEST_F(MovementListTest, EditAndDeleteRefuseWhatTheListDoesNotOwn)
{
    FrmProdMove_Admin& list = open<FrmProdMove_Admin>();
    SpreadGrid& grid = list.spList();
    // With no row to act on, the two commands answer differently: F4 gives the refusal by kind,
    // while Return asks for a row to be selected.
    Press(list, Qt::Key_F4);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(QStringList({kStockKinds, QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요.")}), testMessages().boxTexts());

    // A purchase saved elsewhere and shown by SyncUpdate is not the list's to edit or delete.
    const qint64 purchase = MovementBuilder(rebar).kind(kPurchase).to(seoul, daehan).insert();
    // A query would not return a purchase, but SyncUpdate adds the row by its key without applying
    // the filters. That is how a foreign kind gets into this grid.
    list.SyncUpdate(UpdateModeNew, purchase);
    ASSERT_EQ(1, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("서울현장"), grid.sheet().text(8, 1));
    testMessages().clear();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    Press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({QStringLiteral("입고나 출고가 아닌 자료는 수정할 수 없습니다."), kStockKinds}),
              testMessages().boxTexts());
    EXPECT_TRUE(MovementRepo::byKey(purchase).has_value());
}

// No keeps the movement; Yes deletes it and its grid row (no empty row left) and keeps its log; a
// delete the database refuses stops there with the row kept.
TEST_F(MovementListTest, DeleteAsksThenRemovesTheRowOrStopsAtTheFailure)
{
    // Saved through SaveMovement rather than inserted by the builder, because that also writes the
    // log entry counted after the delete. The save leaves the new key in logged.pmove_code.
    MovementRow logged = MovementBuilder(rebar).kind(kIn).to(seoul, daehan).dateIn(QStringLiteral("2024-03-15")).row();
    logged.pmove_date_access = QStringLiteral("2024-03-15");
    ASSERT_TRUE(SaveMovement(logged, UpdateModeNew).saved);
    const qint64 other =
        MovementBuilder(rebar).kind(kOut).from(seoul, daehan).to(1, 1).dateIn(QStringLiteral("2024-03-15")).insert();
    FrmProdMove_Admin& list = open<FrmProdMove_Admin>();
    SpreadGrid& grid = list.spList();
    Press(list, Qt::Key_F5);
    ASSERT_EQ(2, grid.MaxRows());

    grid.SetActiveCell(2, 1);
    // The answer is queued before the key press, since the question is asked and answered while
    // Press runs.
    testMessages().answer(vbNo);
    Press(list, Qt::Key_F4);
    EXPECT_EQ(2, grid.MaxRows());
    EXPECT_TRUE(MovementRepo::byKey(logged.pmove_code).has_value());

    testMessages().clear();
    testMessages().answer(vbYes);
    Press(list, Qt::Key_F4);
    // Exactly the other key remains, so the deleted row was taken out and not just blanked.
    EXPECT_EQ(keys({other}), column(grid, 1));
    EXPECT_FALSE(MovementRepo::byKey(logged.pmove_code).has_value());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {logged.pmove_code}));
    EXPECT_EQ(QStringList({QStringLiteral("자료를 삭제하였습니다.")}), testMessages().floatTexts());
    EXPECT_EQ(&grid, QApplication::focusWidget());

    // The trigger makes SQLite abort deletes on the table from here on, so the next F4 gets as far
    // as the database and fails there.
    exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON product_move BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    testMessages().clear();
    testMessages().answer(vbYes);
    Press(list, Qt::Key_F4);
    EXPECT_EQ(keys({other}), column(grid, 1));
    // The records were cleared just before, so the three boxes all belong to this one F4, and the
    // last one names the movement's code.
    ASSERT_EQ(3, testMessages().boxTexts().size());
    EXPECT_EQ(QStringLiteral("코드[%1]에 해당하는 자료를 삭제할 수 없습니다.").arg(other), testMessages().boxTexts().at(2));
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
}

TEST_F(MovementListTest, InfoChangeAsksAndOpensTheRegisteredDialog)
{
    // Opened before anything is registered, which leaves the button disabled. The window is then
    // closed and a new one opened once the registration is in place.
    FrmProdMove_Admin& bare = open<FrmProdMove_Admin>();
    EXPECT_FALSE(bare.findChild<chameleonButton*>(QStringLiteral("btnInfoChange"))->isEnabled());
    bare.CloseWindow();

    int opened = 0;
    MovementDialogs::registerFeeTermChange([&](QWidget* owner) {
        EXPECT_EQ(QStringLiteral("FrmProdMove_Admin"), owner->objectName());
        ++opened;
    });
    FrmProdMove_Admin& list = open<FrmProdMove_Admin>();
    auto* button = list.findChild<chameleonButton*>(QStringLiteral("btnInfoChange"));
    ASSERT_TRUE(button->isEnabled());
    // No has to stop before the registered function is called; only the second click, answered
    // Yes, raises the counter.
    testMessages().answer(vbNo);
    button->click();
    EXPECT_EQ(0, opened);
    const ScriptedMessageService::Record question = testMessages().lastBox();
    EXPECT_EQ(
        QStringLiteral(
            "물품의 정보 변경 시\r\n자동으로 해당 물품이 일괄적으로\r\n입고, 출고가 이루어 집니다.\r\n그래도 계속 수행하시겠습니까?"),
        question.text);
    EXPECT_EQ(MsgIcon::None, question.icon);
    EXPECT_EQ(MsgButtons::YesNo, question.buttons);
    EXPECT_EQ(vbYes, question.defaultAnswer);
    testMessages().answer(vbYes);
    button->click();
    EXPECT_EQ(1, opened);
    EXPECT_EQ(0, list.spList().MaxRows()) << "the list is not queried again";
}

TEST_F(MovementListTest, PrintAndExcelOfBothLists)
{
    // Replaces the application's shared preview by one that notes its calls. The plain pointer is
    // only for reading them and is valid until the reset below.
    g_objFpPreview = std::make_unique<RecordingPreview>();
    auto* preview = static_cast<RecordingPreview*>(g_objFpPreview.get());
    FrmProdMove_Admin& moves = open<FrmProdMove_Admin>();
    Press(moves, Qt::Key_F7);
    FrmProdBS_Admin& trades = open<FrmProdBS_Admin>();
    Press(trades, Qt::Key_F7);
    // Both lists pass the same print settings; the recorded calls differ only in window name and
    // caption.
    EXPECT_EQ(QStringList({QStringLiteral("spList|FrmProdMove_Admin|입고, 출고 관리|관리자||1|0.3,0.2,0.5,0.5|0|1||0|16"),
                           QStringLiteral("spList|FrmProdBS_Admin|매입, 매출 관리|관리자||1|0.3,0.2,0.5,0.5|0|1||0|16")}),
              preview->calls);
    // Destroys the recorder, so preview must not be used after this line, and nothing of it is
    // left for the next test.
    g_objFpPreview.reset();
    Press(trades, Qt::Key_F8);
    EXPECT_EQ(QStringList({QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요.")}),
              testMessages().boxTexts());
}

// The purchase and sale list queries when it opens, all business places' movements with the names of
// the user's own; a save shown by SyncUpdate names any; the entry dialog comes from its registration.
TEST_F(MovementListTest, PurchaseSaleListQueriesAtOnce)
{
    // Belongs to business place 2 while the user belongs to 1, so the purchase is listed but its
    // site name stays empty.
    const qint64 elsewhere = SiteBuilder().name(QStringLiteral("타사업장")).office(2).insert();
    const qint64 purchase = MovementBuilder(rebar).kind(kPurchase).to(elsewhere, daehan).insert();
    const qint64 sale = MovementBuilder(digger).kind(kSale).from(seoul, daehan).to(1, 1).insert();
    MovementBuilder(rebar).kind(kIn).to(seoul, daehan).insert();

    FrmProdBS_Admin& list = open<FrmProdBS_Admin>();
    SpreadGrid& grid = list.spList();
    // No key has been pressed yet, so the rows come from the query at opening. The stock-in
    // inserted above is left out by its kind.
    EXPECT_EQ(keys({purchase, sale}), column(grid, 1));
    EXPECT_EQ(15, grid.MaxCols());
    EXPECT_EQ(QString(), grid.sheet().text(8, 1)) << "a site of another business place";
    EXPECT_EQ(QStringLiteral("대한건설"), grid.sheet().text(10, 1));
    EXPECT_EQ(QStringLiteral("서울현장"), grid.sheet().text(4, 2));
    // Without a registered entry dialog there is nothing to add or edit with, so both buttons are
    // disabled.
    EXPECT_FALSE(list.findChild<chameleonButton*>(QStringLiteral("btnRecAdd"))->isEnabled());
    EXPECT_FALSE(list.findChild<chameleonButton*>(QStringLiteral("btnRecEdit"))->isEnabled());

    choose(list, kSale);
    Press(list, Qt::Key_F5);
    EXPECT_EQ(keys({sale}), column(grid, 1));
    list.SyncUpdate(UpdateModeNew, purchase);
    EXPECT_EQ(keys({sale, purchase}), column(grid, 1)) << "appended whatever the kind shows";
    // The same purchase showed no site name after the query; SyncUpdate reads the name whichever
    // business place the site belongs to.
    EXPECT_EQ(QStringLiteral("타사업장"), grid.sheet().text(8, 2));

    testMessages().clear();
    grid.SetActiveCell(2, 1);
    grid.setFocus();
    testMessages().answer(vbNo);
    Press(list, Qt::Key_F4);
    EXPECT_EQ(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), testMessages().lastBox().text);
    // The appended stock-in becomes the active row in place of the sale, so the Return and F4
    // below act on it and are both refused.
    list.SyncUpdate(UpdateModeNew, MovementBuilder(rebar).kind(kIn).to(seoul, daehan).insert());
    testMessages().clear();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    Press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({QStringLiteral("매입나 매출가 아닌 자료는 수정할 수 없습니다."),
                           QStringLiteral("매입, 매출이 아닌 자료는 삭제할 수 없습니다.")}),
              testMessages().boxTexts());
}

/// A purchase and sale dialog as it may be registered: it notes how the list set it up.
class FakeTradeDialog final : public EditDialog {
public:
    // Form_Load is called here and not left to the base constructor, because virtual calls reach
    // this class's overrides only once the base part is built.
    explicit FakeTradeDialog(QWidget* parent) : EditDialog(def(), parent) { Form_Load(); }
    // Static because the base constructor needs the definition before the object exists.
    static EditDialogDef def()
    {
        EditDialogDef s;
        s.name = QStringLiteral("FrmProdBS_Sub");
        s.newCaption = QStringLiteral("매입, 매출 관리 - 『신규등록』");
        s.editCaption = QStringLiteral("매입, 매출 관리 - 『수정』");
        s.listWindow = QStringLiteral("FrmProdBS_Admin");
        return s;
    }

protected:
    void SetMaxLengths() override {}
    // Loads nothing and just keeps the key, so that RecordKey tells the test which movement the
    // list asked to edit.
    void DispRec(qint64 key) override { setRecordKey(key); }
    SaveOutcome SaveRecord() override { return SaveOutcome::Saved; }
    QString NameText() const override { return {}; }
    QWidget* FirstField() const override { return nullptr; }
};

TEST_F(MovementListTest, PurchaseSaleListOpensTheRegisteredEntryDialog)
{
    // Registered before the list opens, as the list is expected to have its add button enabled
    // from the start.
    MovementDialogs::registerPurchaseSaleEntry([](QWidget* parent) -> EditDialog* { return new FakeTradeDialog(parent); });
    const qint64 sale = MovementBuilder(digger).kind(kSale).from(seoul, daehan).to(1, 1).insert();
    FrmProdBS_Admin& list = open<FrmProdBS_Admin>();
    ASSERT_TRUE(list.findChild<chameleonButton*>(QStringLiteral("btnRecAdd"))->isEnabled());
    QStringList seen;
    const auto note = [&](QDialog& d) {
        auto& e = static_cast<EditDialog&>(d);
        // Puts mode, key, caller and title into one text. Adding gives 1 with key 0, editing gives
        // 2 with the sale's key.
        seen << QStringLiteral("%1:%2:%3:%4").arg(e.Mode()).arg(e.RecordKey()).arg(e.Caller()->objectName(), d.windowTitle());
        d.reject();
    };
    // A driver serves one dialog, so the same one is pushed again before the second opening.
    DialogService::pushDriver(note);
    Press(list, Qt::Key_F2);
    DialogService::pushDriver(note);
    list.spList().setFocus();
    QTest::keyClick(&list.spList(), Qt::Key_Return);
    EXPECT_EQ(QStringList({QStringLiteral("1:0:FrmProdBS_Admin:매입, 매출 관리 - 『신규등록』"),
                           QStringLiteral("2:%1:FrmProdBS_Admin:매입, 매출 관리 - 『수정』").arg(sale)}),
              seen);
}

// The main window's entry "입고,출고 관리" opens the one movement list; "매입,매출 관리" stays hidden
// and disabled.
TEST_F(MovementListTest, MainWindowEntries)
{
    // Emptied first, so that the registry holds only the movement windows registered on the next
    // line.
    ChildWindowRegistry::clear();
    RegisterMovementsWindows();
    auto* window = new frmMain;
    window->show();
    QAction* moves = window->findChild<QAction*>(QStringLiteral("mnuProduct_Move"));
    QAction* trades = window->findChild<QAction*>(QStringLiteral("mnuProduct_BS"));
    ASSERT_TRUE(moves && trades);
    EXPECT_TRUE(moves->isEnabled());
    EXPECT_FALSE(trades->isVisible());
    EXPECT_FALSE(trades->isEnabled());
    moves->trigger();
    // Triggered twice on purpose: the second time has to reuse the open list, so only one
    // subwindow is counted.
    moves->trigger();
    EXPECT_EQ(1, window->mdiArea()->subWindowList().size());
    EXPECT_NE(nullptr, window->findChildWindow(QStringLiteral("FrmProdMove_Admin")));
    // Turned off so that closing cannot delete the window and the delete below is the only one.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    ChildWindowRegistry::clear();
}

}  // namespace
