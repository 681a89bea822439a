// The user list on the list-window framework: loading, the query, SyncUpdate, the delete guards and
// refusals, the edit window's add/edit/continue loop, the function keys, print and Excel, the single
// instance in the main window and the layout kept across a restart.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "UserWindowFixture.h"
#include "support/Readiness.h"
#include "support/TypeText.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "masters/repo/UserRepo.h"
#include "masters/Register.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/EditDialog.h"
#include "shell/frmMain.h"
#include "support/RecordingPreview.h"
#include "support/ScriptedMessageService.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"
#include "ui/cFpPreview.h"
#include "ui/chameleonButton.h"

namespace {

// %1 takes the label of the table where the user was found.
const QString kInUse = QStringLiteral("해당 데이터가 「%1」에서 사용중이기 때문에 삭제할 수 없습니다.");

/// The grid row that shows a key, 0 when none.
int rowOf(const SpreadGrid& grid, qint64 key)
{
    // Cells are addressed as column, then row, both from 1. Row 0 holds the headings, so 0 is free
    // to mean that the key is not shown. Column 1 is the hidden key column.
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        if (grid.sheet().text(1, r) == QString::number(key))
            return r;
    }
    return 0;
}

void press(QWidget& window, Qt::Key key)
{
    // Uses the window's own focus widget, not the application's, and falls back to the window
    // itself when nothing inside it has the focus. Function keys thus reach the window either way.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

// The index is the number in the object name. These tests use 0 for the login ID and 3 for the
// user's name.
DUText* field(QDialog& d, int index)
{
    return d.findChild<DUText*>(QStringLiteral("txtData_%1").arg(index));
}

/// Types a text into a field of the edit window as a user does (entering the box first); Hangul comes
/// through the input method.
void type(QDialog& d, int index, const QString& text)
{
    field(d, index)->setFocus();
    // Lets pending focus events run before the focus widget is asked for, as the keys must go to
    // the editor inside the box.
    QCoreApplication::processEvents();
    TypeText(QApplication::focusWidget(), text);
}

void activate(QWidget& w)
{
    // A dialog must be active before type() is used, because that takes the focus widget of the
    // whole application. The ASSERT below leaves only this helper; the calling test goes on after
    // a failure.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(Readiness::active(&w));
}

using UserListTest = UserWindowTest;

TEST_F(UserListTest, OpensSilentlyWithTheBusinessPlacesUsersInKeyOrder)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    // A user of business place 2 with a key between the other two. The list must skip it and still
    // keep the rest in key order.
    user(QStringLiteral("LEE"), QStringLiteral("이영희"), 2);
    const qint64 park = user(QStringLiteral("PARK"), QStringLiteral("박민수"));
    exec(QStringLiteral("UPDATE local_user SET local_tel1 = '02-123', local_email = 'p@x.kr', local_birthday = '1980-01-02',"
                        " local_memoryday = '2001-05-06' WHERE code = ?"),
         {park});

    FrmUser_Admin& list = openList();
    const SpreadGrid& grid = list.spList();
    EXPECT_EQ(QStringList({QString::number(admin), QString::number(kim), QString::number(park)}), column(grid, 1));
    EXPECT_EQ(QStringList({QStringLiteral("ADMIN"), QStringLiteral("KIM"), QStringLiteral("PARK")}), column(grid, 2));
    // PARK is the third row shown, as LEE is left out. The columns from 3 on hold the values set
    // by the UPDATE above.
    const QStringList parkRow = {grid.sheet().text(3, 3), grid.sheet().text(4, 3), grid.sheet().text(5, 3),
                                 grid.sheet().text(6, 3), grid.sheet().text(7, 3)};
    EXPECT_EQ(QStringList({QStringLiteral("박민수"), QStringLiteral("02-123"), QStringLiteral("p@x.kr"),
                           QStringLiteral("1980-01-02"), QStringLiteral("2001-05-06")}),
              parkRow);
    QStringList headers;
    for (int c = 1; c <= grid.MaxCols(); ++c)
        headers << grid.sheet().text(c, 0);
    EXPECT_EQ(QStringList({QStringLiteral("사용자 code"), QStringLiteral("사용자 ID"), QStringLiteral("사용자명"),
                           QStringLiteral("전화번호1"), QStringLiteral("E - Mail"), QStringLiteral("생    일"),
                           QStringLiteral("기 념 일")}),
              headers);
    // isColumnHidden counts from 0 while the sheet counts from 1, so index 0 is sheet column 1,
    // the one with the keys.
    EXPECT_TRUE(grid.isColumnHidden(0)) << "the key column is hidden";
    EXPECT_EQ(1, grid.ActiveRow());
    EXPECT_EQ(QStringLiteral("사용자 관리"), list.windowTitle());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(UserListTest, EmptyBusinessPlaceOpensWithoutMessageAndItsKeysSayWhatIsMissing)
{
    // None of the fixture's users belongs to place 3, so the list opens without a row.
    g_nOfficeCode = 3;
    FrmUser_Admin& list = openList();
    EXPECT_EQ(0, list.spList().MaxRows());
    EXPECT_TRUE(testMessages().records().empty()) << "no message while the window loads";

    press(list, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());
    press(list, Qt::Key_F4);
    list.spList().setFocus();
    QTest::keyClick(&list.spList(), Qt::Key_Return);
    // The texts come in the order of the keys: F4 asks for a row to delete, then Enter in the grid
    // asks for a row to edit. Neither may go on without an active row.
    EXPECT_EQ(QStringList({QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."),
                           QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요.")}),
              testMessages().boxTexts());
}

TEST_F(UserListTest, QueryReadsAgainAndMakesTheFirstRowActive)
{
    user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    FrmUser_Admin& list = openList();
    // Moves the active row away from the first, so that its return to row 1 after F5 is a visible
    // effect of the query.
    list.spList().SetActiveCell(2, 2);
    // Added behind the back of the open list, so it can appear only if F5 really reads the table
    // again.
    const qint64 late = user(QStringLiteral("LATE"), QStringLiteral("나중"));

    press(list, Qt::Key_F5);
    EXPECT_EQ(3, list.spList().MaxRows());
    EXPECT_EQ(QString::number(late), list.spList().sheet().text(1, 3));
    EXPECT_EQ(1, list.spList().ActiveRow());
    EXPECT_TRUE(list.spList().isColumnHidden(0)) << "the key column stays hidden";
    EXPECT_EQ(list.findChild<chameleonButton*>(QStringLiteral("btnQuery")), QApplication::focusWidget())
        << "F5 gives its button the focus";
}

TEST_F(UserListTest, SyncUpdateAppendsANewRecordAndRewritesTheActiveRowWithoutAQuery)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    FrmUser_Admin& list = openList();
    SpreadGrid& grid = list.spList();
    // The user is created after the list was read and belongs to another business place. Neither
    // the first query nor a repeated one would show it, so its row can come only from SyncUpdate.
    const qint64 otherOffice = user(QStringLiteral("NEW"), QStringLiteral("새사람"), 2);

    list.SyncUpdate(UpdateModeNew, otherOffice);
    EXPECT_EQ(3, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("NEW"), grid.sheet().text(2, 3)) << "read by key alone, whatever the business place";
    EXPECT_EQ(3, grid.ActiveRow());

    exec(QStringLiteral("UPDATE local_user SET local_name = '김철수2' WHERE code = ?"), {kim});
    // An edit rewrites the active row and does not look for the row by key, so the caller must
    // have made the right row active beforehand.
    grid.SetActiveCell(3, rowOf(grid, kim));
    list.SyncUpdate(UpdateModeEdit, kim);
    EXPECT_EQ(QStringLiteral("김철수2"), grid.sheet().text(3, rowOf(grid, kim)));
    EXPECT_EQ(3, grid.MaxRows());

    // No user has key 999. The row is appended before the record is known to exist, which leaves
    // an empty fourth row.
    list.SyncUpdate(UpdateModeNew, 999);
    EXPECT_EQ(4, grid.MaxRows()) << "a record not found leaves the appended row empty";
    EXPECT_EQ(QString(), grid.sheet().text(1, 4));
}

// One place in the database that refers to the user and must block the delete.
struct GuardCase {
    const char* name;
    const char* insert;  // one row holding the user's code in the guarded column
    // The name of the table as the refusal shows it to the user.
    const char* label;
};

// Takes the window fixture and adds the parameter through WithParamInterface, as the fixture is
// already a gtest fixture.
class UserDeleteGuards : public UserWindowTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(UserDeleteGuards, UserInAnyAuditColumnIsNotDeleted)
{
    const GuardCase& c = GetParam();
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    // The user's key is bound to the single placeholder, so each statement must hold exactly one.
    exec(QString::fromLatin1(c.insert), {kim});
    FrmUser_Admin& list = openList();
    list.spList().SetActiveCell(2, rowOf(list.spList(), kim));

    press(list, Qt::Key_F4);
    // The list must hold the refusal and nothing else: the question whether to delete may not
    // appear for a user still in use.
    EXPECT_EQ(QStringList({kInUse.arg(QString::fromUtf8(c.label))}), testMessages().boxTexts());
    EXPECT_TRUE(UserRepo::byKey(kim).has_value());
    EXPECT_NE(0, rowOf(list.spList(), kim));
}

// The cases use both the insert and the edit stamp, since either one keeps the user in use.
// OtherUserEdited puts the reference into another row of local_user itself, so the user table has
// to be searched as well.
INSTANTIATE_TEST_SUITE_P(
    Tables, UserDeleteGuards,
    testing::Values(GuardCase{"HouseInsert", "INSERT INTO house (house_insemp) VALUES (?)", "입출고"},
                    GuardCase{"HouseEdit", "INSERT INTO house (house_editemp) VALUES (?)", "입출고"},
                    GuardCase{"VoucherLine", "INSERT INTO bill_detail (billd_insemp) VALUES (?)", "전표"},
                    GuardCase{"OtherUserEdited", "UPDATE local_user SET local_editemp = ? WHERE code = 1", "사용자"},
                    GuardCase{"BusinessPlace", "UPDATE office SET office_editemp = ? WHERE office_code = 1", "사업장"},
                    GuardCase{"Goods", "INSERT INTO product (prod_insemp) VALUES (?)", "물품관리"},
                    GuardCase{"GoodsLog", "INSERT INTO product_log (prod_editemp) VALUES (?)", "물품정보"},
                    GuardCase{"Movement", "INSERT INTO product_move (pmove_editemp) VALUES (?)", "물품이동"}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(UserListTest, GuardsInTwoTablesNameTheFirstInTableOrder)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    // The row in product_move goes in before the one in house, yet the message must name house.
    // The order in which the tables are checked decides, not the order of the rows.
    exec(QStringLiteral("INSERT INTO product_move (pmove_insemp) VALUES (?)"), {kim});
    exec(QStringLiteral("INSERT INTO house (house_editemp) VALUES (?)"), {kim});
    FrmUser_Admin& list = openList();
    list.spList().SetActiveCell(2, rowOf(list.spList(), kim));
    press(list, Qt::Key_F4);
    EXPECT_EQ(QStringList({kInUse.arg(QStringLiteral("입출고"))}), testMessages().boxTexts());
}

TEST_F(UserListTest, UnusedUserIsDeletedOnlyAfterYes)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    user(QStringLiteral("PARK"), QStringLiteral("박민수"));
    FrmUser_Admin& list = openList();
    SpreadGrid& grid = list.spList();
    grid.SetActiveCell(2, rowOf(grid, kim));

    // The answer has to be ready before the key is pressed, because the question is asked and
    // answered while press() is still running.
    testMessages().answer(vbNo);
    press(list, Qt::Key_F4);
    EXPECT_TRUE(UserRepo::byKey(kim).has_value());
    EXPECT_EQ(3, grid.MaxRows());
    const ScriptedMessageService::Record question = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), question.text);
    EXPECT_EQ(QStringLiteral("삭제"), question.title);
    // Yes is the preselected answer, so a plain Enter confirms the delete.
    EXPECT_EQ(vbYes, question.defaultAnswer);

    // Removes the records of the refused attempt, so that the floating texts below belong to the
    // second one alone.
    testMessages().clear();
    testMessages().answer(vbYes);
    press(list, Qt::Key_F4);
    EXPECT_FALSE(UserRepo::byKey(kim).has_value());
    EXPECT_EQ(2, grid.MaxRows());
    EXPECT_EQ(0, rowOf(grid, kim));
    EXPECT_EQ(QStringList({QStringLiteral("자료를 삭제하였습니다.")}), testMessages().floatTexts());
    EXPECT_EQ(&grid, QApplication::focusWidget());
}

