// The batch change of fee terms as a user drives it: the question before anything, the fee boxes
// following each other when left, F2 running the change; and the two lists' buttons opening the batch
// change and the purchase and sale entry now that the program registers them.
#include <QLabel>
#include <QRadioButton>

#include "MovementWindowFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/Register.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdMove_Admin.h"
#include "movements/windows/FrmProdMove_Change.h"
#include "shell/ChildWindowRegistry.h"
#include "support/MdiHost.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/MovementBuilder.h"
#include "ui/DialogService.h"
#include "ui/chameleonButton.h"

namespace {

using namespace MovementKind;

// Drives the fee change dialog with key presses and scripted answers, then reads the outcome from
// the message boxes, the dialog's fields and the product_move table. A test calls open() first,
// because the helpers look up controls by object name inside the dialog it creates. typeEntry()
// then fills a complete entry and F2 starts the run. Answers are queued before the key press that
// raises the question. The last test instead opens the two list windows in an MDI host and checks
// which dialogs their buttons bring up.
class FeeTermChangeDialogTest : public MovementWindowTest {
protected:
    // The windows go first, then the registered dialog openers are emptied so that none reaches a
    // later test, and the base fixture's cleanup runs last.
    void TearDown() override
    {
        dialog.reset();
        m_mdi.reset();
        MovementDialogs::registerFeeTermChange({});
        MovementDialogs::registerPurchaseSaleEntry({});
        MovementWindowTest::TearDown();
    }
    // The reference stays valid until the next open() or TearDown(), as the fixture owns the
    // dialog. It is shown and activated before any test sends it keys.
    FrmProdMove_Change& open()
    {
        dialog = std::make_unique<FrmProdMove_Change>();
        dialog->show();
        Activate(*dialog);
        return *dialog;
    }
    // Index 0 is the goods name, 1 the daily fee and 2 the monthly fee.
    DUText* box(int i) const { return dialog->findChild<DUText*>(QStringLiteral("txtData_%1").arg(i)); }
    // Index 0 is the expiry date of the old terms, 1 the date on which the stock comes in again
    // under the new ones.
    DUDateAdv* date(int i) const { return dialog->findChild<DUDateAdv*>(QStringLiteral("mbDate_%1").arg(i)); }
    QRadioButton* option(int i) const { return dialog->findChild<QRadioButton*>(QStringLiteral("optPrice_%1").arg(i)); }
    // Counts ledger rows but leaves out a row with code 1, so the tests see only what was added
    // above it.
    qint32 moves() { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code > 1")); }
    /// Types the goods 철근, the dates 2024-06-30 and 2024-07-01, the daily fee and chooses 일당.
    void typeEntry(const QString& daily)
    {
        TypeInto(box(0), QStringLiteral("철근"));
        date(0)->setText(QStringLiteral("2024-06-30"));
        date(1)->setText(QStringLiteral("2024-07-01"));
        TypeInto(box(1), daily);
        // Leaving the daily box is what fills the monthly one: 1500 becomes 45000.
        Press(*dialog, Qt::Key_Tab);
        option(0)->setFocus();
        QTest::keyClick(option(0), Qt::Key_Space);
        // A fatal assertion in a helper ends only the helper; the calling test would still go on.
        ASSERT_TRUE(option(0)->isChecked());
    }

    std::unique_ptr<FrmProdMove_Change> dialog;
    MdiHost m_mdi;
};

TEST_F(FeeTermChangeDialogTest, OpensEmptyAndNoAsksNothingMore)
{
    open();
    EXPECT_EQ(QStringLiteral("물품 정보 일괄 변경 (계절에 따라 일당, 월당이 바뀌는 경우만 사용)"), dialog->windowTitle());
    EXPECT_EQ(QString(), box(0)->Text());
    EXPECT_EQ(QString(), date(0)->Text());
    EXPECT_EQ(QStringLiteral("0"), box(1)->Text());
    EXPECT_FALSE(option(0)->isChecked() || option(1)->isChecked() || option(2)->isChecked());

    // With No the run must stop before its checks: the fields are empty, so a check would have
    // raised a second box.
    testMessages().answer(vbNo);
    Press(*dialog, Qt::Key_F2);
    ASSERT_EQ(1, testMessages().boxTexts().size()) << "the question alone, no check";
    const ScriptedMessageService::Record question = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("현재 입력된 재고에서 일당, 월당, 사용료 적용이 일괄 변경됩니다.\r\n정말 실행하시겠습니까?\r\n\r\n"
                             "<< 참  고 >>\r\n(출고 처리 후 동일한 수량으로 다시 입고처리 하는 방식으로 처리합니다.)"),
              question.text);
    EXPECT_EQ(MsgIcon::None, question.icon);
    EXPECT_EQ(MsgButtons::YesNo, question.buttons);
    EXPECT_EQ(vbYes, question.defaultAnswer);

