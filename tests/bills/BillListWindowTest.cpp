// The bill list as a user drives it: today's bills of the business place on opening, the period and
// name filters on F5, F2 adding a bill through the bill window, F4 deleting a bill with its items.
#include <QCheckBox>
#include <QTest>

#include "BillWindowFixture.h"
#include "bills/windows/FrmBill_Admin.h"
#include "bills/windows/FrmBill_Sub.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "controls/DateMaskEdit.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "shell/GridSource.h"
#include "support/MdiHost.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/BillBuilder.h"
#include "ui/DialogService.h"
#include "ui/SpreadCellAccess.h"

namespace {

// Opens the real list window in an MDI host over four stored bills and works it with keys and
// clicks. Dialogs and questions come up while a key press is still being handled, so their drivers
// and answers are queued before the press. Results are read from the grid, the recorded messages
// and the database.
class BillListWindowTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        yesterday = BillBuilder().serial(QStringLiteral("2024030401")).from(seoul, daehan).to(busan, minguk).insert();
        first = BillBuilder().serial(QStringLiteral("2024030501")).from(seoul, daehan).to(busan, minguk).insert();
        second = BillBuilder().serial(QStringLiteral("2024030502")).from(busan, minguk).to(seoul, daehan).insert();
        // The bill of business place 2 must stay out of the list, yet its number counts for the
        // day: the next new bill gets 2024030504, not 03.
        BillBuilder().serial(QStringLiteral("2024030503")).from(seoul, daehan).to(busan, minguk).office(2).insert();
    }
    void TearDown() override
    {
        // As a member, the host would be destroyed only after TearDown; it is reset here so that
        // it goes before what the base takes down.
        host.reset();
        BillTest::TearDown();
    }
    /// The serial numbers (column 3) of the grid's rows.
    QStringList serials(FrmBill_Admin& list)
    {
        // Data rows count from 1; the two header lines are reached through Spread::kHeader
        // instead. The order is kept, so comparing the result checks the sorting too.
        QStringList found;
        for (int row = 1; row <= list.spList().MaxRows(); ++row)
            found << SpreadGetText(&list.spList(), 3, row);
        return found;
    }
    MdiHost host;
    qint64 yesterday = 0, first = 0, second = 0;
};

TEST_F(BillListWindowTest, OpensOnTodaysBillsAndFiltersOnF5)
{
    FrmBill_Admin& list = host.open<FrmBill_Admin>();
    // Neither yesterday's bill nor number 03 of the other business place shows.
    EXPECT_EQ((QStringList{"2024030501", "2024030502"}), serials(list));
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
    EXPECT_EQ(QStringLiteral("반출현장"), SpreadGetText(&list.spList(), 5, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("현 장 명"), SpreadGetText(&list.spList(), 5, Spread::kHeader + 1));
    EXPECT_EQ(QStringLiteral("서울현장"), SpreadGetText(&list.spList(), 5, 1));
    WindowLook::grab(list, QStringLiteral("bill-list"));

    // The ignore box is kept at once and applies at the next query.
    QCheckBox* ignore = list.findChild<QCheckBox*>(QStringLiteral("chkTerm"));
    // A check box reacts on its mark and text, not on its whole width, so the click goes near the
    // left edge rather than to the centre.
    QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(8, ignore->height() / 2));
    EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("FrmBill_Admin"), QStringLiteral("기간무시"), {}));
    // Still two rows: ticking the box runs no query.
    EXPECT_EQ(2, list.spList().MaxRows());
    Press(list, Qt::Key_F5);
    // Yesterday's bill joins in front; the other business place stays out even without a period.
    EXPECT_EQ((QStringList{"2024030401", "2024030501", "2024030502"}), serials(list));

    // Of the three bills listed, only 2024030502 goes to the Seoul site; the other two leave from
    // it, so this box looks at the receiving side.
    TypeInto(list.findChild<DUText*>(QStringLiteral("txtSelect_2")), QStringLiteral("서울"));
    Press(list, Qt::Key_F5);
    EXPECT_EQ((QStringList{"2024030502"}), serials(list));
    // The text in the other box still applies. As a wildcard the percent sign would leave
    // 2024030502 in the list; taken as typed it matches no name.
    TypeInto(list.findChild<DUText*>(QStringLiteral("txtSelect_1")), QStringLiteral("%"));
    Press(list, Qt::Key_F5);
    EXPECT_EQ(0, list.spList().MaxRows());
    // The list of messages holds this one text, so the queries before, which found rows, said
    // nothing.
    EXPECT_EQ(QStringList{QStringLiteral("검색된 결과가 없습니다.")}, testMessages().floatTexts());
}

