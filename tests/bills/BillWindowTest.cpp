// The bill window and its item dialog driven as a user drives them: a new bill stored with its number
// the moment it opens, Enter looking the locations up, every field saved on leaving, F2 adding items
// through the item dialog (F2 saves there, Esc leaves), a change of a location deleting the bill's
// items, and a number another bill holds refused.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "BillWindowTestFixture.h"
#include "bills/Register.h"
#include "bills/repo/BillRepo.h"
#include "bills/windows/FrmBill_Sub.h"
#include "bills/windows/FrmBill_Sub_Sub.h"
#include "controls/DUDateAdv.h"
#include "controls/DateMaskEdit.h"
#include "controls/DUText.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "shell/GridSource.h"
#include "movements/repo/MovementRepo.h"
#include "support/FiguresShownWhole.h"
#include "support/ScriptedMessageService.h"
#include "support/ShownFloatMessages.h"
#include "support/TypeAhead.h"
#include "support/TypeText.h"
#include "support/WindowLook.h"
#include "support/builders/BillBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/DialogService.h"
#include "ui/FrmFloatMsg.h"
#include "ui/SpreadCellAccess.h"

namespace {

TEST_F(BillWindowTest, ANewBillIsStoredAtOnceAndClosingSavesItOnceMore)
{
    const int before = DBGetCount(QStringLiteral("bill_master"));
    FrmBill_Sub& window = open(UpdateModeNew, 0);
    ASSERT_TRUE(window.Ready());
    const qint64 key = window.BillKey();
    EXPECT_EQ(before + 1, DBGetCount(QStringLiteral("bill_master")));
    EXPECT_EQ(QStringLiteral("2024030501"), box(window, Box::Serial)->Text());
    EXPECT_EQ(QStringLiteral("전표 관리 - 『신규등록』"), window.windowTitle());
    EXPECT_EQ((QList<std::pair<qint32, qint64>>{{UpdateModeNew, key}, {UpdateModeEdit, key}}), list->calls);
    EXPECT_FALSE(child<QPushButton>(window, QStringLiteral("btnAdd"))->isEnabled());
    WindowLook::grab(window, QStringLiteral("bill-new"));

    TypeInto(child<QPlainTextEdit>(window, QStringLiteral("txtBigo")), QStringLiteral("x"));
    Press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Removed());
    EXPECT_EQ(QStringLiteral("x"), stored("billm_bigo", key));
    EXPECT_EQ(QStringLiteral("(전체)"), stored("billm_check", key));
    EXPECT_EQ(QStringLiteral("1"), stored("billm_in_site_code", key));
    // Leaving the field and closing each saved once more, and told the list.
    EXPECT_GT(list->calls.size(), 2);
    EXPECT_EQ((std::pair<qint32, qint64>{UpdateModeEdit, key}), list->calls.last());
}

/// How a user closes the bill window.
enum class Closing { Escape, CloseButton, FrameCloseBox };

struct ClosingCase {
    const char* name;
    Closing closing;
};

class BillWindowClosings : public BillWindowTest, public testing::WithParamInterface<ClosingCase> {
protected:
    void close(FrmBill_Sub& window)
    {
        switch (GetParam().closing) {
        case Closing::Escape: Press(window, Qt::Key_Escape); break;
        case Closing::CloseButton:
            QTest::mouseClick(child<QPushButton>(window, QStringLiteral("btnClose")), Qt::LeftButton);
            break;
        case Closing::FrameCloseBox: window.close(); break;
        }
        ASSERT_FALSE(window.isVisible());
    }
};