TEST_F(UserListTest, LoggedInUserIsNeverDeleted)
{
    FrmUser_Admin& list = openList();
    list.spList().SetActiveCell(2, rowOf(list.spList(), admin));
    press(list, Qt::Key_F4);
    // The only message is the refusal, so the question is not asked for the user who is logged in.
    EXPECT_EQ(QStringList({QStringLiteral("현재 로그인한 사용자는 삭제할 수 없습니다.")}), testMessages().boxTexts());
    EXPECT_TRUE(UserRepo::byKey(admin).has_value());
}

TEST_F(UserListTest, GuardThatFailsShowsTheProcedureErrorAndDeletesNothing)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    // The list reads local_user and still opens without this table. Only the check for references
    // fails, at the moment of the delete.
    exec(QStringLiteral("DROP TABLE house"));
    FrmUser_Admin& list = openList();
    list.spList().SetActiveCell(2, rowOf(list.spList(), kim));
    press(list, Qt::Key_F4);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(0).startsWith(QStringLiteral("Error ")));
    EXPECT_TRUE(testMessages().boxTexts().at(0).endsWith(QStringLiteral(") in procedure RecDelete of Form FrmUser_Admin")))
        << testMessages().boxTexts().at(0).toStdString();
    // A check that could not run must not count as "not in use", so the user has to be still
    // there.
    EXPECT_TRUE(UserRepo::byKey(kim).has_value());
}