// A period whose from-date lies after its to-date could only find nothing: 조회 says so instead, keeps
// the list and puts the focus into the from-date; with "기간무시" ticked the period does not apply.
TEST_F(BillListWindowTest, AReversedPeriodIsRefusedWithItsMessage)
{
    FrmBill_Admin& list = host.open<FrmBill_Admin>();
    DUTerm* period = list.findChild<DUTerm*>(QStringLiteral("mbTerm"));
    ASSERT_NE(nullptr, period);
    // Only the from-date is changed; the to-date still has the day the list opened with,
    // 2024-03-05, one day earlier.
    TypeInto(period->meDate(0), QStringLiteral("20240306"));
    // Makes sure the typed digits arrived as a date; otherwise the refusal below could have
    // another cause.
    ASSERT_EQ(QStringLiteral("2024-03-06"), period->Text1());
    Press(list, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("조회기간의 시작일자가 종료일자보다 늦습니다.")}), testMessages().boxTexts());
    // A query over this period would have found nothing and shown its floating text, as in the
    // test above.
    EXPECT_TRUE(testMessages().floatTexts().isEmpty()) << "no query ran";
    EXPECT_EQ((QStringList{"2024030501", "2024030502"}), serials(list));
    EXPECT_TRUE(period->meDate(0)->hasFocus());

    QCheckBox* ignore = list.findChild<QCheckBox*>(QStringLiteral("chkTerm"));
    QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(8, ignore->height() / 2));
    // The button this time instead of F5, with the reversed dates still in place.
    QTest::mouseClick(list.findChild<QWidget*>(QStringLiteral("btnQuery")), Qt::LeftButton);
    // The one box is from the refused F5; the messages were not cleared, so a second refusal would
    // make it two.
    EXPECT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ((QStringList{"2024030401", "2024030501", "2024030502"}), serials(list));
}

TEST_F(BillListWindowTest, F4DeletesTheBillWithItsItems)
{
    item(first, rebar);
    item(first, digger);
    FrmBill_Admin& list = host.open<FrmBill_Admin>();
    // The column comes first, then the row: row 1 is the first bill, the one F4 works on.
    list.spList().SetActiveCell(3, 1);

    testMessages().answer(vbNo);
    Press(list, Qt::Key_F4);
    // Answering no must leave the items, the bill and its row alone.
    EXPECT_EQ(2, itemCount(first));
    EXPECT_EQ(2, list.spList().MaxRows());

    testMessages().answer(vbYes);
    Press(list, Qt::Key_F4);
    EXPECT_EQ(0, itemCount(first));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_code = ?"), {first}));
    EXPECT_EQ((QStringList{"2024030502"}), serials(list));
    // One text for two presses of F4: the declined one reported nothing.
    EXPECT_EQ(QStringList{QStringLiteral("자료를 삭제하였습니다.")}, testMessages().floatTexts());
}

TEST_F(BillListWindowTest, F2AddsABillShownAsTheLastRow)
{
    FrmBill_Admin& list = host.open<FrmBill_Admin>();
    QString caption;
    // The driver runs inside Press below and writes the caption through the reference, so caption
    // has to live until that call returns.
    DialogService::pushDriver([&caption](QDialog& dialog) {
        caption = dialog.windowTitle();
        Activate(dialog);
        // The memo is what keeps the bill: closed with nothing typed, it would be removed again,
        // as the next test shows.
        TypeInto(dialog.findChild<QWidget*>(QStringLiteral("txtBigo")), QStringLiteral("급송"));
        Press(dialog, Qt::Key_Escape);
    });
    Press(list, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("전표 관리 - 『신규등록』"), caption);
    // Number 03 is taken by the other business place, so the new bill is 04.
    EXPECT_EQ((QStringList{"2024030501", "2024030502", "2024030504"}), serials(list));
    EXPECT_EQ(3, list.spList().ActiveRow());

    // Enter edits the active bill.
    DialogService::pushDriver([&caption](QDialog& dialog) {
        // Caption and bill number in one text show both that the window opened for editing and
        // that it took the bill of row 2.
        caption = dialog.windowTitle() + QLatin1Char('|') + dialog.findChild<DUText*>(QStringLiteral("txtData_4"))->Text();
        dialog.reject();
    });
    list.spList().SetActiveCell(3, 2);
    list.spList().SetFocus();
    Press(list, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("전표 관리 - 『수정』|2024030502"), caption);
}

// 추가 (F2) and 닫기 with nothing typed: the bill made on opening goes again, and so does its row.
TEST_F(BillListWindowTest, F2AndCloseWithNothingTypedLeavesNoEmptyBill)
{
    FrmBill_Admin& list = host.open<FrmBill_Admin>();
    // The count covers the whole table, other business places included; only its staying the same
    // matters.
    const int bills = DBGetCount(QStringLiteral("bill_master"));
    DialogService::pushDriver([](QDialog& dialog) {
        Activate(dialog);
        QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    Press(list, Qt::Key_F2);
    // Proves that the bill window did open and was closed by the driver. Without this, an F2 that
    // did nothing would pass the checks below as well.
    EXPECT_EQ(0, DialogService::pendingDrivers());
    EXPECT_EQ((QStringList{"2024030501", "2024030502"}), serials(list));
    EXPECT_EQ(bills, DBGetCount(QStringLiteral("bill_master")));
    // No question, box or floating text either: the removal happens silently.
    EXPECT_TRUE(testMessages().records().empty());

    // The next new bill of the day takes the number the removed one had.
    DialogService::pushDriver([](QDialog& dialog) {
        Activate(dialog);
        TypeInto(dialog.findChild<QWidget*>(QStringLiteral("txtBigo")), QStringLiteral("급송"));
        Press(dialog, Qt::Key_Escape);
    });
    Press(list, Qt::Key_F2);
    // Had the empty bill stayed in the table, this one would be 2024030505.
    EXPECT_EQ((QStringList{"2024030501", "2024030502", "2024030504"}), serials(list));
}

}  // namespace