// 추가 and closing with nothing typed leaves no bill "없음 없음": the bill made on opening goes again,
// however the window is closed, and the list is told nothing more.
TEST_P(BillWindowClosings, ANewBillClosedAsItWasMadeIsRemovedAgain)
{
    const int before = DBGetCount(QStringLiteral("bill_master"));
    FrmBill_Sub& window = open(UpdateModeNew, 0);
    const qint64 key = window.BillKey();
    ASSERT_EQ(before + 1, DBGetCount(QStringLiteral("bill_master")));
    // Moving through the fields without typing saves nothing new.
    Press(window, Qt::Key_Tab);
    Press(window, Qt::Key_Tab);
    close(window);
    EXPECT_TRUE(window.Removed());
    EXPECT_EQ(before, DBGetCount(QStringLiteral("bill_master")));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_code = ?"), {key}));
    EXPECT_TRUE(testMessages().boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, BillWindowClosings,
                         testing::Values(ClosingCase{"Escape", Closing::Escape}, ClosingCase{"CloseButton", Closing::CloseButton},
                                         ClosingCase{"FrameCloseBox", Closing::FrameCloseBox}),
                         [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

/// What happens to a new bill before it is closed with 닫기.
enum class Touch { RemarksTyped, ReceiptDateTyped, CopyKindChosen, ChangedOnAnotherPc, ItemFromAnotherPc, ItemDeletedAgain };

struct KeptCase {
    const char* name;
    Touch touch;
};

class NewBillsThatStay : public BillWindowTest, public testing::WithParamInterface<KeptCase> {};

// A new bill that got an edit or an item, in this window or from another PC, is never removed.
TEST_P(NewBillsThatStay, ClosingKeepsTheBill)
{
    FrmBill_Sub& window = open(UpdateModeNew, 0);
    const qint64 key = window.BillKey();
    switch (GetParam().touch) {
    case Touch::RemarksTyped: TypeInto(child<QPlainTextEdit>(window, QStringLiteral("txtBigo")), QStringLiteral("급송")); break;
    case Touch::ReceiptDateTyped:
        TypeInto(child<DUDateAdv>(window, QStringLiteral("mbDate_1"))->meDate(), QStringLiteral("20240301"));
        break;
    case Touch::CopyKindChosen: child<QComboBox>(window, QStringLiteral("cmbCheck"))->setCurrentIndex(1); break;
    case Touch::ChangedOnAnotherPc:
        exec(QStringLiteral("UPDATE bill_master SET billm_bigo = '다른 PC' WHERE billm_code = ?"), {key});
        break;
    case Touch::ItemFromAnotherPc: item(key, rebar); break;
    case Touch::ItemDeletedAgain: {
        // Its log row stays: the bill once had an item.
        const qint64 moved = item(key, rebar);
        exec(QStringLiteral("INSERT INTO product_move_log (pmove_log_date, pmove_code, billm_code) VALUES ('', ?, ?)"),
             {moved, key});
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code = ?"), {moved});
        break;
    }
    }
    QTest::mouseClick(child<QPushButton>(window, QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Removed());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_code = ?"), {key}));
}

INSTANTIATE_TEST_SUITE_P(Bills, NewBillsThatStay,
                         testing::Values(KeptCase{"RemarksTyped", Touch::RemarksTyped},
                                         KeptCase{"ReceiptDateTyped", Touch::ReceiptDateTyped},
                                         KeptCase{"CopyKindChosen", Touch::CopyKindChosen},
                                         KeptCase{"ChangedOnAnotherPc", Touch::ChangedOnAnotherPc},
                                         KeptCase{"ItemFromAnotherPc", Touch::ItemFromAnotherPc},
                                         KeptCase{"ItemDeletedAgain", Touch::ItemDeletedAgain}),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST_F(BillWindowTest, LocationsAreLookedUpByEnterAndSavedOnLeaving)
{
    FrmBill_Sub& window = open(UpdateModeNew, 0);
    const qint64 key = window.BillKey();
    DUText* outClient = box(window, Box::OutClient);
    EXPECT_TRUE(outClient->isEnabled());
    lookUp(Box::OutSite, QStringLiteral("서울"));
    EXPECT_EQ(QStringLiteral("서울현장"), box(window, Box::OutSite)->Text());
    EXPECT_TRUE(outClient->isEnabled());
    EXPECT_TRUE(focused(window, outClient));
    lookUp(Box::OutClient, QStringLiteral("대한"));
    lookUp(Box::InSite, QStringLiteral("부산"));
    lookUp(Box::InClient, QStringLiteral("민국"));
    EXPECT_EQ((QStringList{QStringLiteral("site:서울"), QStringLiteral("client:대한@%1").arg(seoul), QStringLiteral("site:부산"),
                           QStringLiteral("client:민국@%1").arg(busan)}),
              lookups->calls);
    EXPECT_TRUE(child<QPushButton>(window, QStringLiteral("btnAdd"))->isEnabled());
    // Each box left has been saved.
    EXPECT_EQ(QString::number(seoul), stored("billm_out_site_code", key));
    EXPECT_EQ(QString::number(daehan), stored("billm_out_client_code", key));
    EXPECT_EQ(QString::number(busan), stored("billm_in_site_code", key));
    EXPECT_EQ(QString::number(minguk), stored("billm_in_client_code", key));

    TypeInto(child<QPlainTextEdit>(window, QStringLiteral("txtBigo")), QStringLiteral("급송 '주의'"));
    Press(window, Qt::Key_Tab);
    EXPECT_EQ(QStringLiteral("급송 '주의'"), stored("billm_bigo", key));
    WindowLook::expectNothingCutOff(window);
    WindowLook::grab(window, QStringLiteral("bill-filled"));
}

// A remark the voucher cannot print whole at a readable size is refused when the bill is saved: the
// message says how much the box of the copy holds, nothing is stored, the focus stays on the remark and
// Esc leaves the window open. As much as the message names is taken; a line more is not. A remark
// stored before, left as it is, closes as usual.
TEST_F(BillWindowTest, ARemarkTheVoucherCannotPrintIsRefusedSayingHowMuchFits)
{
    const qint64 key = billWithItems();  // kind "(반출현장회송) / (구매팀)"
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    auto* remark = child<QPlainTextEdit>(window, QStringLiteral("txtBigo"));
    const auto leaveWith = [&](const QString& text, Qt::Key key) {
        TypeInto(remark, QStringLiteral("x"));
        remark->setPlainText(text);
        Press(window, key);
    };
    const auto lines = [](int count, const QString& line) { return QStringList(count, line).join(QLatin1Char('\n')); };
    const QString kind = QStringLiteral("(반출현장회송) / (구매팀)");

    leaveWith(lines(12, QStringLiteral("반납 일정 협의 필요")), Qt::Key_Tab);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    const QString refusal = testMessages().lastBox().text;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("비고가 길어 전표에 다 인쇄할 수 없으므로 저장하지 않았습니다.")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("전표 ") + kind + QStringLiteral("의 비고 칸에는"))) << refusal.toStdString();
    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);
    const QRegularExpressionMatch room =
        QRegularExpression(QStringLiteral("한 줄에 한글 (\\d+)자씩 (\\d+)줄까지")).match(refusal);
    ASSERT_TRUE(room.hasMatch()) << refusal.toStdString();
    const int characters = room.captured(1).toInt();
    const int fullLines = room.captured(2).toInt();
    EXPECT_GE(characters, 40);
    EXPECT_GE(fullLines, 2);
    EXPECT_EQ(QString(), stored("billm_bigo", key));
    EXPECT_TRUE(focused(window, remark));

    const QString fits = lines(fullLines, QString(characters, QChar(0xAC00)));
    leaveWith(fits, Qt::Key_Tab);
    EXPECT_EQ(1, testMessages().boxTexts().size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fits, stored("billm_bigo", key));

    leaveWith(lines(fullLines + 1, QString(characters, QChar(0xAC00))), Qt::Key_Escape);
    EXPECT_EQ(2, testMessages().boxTexts().size());
    EXPECT_TRUE(window.isVisible()) << "closing with a refused remark";
    EXPECT_TRUE(focused(window, remark));
    EXPECT_EQ(fits, stored("billm_bigo", key));

    // Stored before it was checked and left as it is: no refusal.
    const QString old = lines(12, QStringLiteral("이전에 저장된 긴 비고"));
    exec(QStringLiteral("UPDATE bill_master SET billm_bigo = ? WHERE billm_code = ?"), {old, key});
    remark->setPlainText(old);
    Press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(2, testMessages().boxTexts().size());
}

/// A remark of five lines that the copies kept by the two sites print whole and the copy sent back
/// cannot (its box holds three full lines beside its closing texts).
const QString kFiveLines = QStringLiteral("반납 일정 협의 필요 (현장 담당 확인)\n파손 자재 별도 보고\n야간 반출 불가\n"
                                          "주말 반출은 사전 승인 후 가능\n담당 김철수 010-1234-5678");
const QString kWhole = QStringLiteral("(전체)");
const QString kOutKept = QStringLiteral("(반출현장보관)");
const QString kInKept = QStringLiteral("(반입현장보관)");
const QString kSentBack = QStringLiteral("(반출현장회송) / (구매팀)");

/// Chooses a copy kind as a user does: a click on the list, then the kind picked in it by keys.
void chooseKind(FrmBill_Sub& window, const QString& kind)
{
    auto* kinds = child<QComboBox>(window, QStringLiteral("cmbCheck"));
    QTest::mouseClick(kinds, Qt::LeftButton);
    QAbstractItemView* list = kinds->view();
    ASSERT_TRUE(list->isVisible()) << "the list opens on a click";
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < kinds->findText(kind); ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(kind, kinds->currentText());
}

/// Clicks into the remark, as a user leaving the copy kind for it does.
void clickIntoRemark(FrmBill_Sub& window)
{
    QTest::mouseClick(child<QPlainTextEdit>(window, QStringLiteral("txtBigo"))->viewport(), Qt::LeftButton);
}

// The remark is checked against the kind the bill is saved under, also when only the kind changes: a
// remark stored whole for one kind is refused under a kind one of whose copies would print it cut, the
// message naming that copy, and the stored bill stays as it was. A remark stored before remarks were
// checked, too long for every copy, saves under its own kind only.
TEST_F(BillWindowTest, AChangeOfKindIsRefusedWhereTheStoredRemarkWouldPrintCut)
{
    const QString twelveLines = QStringList(12, QStringLiteral("이전에 저장된 긴 비고")).join(QLatin1Char('\n'));
    const struct {
        const char* what;
        QString remark;
        QString storedKind;
        QString chosen;
        QString tightest;  // the copy the refusal names; empty: saved
    } cases[] = {
        {"five lines, to all copies", kFiveLines, kOutKept, kWhole, kSentBack},
        {"five lines, to the copy sent back", kFiveLines, kOutKept, kSentBack, kSentBack},
        {"five lines, to the receiving site's copy", kFiveLines, kOutKept, kInKept, {}},
        {"stored before the check, kind kept", twelveLines, kOutKept, kOutKept, {}},
        {"stored before the check, to another kind", twelveLines, kOutKept, kInKept, kInKept},
    };
    const qint64 key = billWithItems();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testMessages().clear();
        exec(QStringLiteral("UPDATE bill_master SET billm_bigo = ?, billm_check = ? WHERE billm_code = ?"),
             {c.remark, c.storedKind, key});
        FrmBill_Sub& window = open(UpdateModeEdit, key);
        chooseKind(window, c.chosen);
        clickIntoRemark(window);
        if (c.tightest.isEmpty()) {
            EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(c.chosen, stored("billm_check", key));
        } else {
            ASSERT_EQ(1, testMessages().boxTexts().size());
            const QString refusal = testMessages().lastBox().text;
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("비고가 길어 전표에 다 인쇄할 수 없으므로 저장하지 않았습니다.")))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QStringLiteral("전표 ") + c.tightest + QStringLiteral("의 비고 칸에는")))
                << refusal.toStdString();
            EXPECT_EQ(c.storedKind, stored("billm_check", key));
        }
        EXPECT_EQ(c.remark, stored("billm_bigo", key));
        bill.reset();
    }
}