TEST_F(UserListTest, UserGoneBeforeTheDeleteIsReportedAndTheGridStays)
{
    const qint64 kim = user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    FrmUser_Admin& list = openList();
    list.spList().SetActiveCell(2, rowOf(list.spList(), kim));
    // The row goes away after the list was read. The checks find no reference, the question is
    // answered with Yes, and only the delete itself finds nothing to remove.
    exec(QStringLiteral("DELETE FROM local_user WHERE code = ?"), {kim});

    testMessages().answer(vbYes);
    press(list, Qt::Key_F4);
    const ScriptedMessageService::Record warning = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("코드[%1]에 해당하는 자료를 삭제할 수 없습니다.").arg(kim), warning.text);
    EXPECT_EQ(MsgIcon::Warning, warning.icon);
    // ADMIN and KIM both stay in the grid: a row is taken out only after a delete that succeeded.
    EXPECT_EQ(2, list.spList().MaxRows());
}

TEST_F(UserListTest, AddedUserIsAppendedAndAnEditRewritesItsRowInPlace)
{
    user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    FrmUser_Admin& list = openList();
    SpreadGrid& grid = list.spList();

    QString caption;
    bool continueShown = false;
    // The driver is set up before F2 because the edit window runs inside press(). The locals it
    // captures by reference are still alive then, and they can be checked once press() has
    // returned.
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        // isVisibleTo asks whether the box would show together with the dialog, so the answer does
        // not depend on the dialog being on the screen yet.
        continueShown = d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisibleTo(&d);
        // Unticked, so that the save closes the window and press() on the list can return.
        d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->setChecked(false);
        activate(d);
        type(d, 0, QStringLiteral("choi"));
        type(d, 3, QStringLiteral("최영"));
        press(d, Qt::Key_F2);
    });
    press(list, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("사용자 등록 - 『신규등록』"), caption);
    EXPECT_TRUE(continueShown);
    // An ASSERT, since the checks below read row 3 and take the new user's key from it.
    ASSERT_EQ(3, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("CHOI"), grid.sheet().text(2, 3));
    EXPECT_EQ(3, grid.ActiveRow());
    const qint64 choi = grid.sheet().text(1, 3).toLongLong();
    EXPECT_EQ(QStringList({QStringLiteral("자료가 저장되었습니다.")}), testMessages().floatTexts());

    // The edit works on the active row, so the new user's row is made active before Enter is
    // pressed in the grid.
    grid.SetActiveCell(2, 3);
    DialogService::pushDriver([&](QDialog& d) {
        caption = d.windowTitle();
        continueShown = d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisibleTo(&d);
        activate(d);
        EXPECT_EQ(QStringLiteral("최영"), field(d, 3)->Text());
        field(d, 3)->setText(QStringLiteral("최영수"));
        press(d, Qt::Key_F2);
    });
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("사용자 등록 - 『수정』"), caption);
    EXPECT_FALSE(continueShown);
    EXPECT_EQ(3, grid.MaxRows());
    // The grid and the table are checked separately: the row must show the new name without a
    // query, and the record must hold it too.
    EXPECT_EQ(QStringLiteral("최영수"), grid.sheet().text(3, 3));
    EXPECT_EQ(QStringLiteral("최영수"), UserRepo::byKey(choi)->local_name);
}

