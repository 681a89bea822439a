// The user search window on the search-window framework, and the lookup rule of entry windows run
// against it: what the search finds, whom a choice is handed to, and one, several or no matches.
#include <QDialog>
#include <QFile>
#include <QLineEdit>

#include "FakeCaller.h"
#include "UserWindowFixture.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "grid/modFormIni.h"
#include "masters/windows/FrmUser_Search.h"
#include "masters/windows/FrmUser_Sub.h"
#include "shell/RecordLookup.h"
#include "support/ScriptedMessageService.h"
#include "ui/DialogService.h"

namespace {

class UserSearchTest : public UserWindowTest {
protected:
    void SetUp() override
    {
        UserWindowTest::SetUp();
        kim = user(QStringLiteral("KIMCS"), QStringLiteral("김철수"));
        lee = user(QStringLiteral("LEEYH"), QStringLiteral("이영희"));
        park = user(QStringLiteral("PARKMS"), QStringLiteral("박민수"));
        // This user belongs to business place 2. Its ID also starts with KIM, so a search for
        // "kim" that ignored the place would return it too. Its key is not kept because no test
        // expects to find it.
        user(QStringLiteral("KIMBS"), QStringLiteral("김본사"), 2);
    }

    /// The search window as a caller prepares it, not shown.
    std::unique_ptr<FrmUser_Search> search(QWidget* caller, const QString& text)
    {
        auto window = std::make_unique<FrmUser_Search>();
        // The caller and the search text must be set before Refresh_Sheet, which runs the query
        // with them.
        window->SetFormMode(caller, text);
        window->Refresh_Sheet();
        return window;
    }