// A remark too long for the bill's kind is refused when the remark is left; the clerk may then choose
// another kind before cutting it: the click on the kind brings no second refusal, and leaving the kind
// saves the remark under the kind chosen, where it prints whole.
TEST_F(BillWindowTest, TheKindCanBeChosenWhileARefusedRemarkWaits)
{
    const qint64 key = billWithItems();  // kind "(반출현장회송) / (구매팀)"
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    auto* remark = child<QPlainTextEdit>(window, QStringLiteral("txtBigo"));
    TypeInto(remark, QStringLiteral("x"));
    remark->setPlainText(kFiveLines);
    Press(window, Qt::Key_Tab);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(focused(window, remark));

    chooseKind(window, kOutKept);
    EXPECT_EQ(1, testMessages().boxTexts().size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(focused(window, child<QComboBox>(window, QStringLiteral("cmbCheck"))));
    clickIntoRemark(window);
    EXPECT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(kFiveLines, stored("billm_bigo", key));
    EXPECT_EQ(kOutKept, stored("billm_check", key));
}

// In a new installation the depot is a whole location: "중기" finds the depot site and then, among the
// clients assigned to it, the depot's client, through the real pickers, without offering to register a
// second depot client.
TEST_F(BillWindowTest, TheDepotsClientIsFoundAtTheDepotByKeys)
{
    RegisterBillsWindows();
    FrmBill_Sub& window = open(UpdateModeNew, 0);
    lookUp(Box::OutSite, QStringLiteral("중기"));
    EXPECT_EQ(QStringLiteral("중기사업소"), box(window, Box::OutSite)->Text());
    EXPECT_EQ(QStringLiteral("2"), box(window, Box::OutSite)->Tag());
    lookUp(Box::OutClient, QStringLiteral("중기"));
    EXPECT_EQ(QStringLiteral("중기사업소"), box(window, Box::OutClient)->Text());
    EXPECT_EQ(QStringLiteral("2"), box(window, Box::OutClient)->Tag());
    EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(1, DBGetCount(QStringLiteral("client"), QStringLiteral("client_name = '중기사업소'")));
}

TEST_F(BillWindowTest, ChangingALocationDeletesTheItemsButLoadingDoesNot)
{
    const qint64 key = billWithItems();
    const qint64 other = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    item(other, rebar);
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    EXPECT_EQ(2, itemCount(key));
    EXPECT_EQ(2, window.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("(반출현장회송) / (구매팀)"), child<QComboBox>(window, QStringLiteral("cmbCheck"))->currentText());
    EXPECT_EQ(QStringLiteral("민국산업"), box(window, Box::InClient)->Text());
    EXPECT_TRUE(child<QPushButton>(window, QStringLiteral("btnAdd"))->isEnabled());
    WindowLook::grab(window, QStringLiteral("bill-edit"));

    TypeInto(box(window, Box::InSite), QStringLiteral("x"));
    EXPECT_EQ(0, itemCount(key));
    EXPECT_EQ(0, window.spList().MaxRows());
    EXPECT_EQ(QString(), box(window, Box::InClient)->Text());
    EXPECT_FALSE(box(window, Box::InClient)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, QStringLiteral("btnAdd"))->isEnabled());
    EXPECT_EQ(1, itemCount(other));

    // F2 while a side has no site and client adds nothing.
    Press(window, Qt::Key_F2);
    EXPECT_EQ(0, DialogService::pendingDrivers());
}