TEST_F(UserListTest, ContinueBoxKeepsTheWindowOpenForTheNextUser)
{
    FrmUser_Admin& list = openList();
    int saves = 0;
    bool stayedOpen = false;
    DialogService::pushDriver([&](QDialog& d) {
        // The driver receives a plain QDialog. The cast is valid because F2 on the list opens the
        // edit window, and it gives access to Save() and its outcome.
        auto& edit = static_cast<EditDialog&>(d);
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isChecked()) << "ticked by default";
        activate(d);
        for (const char* id : {"one", "two", "three"}) {
            type(d, 0, QString::fromLatin1(id));
            type(d, 3, QString::fromLatin1(id));
            if (edit.Save() == SaveOutcome::Saved)
                ++saves;
            EXPECT_EQ(QString(), field(d, 0)->Text()) << "fields emptied for the next user";
        }
        // Three saves must not have accepted the dialog. Its result is still Rejected while it
        // stays open, and Esc below ends it without taking back what was saved.
        stayedOpen = d.isVisible() && d.result() == QDialog::Rejected;
        EXPECT_EQ(field(d, 0), QApplication::focusWidget()->parentWidget()) << "the LogIn ID box has the focus";
        press(d, Qt::Key_Escape);
    });
    press(list, Qt::Key_F2);
    EXPECT_EQ(3, saves);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(QStringList({QStringLiteral("ADMIN"), QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("THREE")}),
              column(list.spList(), 2));

    // Unticked, the choice is kept for the next time and the first save closes the window.
    DialogService::pushDriver([&](QDialog& d) {
        auto& edit = static_cast<EditDialog&>(d);
        // The box starts ticked, so one click turns it off.
        QTest::mouseClick(d.findChild<QCheckBox*>(QStringLiteral("chkCun")), Qt::LeftButton);
        type(d, 0, QStringLiteral("four"));
        type(d, 3, QStringLiteral("four"));
        edit.Save();
        EXPECT_EQ(QDialog::Accepted, d.result());
    });
    press(list, Qt::Key_F2);
    // The choice is kept as a setting, not in the window, as each F2 opens the edit window anew.
    EXPECT_EQ(QStringLiteral("0"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMUSER_SUB_CHKCUNTINUE")));
    // The third window only reads the kept choice back and is then cancelled, so it adds no user.
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("chkCun"))->isChecked());
        d.reject();
    });
    press(list, Qt::Key_F2);
    // ADMIN, the three users of the first round and "four" make five rows.
    EXPECT_EQ(5, list.spList().MaxRows());
}