    // With Yes the checks do run, and the empty goods name is the first to fail. The question
    // comes up again before it, hence the look at the last box.
    testMessages().answer(vbYes);
    Press(*dialog, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("검색된 물품명이 존재하지 않습니다."), testMessages().boxTexts().last());
    EXPECT_TRUE(dialog->isVisible());
}

// The boxes use the same factor of 30 and rounding to tens: 100000 / 30 = 3333.3 shows as 3330,
// and 1000 / 30 = 33.3 as 30. An emptied box counts as 0.
TEST_F(FeeTermChangeDialogTest, FeeBoxesFollowEachOtherWhenLeft)
{
    struct Case {
        int left;
        QString typed;
        QString other;
    };
    const Case cases[] = {{1, QStringLiteral("1000"), QStringLiteral("30000")},
                          {2, QStringLiteral("100000"), QStringLiteral("3330")},
                          {2, QStringLiteral("1000"), QStringLiteral("30")},
                          {2, QString(), QStringLiteral("0")}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // All cases share one dialog, so the previous entry is removed first. For the last case,
        // which types nothing, this is what leaves the box empty.
        box(c.left)->setText(QString());
        TypeInto(box(c.left), c.typed);
        Press(*dialog, Qt::Key_Tab);
        EXPECT_EQ(c.other, box(c.left == 1 ? 2 : 1)->Text());
    }
}

// Typed as a user types it: the stock of 철근 at 서울현장 goes out under the old terms and comes back
// under the new ones; a box that stays until it is closed says that the change is done, and the dialog
// stays open with its fields and the result beside its buttons.
TEST_F(FeeTermChangeDialogTest, F2RunsTheChangeTypedAndSaysItIsDone)
{
    // Ties the client to the site, the pair that the stock row below names as its destination.
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    MovementBuilder(rebar)
        .kind(kIn)
        .from(1, 1)
        .to(seoul, daehan)
        .counts(0, 0, 4, 1)
        .dateIn(QStringLiteral("2024-06-01"))
        .insert();
    // A second product whose name begins with the typed 철근; the run must still settle on the exact
    // name without a further box.
    ProductBuilder().name(QStringLiteral("철근망")).ordinary().insert();
    open();
    QLabel* result = dialog->findChild<QLabel*>(QStringLiteral("lblResult"));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(QString(), result->text());
    typeEntry(QStringLiteral("1500"));
    testMessages().answer(vbYes);
    Press(*dialog, Qt::Key_F2);

    ASSERT_EQ(2, testMessages().boxTexts().size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    const ScriptedMessageService::Record done = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("일당, 월당, 사용료 적용의 일괄 변경이 완료되었습니다.\r\n(출고 후 다시 입고 처리한 재고: 1건)"),
              done.text);
    EXPECT_EQ(MsgIcon::Information, done.icon);
    EXPECT_EQ(MsgButtons::Ok, done.buttons);
    EXPECT_TRUE(testMessages().floatTexts().isEmpty()) << "never a message that closes by itself";
    EXPECT_EQ(QStringLiteral("일괄 변경 완료 (1건)"), result->text());
    // Checked only now, while the result label holds its text, so that the label is covered too.
    WindowLook::expectNothingCutOff(*dialog);
    WindowLook::grab(*dialog, QStringLiteral("fee-change-done"));
    // The original receipt, its issue under the old terms and the new receipt.
    ASSERT_EQ(3, moves());
    // The receipt is written after the issue, so the highest key belongs to it.
    const std::optional<MovementRow> in =
        MovementRepo::byKey(DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong());
    ASSERT_TRUE(in);
    EXPECT_EQ(kIn, in->pmove_check);
    EXPECT_EQ(StockLocation(SiteCode(seoul), ClientCode(daehan)), in->destination());
    // Both counts of the original row, 4 and 1, come back whole; only terms and date differ.
    EXPECT_EQ(4.0, in->pmove_in_count);
    EXPECT_EQ(1.0, in->pmove_in_quality);
    EXPECT_EQ(1500.0, in->pmove_price_day);
    EXPECT_EQ(45000.0, in->pmove_price_month);
    EXPECT_EQ(QStringLiteral("일당"), in->pmove_price_md);
    EXPECT_EQ(QStringLiteral("2024-07-01"), in->pmove_date_in);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QStringLiteral("철근"), box(0)->Text());