    qint64 kim = 0;
    qint64 lee = 0;
    qint64 park = 0;
};

// One search: the text typed and the login IDs expected, in the order of the grid's rows.
struct FindCase {
    const char* name;
    const char* text;
    QStringList logins;
};

class UserSearchFinds : public UserSearchTest, public testing::WithParamInterface<FindCase> {};

TEST_P(UserSearchFinds, NameOrLoginIdHoldsTheTextAnywhereWithinTheBusinessPlace)
{
    const FindCase& c = GetParam();
    std::unique_ptr<FrmUser_Search> window = search(nullptr, QString::fromUtf8(c.text));
    // Column 3 holds the login ID, and the comparison includes the order of the rows.
    EXPECT_EQ(c.logins, column(window->spList(), 3));
    EXPECT_TRUE(testMessages().records().empty()) << "a hidden search window says nothing";
}

// The text is looked for in both ID and name: "수" ends both 김철수 and 박민수 and gives two rows, while
// "EY" lies inside LEEYH. The last argument names each case from its ASCII name, since test names
// may not hold Korean text or be empty.
INSTANTIATE_TEST_SUITE_P(Texts, UserSearchFinds,
                         testing::Values(FindCase{"Empty", "", {"ADMIN", "KIMCS", "LEEYH", "PARKMS"}},
                                         FindCase{"IdStart", "kim", {"KIMCS"}}, FindCase{"IdMiddle", "EY", {"LEEYH"}},
                                         FindCase{"IdEnd", "ms", {"PARKMS"}}, FindCase{"NameMiddle", "영", {"LEEYH"}},
                                         FindCase{"NameOfTwo", "수", {"KIMCS", "PARKMS"}}, FindCase{"UnderscoreIsAPlainCharacter", "K_M", {}},
                                         FindCase{"OtherBusinessPlaceOnly", "본사", {}}),
                         [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(UserSearchTest, GridShowsTheSearchColumnsWithTheNameSecond)
{
    // The two numbers differ, so swapped phone columns would be noticed.
    exec(QStringLiteral("UPDATE local_user SET local_tel1 = '02-1', local_hp = '010-2' WHERE code = ?"), {kim});
    std::unique_ptr<FrmUser_Search> window = search(nullptr, QStringLiteral("KIMCS"));
    const SpreadGrid& grid = window->spList();
    ASSERT_EQ(1, grid.MaxRows());
    QStringList headers;
    QStringList cells;
    // Columns and data rows count from 1; row 0 holds the headers. The sheet's text takes the
    // column first, then the row.
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        headers << grid.sheet().text(c, 0);
        cells << grid.sheet().text(c, 1);
    }
    EXPECT_EQ(QStringList({QStringLiteral("사용자 code"), QStringLiteral("사용자명"), QStringLiteral("LogIn ID"),
                           QStringLiteral("전화번호1"), QStringLiteral("휴대전화")}),
              headers);
    EXPECT_EQ(QStringList({QString::number(kim), QStringLiteral("김철수"), QStringLiteral("KIMCS"), QStringLiteral("02-1"),
                           QStringLiteral("010-2")}),
              cells);
    EXPECT_EQ(QStringLiteral("사용자 검색"), window->windowTitle());
}

// One caller, given by window name, and whether it is to receive the chosen user.
struct AnswerCase {
    const char* name;
    const char* caller;
    bool answered;
};

class UserSearchAnswers : public UserSearchTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(UserSearchAnswers, ChoiceGoesOnlyToTheClientEditWindowAndClosesInEveryCase)
{
    const AnswerCase& c = GetParam();
    FakeCaller caller(QString::fromLatin1(c.caller));
    std::unique_ptr<FrmUser_Search> window = search(&caller, QStringLiteral("수"));
    window->show();
    // The text "수" lists 김철수 in row 1 and 박민수 in row 2, so the active row is Park's.
    // ChoiceValue(-1) then takes the active row.
    window->spList().SetActiveCell(2, 2);
    window->ChoiceValue(-1);
    // The choice is answered by the caller's name without regard to case, so frmclient_sub is
    // served like FrmClient_Sub. The voucher window gets no call at all.
    const QStringList expected =
        c.answered ? QStringList({QStringLiteral("InputData(FrmUser_Search,%1,박민수,)").arg(park)}) : QStringList();
    EXPECT_EQ(expected, caller.calls);
    // The window closes as accepted even when the caller was not answered, so Accepted alone does
    // not prove that a user was handed over.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QDialog::Accepted, window->result());
}

INSTANTIATE_TEST_SUITE_P(Callers, UserSearchAnswers,
                         testing::Values(AnswerCase{"ClientEdit", "FrmClient_Sub", true},
                                         AnswerCase{"ClientEditOtherCase", "frmclient_sub", true},
                                         AnswerCase{"Voucher", "FrmBill_Sub", false}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// 선택 in an empty list hands no key 0 to the caller: its lookup box keeps what it had.
TEST_F(UserSearchTest, ChoosingInAnEmptyListHandsNothingBack)
{
    FakeCaller caller(QStringLiteral("FrmClient_Sub"));
    std::unique_ptr<FrmUser_Search> window = search(&caller, QStringLiteral("nobody"));
    window->show();
    EXPECT_EQ(0, window->rowCount());
    // Three ways to choose are tried in turn: the button's Alt+S, a direct call, and Return in the
    // grid. With no rows, each must leave the caller alone and the window open.
    QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("btnSel")), Qt::Key_S, Qt::AltModifier);
    window->ChoiceValue(-1);
    window->spList().setFocus();
    QTest::keyClick(&window->spList(), Qt::Key_Return);
    EXPECT_TRUE(caller.calls.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(UserSearchTest, VisibleQueryWithoutMatchSaysSoAndEscDoesNothing)
{
    std::unique_ptr<FrmUser_Search> window = search(nullptr, QString());
    window->show();
    // Key presses and focus depend on the window being active, so the test waits up to two seconds
    // for that before typing.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
    auto* input = window->findChild<QLineEdit*>(QStringLiteral("txtinput"));
    input->setFocus();
    input->setText(QStringLiteral("nobody"));
    // F5 runs the query again with the typed text. Since the window is visible, an empty result is
    // reported in a floating message, which the hidden window leaves out.
    QTest::keyClick(input, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());
    // A QDialog normally closes on Escape, so the window has to keep that key from reaching the
    // default handling.
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(UserSearchTest, ClosingWritesTheLayoutFileOnlyAfterAMove)
{
    std::unique_ptr<FrmUser_Search> window = search(nullptr, QString());
    window->show();
    // Opening and closing without a move must not leave a layout file behind.
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(FormIniPath(QStringLiteral("FrmUser_Search"))));

    window = search(nullptr, QString());
    window->show();
    window->move(window->pos() + QPoint(13, 7));
    // Read back after the move, so the later comparison uses the position the window really has
    // and not the one asked for.
    const QPoint moved = window->pos();
    // Closing is what writes the position; the move alone is not relied on here.
    window->reject();
    ASSERT_TRUE(QFile::exists(FormIniPath(QStringLiteral("FrmUser_Search"))));
    // The new window is not shown, so the stored position must already be applied while it is
    // being prepared.
    window = search(nullptr, QString());
    EXPECT_EQ(moved, window->pos()) << "the next search window opens where the last was left";
}

// A user added from the search window shows there only after the next query: its edit window tells
// the user list alone.
TEST_F(UserSearchTest, UserAddedFromTheSearchShowsAfterTheNextQuery)
{
    std::unique_ptr<FrmUser_Search> window = search(nullptr, QStringLiteral("NEW"));
    window->show();
    // Starts as true so that the check below fails if the driver never ran.
    bool continueShown = true;
    // The driver has to be queued before the click, because the click opens the edit dialog and
    // the driver is what fills it in and saves it.
    DialogService::pushDriver([&](QDialog& d) {
        continueShown = d.findChild<QWidget*>(QStringLiteral("chkCun"))->isVisible();
        d.findChild<DUText*>(QStringLiteral("txtData_0"))->setText(QStringLiteral("NEWBIE"));
        d.findChild<DUText*>(QStringLiteral("txtData_3"))->setText(QStringLiteral("신입"));
        // The driver receives a plain QDialog. The cast holds only because this button opens an
        // edit window derived from EditDialog.
        static_cast<EditDialog&>(d).Save();
    });
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("btnRecAdd")), Qt::LeftButton);
    EXPECT_FALSE(continueShown);
    // The new login ID matches the search text NEW, yet the list stays empty until Refresh_Sheet
    // queries again.
    EXPECT_EQ(0, window->rowCount());
    window->Refresh_Sheet();
    EXPECT_EQ(QStringList({QStringLiteral("NEWBIE")}), column(window->spList(), 3));
}

// An entry window with one lookup box that takes users from the user search window.
class EntryWindow : public QWidget, public InputDataTarget {
public:
    EntryWindow()
    {
        // The search window hands its choice only to a caller it knows by name; under another name
        // this window would get no InputData call.
        setObjectName(QStringLiteral("FrmClient_Sub"));
        box = new DUText(this);
        // Makes the box carry a chosen key in its Tag next to the shown name. The tests below read
        // "1" there while no user is chosen.
        MakeLookupBox(*box);
    }
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&) override
    {
        // Takes a record only from the user search or user edit window, compared by name without
        // regard to case. A null sender or another window leaves the box unchanged.
        if (frmTemp
            && (frmTemp->objectName().compare(QStringLiteral("FrmUser_Search"), Qt::CaseInsensitive) == 0
                || frmTemp->objectName().compare(QStringLiteral("FrmUser_Sub"), Qt::CaseInsensitive) == 0))
            TakeIntoLookupBox(*box, nCode, sName);
    }
    // Runs the lookup on the box's current text. The windows are passed as functions that build
    // them, so LookupRecord decides when one is made.
    LookupOutcome lookUp(bool offerToCreate = false)
    {
        LookupRequest request;
        request.searchWindow = [](QWidget* parent) { return std::make_unique<FrmUser_Search>(parent); };
        request.notFoundText = QStringLiteral("검색된 사용자가 존재하지 않습니다.");
        // Without an edit window in the request there is nothing to create a record with, so a
        // failed lookup just gives the message; with one, it becomes a yes/no question.
        if (offerToCreate)
            request.editWindow = [](QWidget* parent) { return std::make_unique<FrmUser_Sub>(parent); };
        return LookupRecord(*this, box->Text(), request);
    }
    // Created with this window as its parent, which deletes it, so the pointer is valid as long as
    // the window lives.
    DUText* box;
};

TEST_F(UserSearchTest, LookupTakesASingleMatchWithoutShowingTheSearchWindow)
{
    EntryWindow entry;
    // Only LEEYH contains this text. One match is taken at once: the name replaces the typed text
    // and the key goes into the Tag.
    entry.box->setText(QStringLiteral("leey"));
    EXPECT_EQ(LookupOutcome::TakenAtOnce, entry.lookUp());
    EXPECT_EQ(QStringLiteral("이영희"), entry.box->Text());
    EXPECT_EQ(QString::number(lee), entry.box->Tag());
    EXPECT_TRUE(testMessages().records().empty());

    // Changed text no longer stands for the chosen user, so the Tag must go back to "1"; keeping
    // Lee's key would save a user the box does not show.
    entry.box->setText(QStringLiteral("이영"));
    EXPECT_EQ(QStringLiteral("1"), entry.box->Tag()) << "typing after a choice undoes it";
}

TEST_F(UserSearchTest, LookupWithSeveralMatchesShowsTheSearchWindowForTheChoice)
{
    EntryWindow entry;
    entry.box->setText(QStringLiteral("수"));
    // Queued before the lookup, since lookUp returns only after the search window it shows has
    // been closed.
    DialogService::pushDriver([](QDialog& d) {
        auto& grid = *d.findChild<SpreadGrid*>(QStringLiteral("spList"));
        EXPECT_EQ(2, grid.MaxRows());
        grid.SetActiveCell(2, 2);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Return);
    });
    // Shown is returned after a choice and also after a plain close, as the second half of this
    // test proves. A caller has to look at the box to learn whether a user was taken.
    EXPECT_EQ(LookupOutcome::Shown, entry.lookUp());
    EXPECT_EQ(QStringLiteral("박민수"), entry.box->Text());
    EXPECT_EQ(QString::number(park), entry.box->Tag());