TEST_F(UserListTest, PrintAndExcelKeysUseTheGridServicesWithTheListsArguments)
{
    // The recording preview must be in place before F7 uses the global one. The global owns it;
    // the raw pointer below only reads its calls and is dead after the reset at the end.
    g_objFpPreview = std::make_unique<RecordingPreview>();
    auto* preview = static_cast<RecordingPreview*>(g_objFpPreview.get());
    FrmUser_Admin& list = openList();

    press(list, Qt::Key_F7);
    // The whole argument list is compared as one text, so a change in the order or value of any
    // argument passed by the list shows up here.
    EXPECT_EQ(QStringList({QStringLiteral("spList|FrmUser_Admin|사용자 관리|관리자||1|0.3,0.2,0.5,0.5|0|1||0|16")}),
              preview->calls);
    EXPECT_EQ(list.findChild<chameleonButton*>(QStringLiteral("btnPrint")), QApplication::focusWidget());

    // With No as the answer the export ends at the question.
    testMessages().answer(vbNo);
    // F7 left the focus on the print button. It goes back to the grid, so that the Excel button
    // can have it below only through F8.
    list.spList().setFocus();
    press(list, Qt::Key_F8);
    EXPECT_EQ(QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(list.findChild<chameleonButton*>(QStringLiteral("btnExcel")), QApplication::focusWidget());
    g_objFpPreview.reset();
}

TEST_F(UserListTest, ClosingWithoutAMoveLeavesTheLayoutFileAndAMovedWindowComesBackAsLeft)
{
    FrmUser_Admin& first = openList();
    first.CloseWindow();
    // Lets the events posted by the close run before the layout file is looked for.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(FormIniPath(QStringLiteral("FrmUser_Admin"))));

    FrmUser_Admin& second = openList();
    // The list sits inside a frame in the main window, and it is the frame's geometry that is kept
    // and restored.
    QWidget* frame = second.parentWidget();
    frame->setGeometry(40, 30, 700, 450);  // within the test screen
    second.spList().setColWidth(3, 21);
    // The width was set by code, so it is handed to the layout store explicitly. The third window
    // is expected to read this 21 back.
    SaveColWidthIni(second, second.spList(), 3, QString(), -1);
    // columnWidth counts from 0 and gives pixels, so index 2 is sheet column 3. Both values are
    // taken before the close, as the window cannot be asked afterwards.
    const int pixels = second.spList().columnWidth(2);
    const QRect left = frame->geometry();
    second.CloseWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::exists(FormIniPath(QStringLiteral("FrmUser_Admin"))));

    FrmUser_Admin& third = openList();
    EXPECT_EQ(left, third.parentWidget()->geometry());
    EXPECT_DOUBLE_EQ(21, third.spList().ColWidth(3));
    EXPECT_EQ(pixels, third.spList().columnWidth(2)) << "the restored width survives the list's query";
}