// The item grid shows long goods codes and large counts whole.
TEST_F(BillWindowTest, TheItemGridShowsCodesAndCountsWhole)
{
    const qint64 key = BillBuilder().serial(QStringLiteral("2024030402")).from(seoul, daehan).to(busan, minguk).insert();
    const qint64 pipe = ProductBuilder().name(QStringLiteral("강관")).goodsCode(QStringLiteral("00000000000000000001")).insert();
    item(key, pipe, 999999999);
    item(key, rebar, 1234567.5);
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    ASSERT_EQ(2, window.spList().MaxRows());
    FiguresShownWhole::expectShownWhole(window.spList(), QStringLiteral("bill-items-figures"), {3});
}

TEST_F(BillWindowTest, ANumberAnotherBillHoldsIsRefusedOnLeaving)
{
    const qint64 key = billWithItems();
    BillBuilder().serial(QStringLiteral("2024030502")).insert();
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    DUText* serial = box(window, Box::Serial);
    TypeInto(serial, QString());
    serial->setText(QString());
    TypeText(window.focusWidget(), QStringLiteral("2024030502"));
    testMessages().answer(vbNo);
    Press(window, Qt::Key_Tab);
    EXPECT_EQ(QStringLiteral("저장이 실패하였습니다."), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("2024030401"), stored("billm_serial", key));
    EXPECT_EQ(2, itemCount(key));
}