    // The result belongs to the fields it ran with.
    TypeInto(box(1), QStringLiteral("0"));
    // Typing in a field clears the result, so it never stands beside values it was not run with.
    EXPECT_EQ(QString(), result->text());
}

// One run of the parameterized test: what the database holds beforehand, and the texts expected in
// the last box and in the result label.
struct RunCase {
    const char* name;
    /// Stock of 철근 at 서울현장 before the expiry date.
    bool stock;
    /// The ledger refuses the change's rows.
    bool refused;
    const char* lastBox;
    const char* result;
};

// Takes the dialog helpers from the fixture and adds only the parameter.
class FeeTermChangeRuns : public FeeTermChangeDialogTest, public testing::WithParamInterface<RunCase> {};

// A run with nothing to change says so; a run the database refuses shows its failure and no word of a
// change done.
TEST_P(FeeTermChangeRuns, TheBoxAndTheDialogTellWhatTheRunDid)
{
    const RunCase& c = GetParam();
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    if (c.stock)
        MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 4, 0).dateIn(QStringLiteral("2024-06-01")).insert();
    // The trigger aborts every insert into product_move, so it must come after the stock row
    // above, which it would refuse as well.
    if (c.refused)
        exec(QStringLiteral(
            "CREATE TRIGGER refuse_moves BEFORE INSERT ON product_move BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open();
    typeEntry(QStringLiteral("1500"));
    testMessages().answer(vbYes);
    Press(*dialog, Qt::Key_F2);
    EXPECT_EQ(QString::fromUtf8(c.lastBox), testMessages().boxTexts().last());
    const QLabel* result = dialog->findChild<QLabel*>(QStringLiteral("lblResult"));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(QString::fromUtf8(c.result), result->text());
}

// The refused case needs stock: without it the run would have no rows to write and the trigger
// would never fire. The names become part of the test names, where GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(Runs, FeeTermChangeRuns,
                         testing::Values(RunCase{"NoStock", false, false,
                                                 "만료일자에 재고가 있는 해당 물품이 없어 변경된 내용이 없습니다.",
                                                 "변경할 재고 없음"},
                                         RunCase{"Refused", true, true, "수정된 내용이 없거나, 자료저장을 실패하였습니다.",
                                                 "일괄 변경 실패 (변경된 내용 없음)"}),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(FeeTermChangeDialogTest, ListButtonsOpenTheRegisteredWindows)
{
    ChildWindowRegistry::clear();
    RegisterMovementsWindows();
    QStringList opened;
    // Records which dialog opened, then rejects it so that the call that opened it can return. It
    // serves both windows, and the list keeps their order.
    const auto note = [&opened](QDialog& d) {
        opened << d.objectName() + QLatin1Char(':') + d.windowTitle();
        d.reject();
    };

    auto& moves = m_mdi.open<FrmProdMove_Admin>();
    auto* change = moves.findChild<chameleonButton*>(QStringLiteral("btnInfoChange"));
    ASSERT_TRUE(change->isEnabled());
    // The answer and the driver are both queued before the click, because the dialog opens and
    // closes within it.
    testMessages().answer(vbYes);
    DialogService::pushDriver(note);
    change->click();

    auto& trades = m_mdi.open<FrmProdBS_Admin>();
    auto* add = trades.findChild<chameleonButton*>(QStringLiteral("btnRecAdd"));
    ASSERT_TRUE(add->isEnabled());
    DialogService::pushDriver(note);
    // The entry dialog is opened by F2 rather than by a click, so the key is covered along with
    // the button's enabled state.
    Press(trades, Qt::Key_F2);
    EXPECT_EQ(QStringList({QStringLiteral("FrmProdMove_Change:물품 정보 일괄 변경 (계절에 따라 일당, 월당이 바뀌는 경우만 사용)"),
                           QStringLiteral("FrmProdBS_Sub:매입, 매출 관리 - 『신규등록』")}),
              opened);
    // The registry outlives the test and TearDown() does not empty it, so the registrations are
    // removed here.
    ChildWindowRegistry::clear();
}

}  // namespace