TEST_F(UserListTest, ResizingKeepsTheButtonsAtTheRightEdgeAndTheGridFillingTheWindow)
{
    FrmUser_Admin& list = openList();
    QWidget* frame = list.parentWidget();
    frame->resize(700, 450);
    QCoreApplication::processEvents();
    const int w = Twips::fromPixelsX(list.width());
    const int h = Twips::fromPixelsY(list.height());
    // The index counts places from the right edge, each 1155 twips wide. For index 2 the left side
    // lies at w - 30 - 2310, which is w - 2340. Buttons that share an index, such as btnClose and
    // btnRecDel, stand at the same horizontal position.
    const struct {
        const char* button;
        int index;
    } rightEdge[] = {{"btnClose", 1},   {"btnExcel", 2},  {"btnPrint", 3}, {"btnRecDel", 1},
                     {"btnRecEdit", 2}, {"btnRecAdd", 3}, {"btnQuery", 4}};
    for (const auto& b : rightEdge) {
        SCOPED_TRACE(b.button);
        // One pixel of tolerance covers the rounding between twips and pixels.
        EXPECT_NEAR(Twips::toPixelsX(w - 30 - b.index * 1155), list.findChild<QWidget*>(QString::fromLatin1(b.button))->x(), 1);
    }
    const SpreadGrid& grid = list.spList();
    EXPECT_NEAR(Twips::toPixelsX(w - 105), grid.width(), 1);
    EXPECT_NEAR(Twips::toPixelsY(h - 990 - 105), grid.height(), 1);

    // Far below the least size, so the window itself has to hold the limit. At 15 twips to the
    // pixel (96 dpi), 4635 by 5000 twips are 309 by about 333 pixels.
    frame->resize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_GE(frame->width(), Twips::toPixelsX(4635) - 1) << "never smaller than the least size";
    EXPECT_GE(frame->height(), Twips::toPixelsY(5000) - 1);
}