TEST_F(BillWindowTest, F2AddsItemsThroughTheItemDialogWhichSavesWithF2)
{
    const qint64 key = billWithItems();
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    window.spList().SetFocus();
    QString caption, kind, accessDate, inDate, endDate, outLabel, afterSaves;
    bool countsOff = false;
    DialogService::pushDriver([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        kind = child<QComboBox>(dialog, QStringLiteral("cmbSelect"))->currentText();
        accessDate = child<DUDateAdv>(dialog, QStringLiteral("mbAccessDate"))->Text();
        inDate = child<DUDateAdv>(dialog, QStringLiteral("mbInDate"))->Text();
        endDate = child<DUDateAdv>(dialog, QStringLiteral("mbEndDate"))->Text();
        outLabel = child<QLabel>(dialog, QStringLiteral("lblOutCount"))->text();
        countsOff = !box(dialog, ItemBox::OutCount)->isEnabled() && !box(dialog, ItemBox::PriceDay)->isEnabled();
        Activate(dialog);
        WindowLook::grab(dialog, QStringLiteral("bill-item-new"));
        // Two items in a row with the continue box, then Esc.
        for (const QString& goods : {QStringLiteral("철근"), QStringLiteral("굴삭")}) {
            TypeInto(box(dialog, ItemBox::Goods), goods);
            Press(dialog, Qt::Key_Return);
            TypeInto(box(dialog, ItemBox::OutCount), QStringLiteral("1"));
            Press(dialog, Qt::Key_F2);
        }
        afterSaves = child<DUDateAdv>(dialog, QStringLiteral("mbAccessDate"))->Text() + QLatin1Char('|')
                     + box(dialog, ItemBox::Goods)->Text() + QLatin1Char('|') + box(dialog, ItemBox::OutCount)->Text();
        WindowLook::grab(dialog, QStringLiteral("bill-item-after-saves"));
        Press(dialog, Qt::Key_Escape);
    });
    Press(window, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("전표 관리 - 『신규등록』"), caption);
    EXPECT_EQ(QStringLiteral("전표"), kind);
    EXPECT_EQ(QStringLiteral("2024-03-04"), accessDate);
    EXPECT_EQ(QStringLiteral("2024-03-04"), inDate);
    EXPECT_EQ(QString(), endDate);
    EXPECT_EQ(QStringLiteral("-"), outLabel);
    EXPECT_TRUE(countsOff);
    // The next item starts on the bill's receipt date again.
    EXPECT_EQ(QStringLiteral("2024-03-04||0"), afterSaves);

    EXPECT_EQ(4, itemCount(key));
    EXPECT_EQ(4, window.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("굴삭기"), SpreadGetText(&window.spList(), 4, 4));
    EXPECT_EQ(1, window.spList().ActiveRow());
    const qint64 newest = GetSelCode(window.spList(), 4);
    const std::optional<MovementRow> saved = MovementRepo::byKey(newest);
    ASSERT_TRUE(saved);
    EXPECT_EQ(QStringLiteral("전표"), saved->pmove_check);
    EXPECT_EQ(key, saved->billm_code);
    EXPECT_EQ(QStringLiteral("일당"), saved->pmove_price_md);
    EXPECT_EQ(50000, saved->pmove_price_day);
    EXPECT_EQ(1, logCount(newest));
    EXPECT_EQ((QStringList{QStringLiteral("자료가 저장되었습니다."), QStringLiteral("자료가 저장되었습니다.")}),
              testMessages().floatTexts());
}