    // Typing again also drops the Park chosen above, so the Tag checked at the end starts from
    // "1".
    entry.box->setText(QStringLiteral("수"));
    DialogService::pushDriver(
        [](QDialog& d) { QTest::mouseClick(d.findChild<QWidget*>(QStringLiteral("btnClose")), Qt::LeftButton); });
    EXPECT_EQ(LookupOutcome::Shown, entry.lookUp());
    EXPECT_EQ(QStringLiteral("수"), entry.box->Text()) << "닫기 leaves the box as it was";
    EXPECT_EQ(QStringLiteral("1"), entry.box->Tag());
}

TEST_F(UserSearchTest, LookupWithoutMatchSaysSoOrOffersToCreateTheRecord)
{
    EntryWindow entry;
    entry.box->setText(QStringLiteral("홍길동"));
    EXPECT_EQ(LookupOutcome::NotFound, entry.lookUp());
    ASSERT_EQ(1, testMessages().records().size()) << "no floating message from the hidden search window";
    const ScriptedMessageService::Record shown = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("검색된 사용자가 존재하지 않습니다."), shown.text);
    EXPECT_EQ(MsgIcon::None, shown.icon);
    EXPECT_EQ(MsgButtons::Ok, shown.buttons);

    testMessages().clear();
    // The answer is queued before the lookup that asks. No driver is queued, because after No the
    // edit window must not open.
    testMessages().answer(vbNo);
    EXPECT_EQ(LookupOutcome::NotFound, entry.lookUp(true));
    // The question is the request's own not-found text with the offer added on a new line.
    // Answering No gives the same outcome as having no offer.
    EXPECT_EQ(QStringLiteral("검색된 사용자가 존재하지 않습니다.\r\n새로 등록하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(MsgButtons::YesNo, testMessages().lastBox().buttons);

    testMessages().answer(vbYes);
    QString named;
    DialogService::pushDriver([&named](QDialog& d) {
        // Read before anything is filled in, so it holds what the lookup put there itself. The
        // driver then has to supply just the login ID.
        named = d.findChild<DUText*>(QStringLiteral("txtData_3"))->Text();
        d.findChild<DUText*>(QStringLiteral("txtData_0"))->setText(QStringLiteral("HONG"));
        static_cast<EditDialog&>(d).Save();
    });
    // The outcome tells that the edit window was offered and accepted, not that a record was
    // taken; the count below proves that the save reached the table.
    EXPECT_EQ(LookupOutcome::CreateOffered, entry.lookUp(true));
    EXPECT_EQ(QStringLiteral("홍길동"), named) << "the new record is named after the typed text";
    EXPECT_EQ(1, DBGetCount(QStringLiteral("local_user"), QStringLiteral("loginid = 'HONG'")));
    // The user edit window answers no entry window, so the box keeps its text and nothing is chosen.
    EXPECT_EQ(QStringLiteral("1"), entry.box->Tag());
}

}  // namespace