TEST_F(UserListTest, RightButtonOpensTheGridMenuAndAFailingQueryIsShown)
{
    QStringList menu;
    // Stands in for the real popup menu, which would wait for a choice. It records the entries in
    // a local list, so it must be removed again before the test ends.
    SheetMenu::setPopupHandler([&menu](QWidget*, const QStringList& items) {
        menu = items;
        return 0;
    });
    FrmUser_Admin& list = openList();
    // The click goes to the viewport because an item view receives its mouse events there.
    QTest::mouseClick(list.spList().viewport(), Qt::RightButton, {}, QPoint(60, 10));
    SheetMenu::setPopupHandler({});
    EXPECT_FALSE(menu.isEmpty());

    // Renamed after the list has loaded, so the failure comes from the query of F5 and not from
    // opening.
    exec(QStringLiteral("ALTER TABLE local_user RENAME TO local_user_gone"));
    press(list, Qt::Key_F5);
    const ScriptedMessageService::Record failure = testMessages().lastBox();
    // The kind of failure in plain words; the statement is never shown.
    EXPECT_EQ(QStringLiteral("Jet Data Base Engine의 식을 확인하세요."), failure.text);
    EXPECT_EQ(QStringLiteral("Query"), failure.title);
    // After the error box the failed query ends like one without results: the floating text
    // appears and the grid is emptied, so no old rows remain that could pass for current ones.
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());
    EXPECT_EQ(0, list.spList().MaxRows());
}

TEST_F(UserListTest, MainWindowOpensOneListAndBringsItBack)
{
    // The registry is shared by the whole program, so the test starts from an empty one and clears
    // it again at the end.
    ChildWindowRegistry::clear();
    RegisterMastersWindows();
    auto* window = new frmMain;
    window->show();
    QAction* item = window->findChild<QAction*>(QStringLiteral("mnuBasic_User"));
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(item->isEnabled());

    item->trigger();
    QMdiSubWindow* open = window->findChildWindow(QStringLiteral("FrmUser_Admin"));
    ASSERT_NE(nullptr, open);
    // Minimised, so that the second trigger has something to undo: it must restore and activate
    // the existing window instead of opening another.
    open->showMinimized();
    item->trigger();
    EXPECT_EQ(1, window->mdiArea()->subWindowList().size());
    EXPECT_EQ(open, window->mdiArea()->activeSubWindow());
    EXPECT_FALSE(open->isMinimized());

    open->close();
    // Lets the closing finish before the subwindows are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    // Turned off so that the explicit delete below is the only thing that destroys the window.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    ChildWindowRegistry::clear();
}

}  // namespace