/// Keys as a fast typist sends them: each to the widget that has the focus at that moment, with no
/// pause in which queued work could run. A text is typed character by character; "\n" is Enter.
void typeAtSpeed(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(nullptr, focus);
        if (c == QLatin1Char('\n'))
            QTest::keyClick(focus, Qt::Key_Return);
        else
            TypeText(focus, QString(c));
    }
}

// Items entered one after another with the continue box, at typing speed: goods, Enter, the count,
// F2. Each item is saved with the count typed and starts on the bill's receipt date, the first as the
// others, and nothing is refused.
TEST_F(BillWindowTest, ItemsTypedAtSpeedAreSavedAsTypedOnTheBillsDates)
{
    const qint64 key = billWithItems();
    FrmBill_Sub& window = open(UpdateModeEdit, key);
    const QStringList counts{QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("100")};
    DialogService::pushDriver([&](QDialog& dialog) {
        Activate(dialog);
        ASSERT_TRUE(child<QCheckBox>(dialog, QStringLiteral("chkCun"))->isChecked());
        for (const QString& count : counts) {
            typeAtSpeed(QStringLiteral("철근\n") + count);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    window.spList().SetFocus();
    Press(window, Qt::Key_F2);

    EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    QStringList saved;
    DBQueryRows(QStringLiteral("SELECT pmove_out_count, pmove_date_access, pmove_date_in FROM product_move"
                               " WHERE billm_code = ? AND pmove_code > ? ORDER BY pmove_code"),
                {key, GetSelCode(window.spList(), 2)}, [&saved](const QueryRow& row) {
                    saved << QStringLiteral("%1 %2 %3").arg(row.fieldReal(0)).arg(row.fieldText(1), row.fieldText(2));
                });
    EXPECT_EQ((QStringList{QStringLiteral("10 2024-03-04 2024-03-04"), QStringLiteral("25 2024-03-04 2024-03-04"),
                           QStringLiteral("100 2024-03-04 2024-03-04")}),
              saved);
    EXPECT_EQ(5, window.spList().MaxRows());
}

// Items typed without a pause, as the fastest clerk types: each F2 is followed at once by the next goods
// and count while the floating message "자료가 저장되었습니다." shows. Every key reaches the dialog in the
// order typed, so each item is stored with its own goods and count: typed plainly, and typed through a
// Korean input method, which composes each syllable in the box that has the focus and hands the keys
// that are no jamo (the digits, Enter, F2) straight to that box.
TEST_F(BillWindowTest, ItemsTypedAheadOfTheSavedMessageAreSavedAsTyped)
{
    const QStringList names{QStringLiteral("클램프"), QStringLiteral("강관비계"), QStringLiteral("용접기")};
    QList<qint64> goods;
    for (const QString& name : names) {
        goods << ProductBuilder().name(name).ordinary().fees(100, 3000, QStringLiteral("월당")).insert();
        lookups->goods.insert(name.left(2), {goods.last(), name, {}});
    }
    const qint64 key = billWithItems();
    for (const bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "through the input method" : "plain keys");
        testMessages().clear();
        FrmBill_Sub& window = open(UpdateModeEdit, key);
        const qint64 lastBefore = DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong();
        ShownFloatMessages shown(40);
        TypeAhead keyboard;
        if (inputMethod)
            keyboard.throughInputMethod();
        bool closed = false;
        DialogService::pushDriver([&](QDialog& dialog) {
            Activate(dialog);
            ASSERT_TRUE(child<QCheckBox>(dialog, QStringLiteral("chkCun"))->isChecked());
            keyboard.text(QStringLiteral("클램\n10\n")).key(Qt::Key_F2);
            keyboard.text(QStringLiteral("강관\n7\n")).key(Qt::Key_F2);
            keyboard.text(QStringLiteral("용접\n2\n")).key(Qt::Key_F2).key(Qt::Key_Escape);
            keyboard.type();
            closed = QTest::qWaitFor([&] { return keyboard.done() && !dialog.isVisible(); }, 3000);
        });
        window.spList().SetFocus();
        Press(window, Qt::Key_F2);
        EXPECT_TRUE(closed) << "the Esc typed last closes the dialog";

        EXPECT_TRUE(testMessages().boxTexts().empty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(3, testMessages().floatTexts().count(QStringLiteral("자료가 저장되었습니다.")));
        const QStringList saved = itemsAfter(key, lastBefore, names, goods);
        EXPECT_EQ((QStringList{QStringLiteral("클램프 10"), QStringLiteral("강관비계 7"), QStringLiteral("용접기 2")}), saved);
        if (FrmFloatMsg* message = FrmFloatMsg::current())
            message->accept();
    }
}

// Goods taken and F2 pressed before any quantity is typed: the item is refused with a message, nothing is
// stored, and the leaving count takes the focus for the quantity.
TEST_F(BillWindowTest, AnItemWithoutAnyQuantityIsRefused)
{
    const qint64 key = billWithItems();
    const int before = itemCount(key);
    FakeCaller billWindow(QStringLiteral("FrmBill_Sub"));
    FrmBill_Sub_Sub dialog;
    dialog.SetFormMode(UpdateModeNew, &billWindow, 0);
    dialog.SetData(&billWindow, QStringLiteral("전표"), key, daehan, seoul, minguk, busan, QStringLiteral("2024-03-04"));
    dialog.show();
    Activate(dialog);
    TypeInto(box(dialog, ItemBox::Goods), QStringLiteral("철근"));
    Press(dialog, Qt::Key_Return);
    Press(dialog, Qt::Key_F2);

    EXPECT_EQ(QStringList{QStringLiteral("수량이 정상적으로 입력되지 않았습니다.")}, testMessages().boxTexts());
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
    EXPECT_EQ(before, itemCount(key));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(focused(dialog, box(dialog, ItemBox::OutCount)));
    EXPECT_EQ(QStringLiteral("철근"), box(dialog, ItemBox::Goods)->Text());
}

TEST_F(BillWindowTest, TheItemDialogOpensArrivingCountsOnlyForTheDepot)
{
    struct Case {
        const char* name;
        qint64 site;
        qint64 client;
        bool open;
    };
    const Case cases[] = {
        {"depot with client 7", 2, 7, true}, {"depot with client 2", 2, 2, false}, {"a site", busan, minguk, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCaller billWindow(QStringLiteral("FrmBill_Sub"));
        FrmBill_Sub_Sub dialog;
        dialog.SetFormMode(UpdateModeNew, &billWindow, 0);
        dialog.SetData(&billWindow, QStringLiteral("전표"), 1, daehan, seoul, c.client, c.site, QStringLiteral("2024-03-05"));
        dialog.show();
        Activate(dialog);
        TypeInto(box(dialog, ItemBox::Goods), QStringLiteral("철근"));
        Press(dialog, Qt::Key_Return);
        EXPECT_TRUE(box(dialog, ItemBox::OutCount)->isEnabled());
        EXPECT_EQ(c.open, box(dialog, ItemBox::InCount)->isEnabled());
        EXPECT_EQ(c.open, box(dialog, ItemBox::InQuality)->isEnabled());
        EXPECT_EQ(QStringLiteral("0"), box(dialog, ItemBox::InCount)->Text());
    }
}

TEST_F(BillWindowTest, TheItemDialogTakesTheGoodsFeesOnlyWhenShown)
{
    FakeCaller billWindow(QStringLiteral("FrmBill_Sub"));
    const qint64 key = billWithItems();
    const qint64 stored = item(key, rebar, 3);
    exec(QStringLiteral("UPDATE product_move SET pmove_price_day = 777, pmove_price_md = '미적용' WHERE pmove_code = ?"),
         {stored});
    FrmBill_Sub_Sub dialog;
    dialog.SetData(&billWindow, QStringLiteral("전표"), key, daehan, seoul, minguk, busan, QStringLiteral("2024-03-04"));
    dialog.SetFormMode(UpdateModeEdit, &billWindow, stored);
    EXPECT_EQ(QStringLiteral("전표 관리 - 『수정』"), dialog.windowTitle());
    EXPECT_EQ(QStringLiteral("777"), box(dialog, ItemBox::PriceDay)->Text());
    EXPECT_TRUE(child<QRadioButton>(dialog, QStringLiteral("optPrice_2"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, QStringLiteral("chkCun"))->isVisibleTo(&dialog));
    dialog.show();
    Activate(dialog);

    // Leaving the monthly fee sets the daily one, rounded to tens.
    DUText* month = box(dialog, ItemBox::PriceMonth);
    month->setText(QString());
    TypeInto(month, QStringLiteral("150"));
    Press(dialog, Qt::Key_Tab);
    EXPECT_EQ(QStringLiteral("10"), box(dialog, ItemBox::PriceDay)->Text());

    // Typing in the goods box undoes the choice: counts and fees back to 0 and closed, no basis.
    TypeInto(box(dialog, ItemBox::Goods), QStringLiteral("x"));
    EXPECT_EQ(QString(), box(dialog, ItemBox::Stand)->Text());
    EXPECT_EQ(QStringLiteral("0"), box(dialog, ItemBox::OutCount)->Text());
    EXPECT_FALSE(box(dialog, ItemBox::PriceDay)->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, QStringLiteral("optPrice_2"))->isChecked());

    // Goods handed over while shown bring their own fee terms.
    box(dialog, ItemBox::Goods)->setText(QString());
    TypeInto(box(dialog, ItemBox::Goods), QStringLiteral("철근"));
    Press(dialog, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("1000"), box(dialog, ItemBox::PriceDay)->Text());
    EXPECT_EQ(QStringLiteral("30000"), box(dialog, ItemBox::PriceMonth)->Text());
    EXPECT_TRUE(child<QRadioButton>(dialog, QStringLiteral("optPrice_1"))->isChecked());
    EXPECT_NE(QStringLiteral("-"), child<QLabel>(dialog, QStringLiteral("lblOutCount"))->text());
}

TEST_F(BillWindowTest, ItemChecksStopTheSaveAndFocusTheirField)
{
    FakeCaller billWindow(QStringLiteral("FrmBill_Sub"));
    FrmBill_Sub_Sub dialog;
    dialog.SetFormMode(UpdateModeNew, &billWindow, 0);
    dialog.SetData(&billWindow, QStringLiteral("전표"), 1, daehan, seoul, minguk, busan, QString());
    dialog.show();
    Activate(dialog);
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("물품명이 정상적으로 입력되지 않았습니다."), testMessages().lastBox().text);
    EXPECT_TRUE(focused(dialog, box(dialog, ItemBox::Goods)));
    TypeInto(box(dialog, ItemBox::Goods), QStringLiteral("굴삭"));
    Press(dialog, Qt::Key_Return);
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("적용일자가 정상적으로 입력되지 않았습니다."), testMessages().lastBox().text);
    child<DUDateAdv>(dialog, QStringLiteral("mbAccessDate"))->setText(QStringLiteral("2024-03-05"));
    box(dialog, ItemBox::OutCount)->setText(QStringLiteral("2"));
    Press(dialog, Qt::Key_F2);
    EXPECT_EQ(QStringLiteral("고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다."),
              testMessages().lastBox().text);
    EXPECT_TRUE(focused(dialog, box(dialog, ItemBox::OutCount)));
    EXPECT_TRUE(billWindow.calls.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
