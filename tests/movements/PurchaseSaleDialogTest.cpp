// The purchase and sale entry dialog driven as a user drives it: a purchase typed by keys with the
// goods' fee and price defaults, saved with its log row and told to the list; a second purchase of a
// material accepted and of a unit refused; the checks in order with their message and focus; a sale
// and an edit; a log row that cannot be written leaves nothing saved.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "MovementWindowFixture.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "grid/SpreadGrid.h"
#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdBS_Sub.h"
#include "movements/windows/MovementDialogs.h"
#include "support/MdiHost.h"
#include "ui/DialogService.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/MovementBuilder.h"

namespace {

using namespace MovementKind;
using Box = FrmProdBS_Sub::Box;

// Drives one FrmProdBS_Sub at a time, held in dialog, with a FakeCaller standing for the list that
// opened it. The helpers type into the boxes and press keys on the dialog; a save then shows up as
// a (mode, key) pair in list.calls, and that key leads to the stored row.
class PurchaseSaleDialogTest : public MovementWindowTest {
public:
    void SetUp() override
    {
        MovementWindowTest::SetUp();
        // Two different prices, so that a test can tell which one the goods pick put into PriceIn
        // (12000) and which into PriceOut (8000).
        exec(QStringLiteral("UPDATE product SET prod_price_in = 12000, prod_price_remainder = 8000 WHERE prod_code = ?"), {rebar});
    }
    void TearDown() override
    {
        // The dialog was given the address of list, which is declared after it and would be
        // destroyed before it. Ending the dialog here keeps its caller alive for as long as it
        // exists, and the fixture's database too.
        dialog.reset();
        MovementWindowTest::TearDown();
    }

    // Opens a dialog in place of the current one. The new dialog is built first and the assignment
    // then deletes the old one, so references and child pointers taken from an earlier open() must
    // not be used afterwards. The defaults give a new entry; an edit passes its mode and the key
    // of the movement.
    FrmProdBS_Sub& open(qint32 mode = UpdateModeNew, qint64 key = 0)
    {
        dialog = std::make_unique<FrmProdBS_Sub>();
        dialog->SetFormMode(mode, &list, key);
        dialog->show();
        Activate(*dialog);
        return *dialog;
    }
    // The boxes are found by object name, txtData_ followed by the Box value, so a renumbered Box
    // needs renamed controls as well.
    DUText* box(int index) const { return dialog->findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    QComboBox* kind() const { return dialog->findChild<QComboBox*>(QStringLiteral("cmbSelect")); }
    QRadioButton* option(int i) const { return dialog->findChild<QRadioButton*>(QStringLiteral("optPrice_%1").arg(i)); }
    // Accepts focus on the control itself or on a child inside it. It asks the dialog for its
    // focus widget, which Qt remembers even while the window is not the active one.
    bool focused(QWidget* w) const
    {
        QWidget* f = dialog->focusWidget();
        return f && (w == f || w->isAncestorOf(f));
    }
    // Return makes the dialog look the typed text up: "서울" becomes 서울현장. Text typed without it
    // counts as not looked up, which one of the refused cases uses.
    void pick(int index, const QString& text)
    {
        TypeInto(box(index), text);
        Press(*dialog, Qt::Key_Return);
    }
    /// The kind chosen from the drop-down with the arrow keys and Enter.
    void chooseKind(const QString& text)
    {
        QComboBox* list = kind();
        list->setFocus();
        list->showPopup();
        QAbstractItemView* items = list->view();
        const int wanted = list->findText(text);
        // The number of key presses is limited, so a list whose highlight never reaches the wanted
        // row ends the loop and fails at the comparison below instead of hanging.
        for (int tries = 0; items->currentIndex().row() != wanted && tries <= list->count(); ++tries)
            QTest::keyClick(items, Qt::Key_Down);
        QTest::keyClick(items, Qt::Key_Return);
        // The drop-down is a window of its own and may close a little later than the key press.
        // The dialog is made active again only once it is gone, otherwise the next keys could go
        // astray.
        EXPECT_TRUE(Readiness::until([list] { return !list->view()->window()->isVisible(); }));
        Activate(*dialog);
        QCoreApplication::processEvents();
        // A failed ASSERT leaves only this helper; the calling test goes on and will fail at its
        // own checks.
        ASSERT_EQ(text, list->currentText());
    }
    /// A purchase of the goods typed at 서울현장 / 대한건설, arriving count as typed, then F2.
    void purchase(const QString& goods, const QString& count)
    {
        // The kind comes first because it decides which boxes are open: for a purchase the
        // outgoing site is disabled.
        chooseKind(kPurchase);
        pick(Box::InSite, QStringLiteral("서울"));
        pick(Box::InClient, QStringLiteral("대한"));
        pick(Box::Goods, goods);
        TypeInto(box(Box::InCount), count);
        Press(*dialog, Qt::Key_F2);
    }
    // Counts only movements with a key above 1, so it is 0 until a test saves something.
    qint32 moves() { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code > 1")); }

    std::unique_ptr<FrmProdBS_Sub> dialog;
    // Takes the place of the list window and records the mode and key of each save the dialog
    // reports.
    FakeCaller list{QStringLiteral("FrmProdBS_Admin")};
};

TEST_F(PurchaseSaleDialogTest, TypedPurchaseTakesTheGoodsDefaultsAndIsSavedWithItsLog)
{
    open();
    EXPECT_EQ(QStringLiteral("매입, 매출 관리 - 『신규등록』"), dialog->windowTitle());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisible());
    // No kind is chosen in advance, so a save straight after opening is refused for the missing
    // kind.
    EXPECT_EQ(-1, kind()->currentIndex());
    // The order matters beyond this test: TheListShowsEachSavedPurchase picks the purchase by
    // index 0.
    EXPECT_EQ(QStringList({kPurchase, kSale}), QStringList({kind()->itemText(0), kind()->itemText(1)}));
    EXPECT_FALSE(box(Box::PriceDay)->isEnabled());
    EXPECT_TRUE(box(Box::PriceIn)->isEnabled()) << "the prices stay open without goods";

    chooseKind(kPurchase);
    EXPECT_TRUE(focused(box(Box::InSite)));
    EXPECT_FALSE(box(Box::OutSite)->isEnabled());
    pick(Box::InSite, QStringLiteral("서울"));
    pick(Box::InClient, QStringLiteral("대한"));
    // Put in before the goods are picked, to show that the pick overwrites a price already there.
    box(Box::PriceIn)->setText(QStringLiteral("1"));
    pick(Box::Goods, QStringLiteral("철근"));
    EXPECT_EQ(QStringLiteral("D13"), box(Box::Stand)->Text());
    EXPECT_EQ(QStringLiteral("12000"), box(Box::PriceIn)->Text()) << "the pick replaced the typed price";
    EXPECT_EQ(QStringLiteral("8000"), box(Box::PriceOut)->Text());
    EXPECT_EQ(QStringLiteral("30000"), box(Box::PriceMonth)->Text());
    EXPECT_TRUE(option(1)->isChecked());
    TypeInto(box(Box::InCount), QStringLiteral("5"));
    TypeInto(box(Box::PriceMonth), QStringLiteral("12450"));
    // The monthly box still has the focus here. F2 has to make it lose the focus before saving,
    // because leaving it is what brings the daily price up to date.
    Press(*dialog, Qt::Key_F2);

    ASSERT_EQ(1, moves()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(1, list.calls.size());
    EXPECT_EQ(UpdateModeNew, list.calls[0].first);
    // The key the caller was told must lead to the stored row, which ties the callback to the
    // save.
    const std::optional<MovementRow> saved = MovementRepo::byKey(list.calls[0].second);
    ASSERT_TRUE(saved);
    EXPECT_EQ(kPurchase, saved->pmove_check);
    // A purchase comes from outside, so its source is StockLocation::none(); a sale has the same
    // value as its destination.
    EXPECT_EQ(StockLocation::none(), saved->source());
    EXPECT_EQ(StockLocation(SiteCode(seoul), ClientCode(daehan)), saved->destination());
    EXPECT_EQ(5.0, saved->pmove_in_count);
    EXPECT_EQ(12000.0, saved->pmove_price_in);
    EXPECT_EQ(8000.0, saved->pmove_price_out);
    // The typed monthly price is 12450; a thirtieth of it is 415, and the stored 420 is that taken
    // up to a multiple of ten. A daily price left over from the goods' monthly 30000 would fail
    // here.
    EXPECT_EQ(420.0, saved->pmove_price_day) << "the monthly box was left before the save";
    EXPECT_EQ(1, saved->billm_code);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {saved->pmove_code}));
    EXPECT_EQ(QStringList({QStringLiteral("자료가 저장되었습니다.")}), testMessages().floatTexts());

    // The continue box keeps the dialog open; a second purchase of the material is accepted.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(kPurchase, kind()->currentText());
    // After a save the kind stays for the next entry while the places are emptied, so purchase()
    // has to type them again.
    EXPECT_EQ(QString(), box(Box::InSite)->Text());
    purchase(QStringLiteral("철근"), QStringLiteral("3"));
    EXPECT_EQ(2, moves()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(2, list.calls.size());
    // No box has appeared since the test began, so neither of the two purchases met a refusal or a
    // question.
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST_F(PurchaseSaleDialogTest, ASecondPurchaseOfAUnitIsRefused)
{
    open();
    // The first purchase of the unit is allowed; it is the stored row of this one that makes the
    // second a duplicate.
    purchase(QStringLiteral("굴삭"), QStringLiteral("1"));
    ASSERT_EQ(1, moves()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    purchase(QStringLiteral("굴삭"), QStringLiteral("1"));
    EXPECT_EQ(1, moves());
    // The messages are not cleared between the two purchases, so this exact list also shows that
    // the first one raised no box.
    EXPECT_EQ(QStringList({QStringLiteral("이미 입고된 자료가 존재합니다.")}), testMessages().boxTexts());
    // The refused purchase is not reported to the caller: the one call belongs to the first.
    EXPECT_EQ(1, list.calls.size());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PurchaseSaleDialogTest, RefusedSaveShowsItsMessageAndMovesTheFocus)
{
    // Takes the fee basis away from the rebar for the case "goods without basis". The other cases
    // stop at an earlier check or use the excavator, so they do not notice.
    exec(QStringLiteral("UPDATE product SET prod_check_md = '' WHERE prod_code = ?"), {rebar});
    struct Case {
        const char* name;
        // Gets the fixture as an argument, so that the lambdas need no capture to use its helpers
        // and its dialog.
        std::function<void(PurchaseSaleDialogTest&)> fill;
        QString message;
        int focusBox;  // -1: the kind list, -2: the focus stays on 저장, where F2 put it
    };
    // The cases follow the order of the checks: kind, places, goods, basis, counts. Each fills in
    // just enough to pass the checks before its own, so a check moved ahead of another shows up as
    // a different message.
    const Case cases[] = {
        {"no kind", [](PurchaseSaleDialogTest&) {}, QStringLiteral("입력 구분이 정상적으로 입력되지 않았습니다."), -1},
        {"purchase with a site, no firm",
         [](PurchaseSaleDialogTest& t) {
             t.chooseKind(kPurchase);
             t.pick(Box::InSite, QStringLiteral("서울"));
         },
         QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다."), Box::InClient},
        {"sale with a site, no firm",
         [](PurchaseSaleDialogTest& t) {
             t.chooseKind(kSale);
             t.pick(Box::OutSite, QStringLiteral("서울"));
         },
         QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다."), Box::OutClient},
        {"goods typed, not looked up",
         [](PurchaseSaleDialogTest& t) {
             t.chooseKind(kPurchase);
             t.pick(Box::InSite, QStringLiteral("서울"));
             t.pick(Box::InClient, QStringLiteral("대한"));
             TypeInto(t.box(Box::Goods), QStringLiteral("철"));
         },
         QStringLiteral("물품명이 정상적으로 입력되지 않았습니다."), Box::Goods},
        {"goods without basis",
         [](PurchaseSaleDialogTest& t) {
             t.chooseKind(kPurchase);
             t.pick(Box::InSite, QStringLiteral("서울"));
             t.pick(Box::InClient, QStringLiteral("대한"));
             t.pick(Box::Goods, QStringLiteral("철근"));
             t.dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->setFocus();
         },
         QStringLiteral("사용료적용이 적상적으로 입력되지 않았습니다."), -2},
        {"a unit leaving with a grade",
         [](PurchaseSaleDialogTest& t) {
             t.chooseKind(kSale);
             t.pick(Box::OutSite, QStringLiteral("서울"));
             t.pick(Box::OutClient, QStringLiteral("대한"));
             t.pick(Box::Goods, QStringLiteral("굴삭"));
             TypeInto(t.box(Box::OutCount), QStringLiteral("1"));
             TypeInto(t.box(Box::OutQuality), QStringLiteral("1"));
         },
         QStringLiteral("고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다."), Box::OutCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        // A fresh dialog for each case, so that nothing typed in the one before can satisfy or
        // fail a check.
        open();
        c.fill(*this);
        Press(*dialog, Qt::Key_F2);
        // Exactly one message: the checks stop at the first that fails, even if later boxes are
        // empty too.
        EXPECT_EQ(QStringList({c.message}), testMessages().boxTexts());
        // With -2 the dialog names no box to correct, so the focus must still be on the save
        // button. The cast in the other branch gives the combo box and the text box one common
        // pointer type.
        if (c.focusBox == -2)
            EXPECT_EQ(QStringLiteral("btnSave"), dialog->focusWidget()->objectName());
        else
            EXPECT_TRUE(focused(c.focusBox < 0 ? static_cast<QWidget*>(kind()) : box(c.focusBox)));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(0, moves());
    }
}

TEST_F(PurchaseSaleDialogTest, SaleStoresNoPlaceAsDestinationAndAnEditKeepsItsPrices)
{
    open();
    chooseKind(kSale);
    EXPECT_TRUE(focused(box(Box::OutSite)));
    pick(Box::OutSite, QStringLiteral("부산"));
    pick(Box::OutClient, QStringLiteral("민국"));
    pick(Box::Goods, QStringLiteral("철근"));
    TypeInto(box(Box::OutCount), QStringLiteral("2"));
    // Typed after the goods pick, since the pick would have replaced it with the default 8000.
    TypeInto(box(Box::PriceOut), QStringLiteral("9500"));
    // Without the continue box a successful save closes the dialog, so the edit below needs a new
    // one.
    dialog->findChild<QCheckBox*>(QStringLiteral("chkCun"))->setChecked(false);
    Press(*dialog, Qt::Key_F2);
    ASSERT_EQ(1, list.calls.size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(dialog->isVisible()) << "closed without the continue box";
    const qint64 key = list.calls[0].second;
    std::optional<MovementRow> saved = MovementRepo::byKey(key);
    ASSERT_TRUE(saved);
    EXPECT_EQ(StockLocation(SiteCode(busan), ClientCode(minguk)), saved->source());
    EXPECT_EQ(StockLocation::none(), saved->destination());
    // The purchase price was not touched, so the stored value is the default the goods pick filled
    // in; only the sale price carries the typed 9500.
    EXPECT_EQ(12000.0, saved->pmove_price_in);
    EXPECT_EQ(9500.0, saved->pmove_price_out);

    // The goods' prices change; the edit shows the stored ones and saves them again.
    exec(QStringLiteral("UPDATE product SET prod_price_in = 1, prod_price_remainder = 2 WHERE prod_code = ?"), {rebar});
    // Opens a second dialog on the saved row. If it took its prices from the goods again, it would
    // show 2 instead of 9500.
    open(UpdateModeEdit, key);
    EXPECT_EQ(QStringLiteral("매입, 매출 관리 - 『수정』"), dialog->windowTitle());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("chkCun"))->isVisible());
    EXPECT_EQ(QStringLiteral("9500"), box(Box::PriceOut)->Text());
    EXPECT_EQ(QStringLiteral("민국산업"), box(Box::OutClient)->Text());
    EXPECT_FALSE(box(Box::OutClient)->isEnabled());
    TypeInto(box(Box::OutCount), QStringLiteral("3"));
    Press(*dialog, Qt::Key_F2);
    ASSERT_EQ(2, list.calls.size());
    // An edit reports its own mode with the same key, so the list can tell a changed row from a
    // new one.
    EXPECT_EQ(std::make_pair(qint32(UpdateModeEdit), key), list.calls[1]);
    EXPECT_FALSE(dialog->isVisible());
    // Read again, because saved still holds the row as it was before the edit.
    saved = MovementRepo::byKey(key);
    EXPECT_EQ(3.0, saved->pmove_out_count);
    EXPECT_EQ(12000.0, saved->pmove_price_in);
    // Still one movement: the edit changed the row and did not add another.
    EXPECT_EQ(1, moves());
}

// The movement and its log row are one save: a log row the database refuses undoes the movement, and
// the failure shows instead of "자료가 저장되었습니다.".
TEST_F(PurchaseSaleDialogTest, ALogRowThatCannotBeWrittenUndoesTheSave)
{
    // Refuses inserts into the log table only, so the movement itself can be written and has to be
    // taken back when the log row fails.
    exec(QStringLiteral("CREATE TRIGGER no_log BEFORE INSERT ON product_move_log BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    open();
    purchase(QStringLiteral("철근"), QStringLiteral("5"));
    EXPECT_EQ(0, moves());
    // The caller must not hear of a movement that was undone, or the list would ask for a key that
    // does not exist.
    EXPECT_TRUE(list.calls.isEmpty());
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
    // Only the last box is compared, as a box about the database error may come before it.
    EXPECT_EQ(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."), testMessages().boxTexts().last());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QStringLiteral("서울현장"), box(Box::InSite)->Text()) << "the typed entry stays";
}

// The purchase and sale list opens the real dialog with 추가 (F2); the purchase typed there reaches the
// list's grid through its callback while the dialog stays open for the next one.
TEST_F(PurchaseSaleDialogTest, TheListShowsEachSavedPurchase)
{
    // The list gets its entry dialog from this registered function, so it has to be in place
    // before F2 is pressed. The empty function at the end of the test removes it again, because
    // the registration outlives the fixture.
    MovementDialogs::registerPurchaseSaleEntry([](QWidget* parent) -> EditDialog* { return new FrmProdBS_Sub(parent); });
    MdiHost mdi;
    FrmProdBS_Admin& trades = mdi.open<FrmProdBS_Admin>();
    ASSERT_EQ(0, trades.spList().MaxRows());
    bool stayedOpen = false;
    // Pushed before the key press, because the dialog opens within that press and the driver has
    // to act while it is open.
    DialogService::pushDriver([&](QDialog& d) {
        auto* entry = dynamic_cast<FrmProdBS_Sub*>(&d);
        ASSERT_NE(nullptr, entry);
        Activate(d);
        d.findChild<QComboBox*>(QStringLiteral("cmbSelect"))->setCurrentIndex(0);
        // A lookup of its own: the fixture's box() searches the member dialog, which is null here
        // because the list creates the dialog itself.
        const auto boxOf = [entry](int i) { return entry->findChild<DUText*>(QStringLiteral("txtData_%1").arg(i)); };
        // Site, firm and goods in this order, each confirmed with Return so that it is looked up
        // before the next is typed.
        for (const auto& [index, text] : {std::pair{int(Box::InSite), QStringLiteral("서울")},
                                          {int(Box::InClient), QStringLiteral("대한")},
                                          {int(Box::Goods), QStringLiteral("철근")}}) {
            TypeInto(boxOf(index), text);
            Press(d, Qt::Key_Return);
        }
        TypeInto(boxOf(Box::InCount), QStringLiteral("6"));
        Press(d, Qt::Key_F2);
        // Read before Escape, as the dialog is closed after it. Escape is needed because a saved
        // entry leaves the dialog open, and the list gets control back only when it closes.
        stayedOpen = d.isVisible();
        Press(d, Qt::Key_Escape);
    });
    Press(trades, Qt::Key_F2);
    // The driver was used up, which shows that F2 really opened a dialog.
    EXPECT_EQ(0, DialogService::pendingDrivers());
    EXPECT_TRUE(stayedOpen) << "the continue box keeps the dialog open";
    // The row is there without a new query: the callback of the save added it while the dialog was
    // still open.
    ASSERT_EQ(1, trades.spList().MaxRows()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kPurchase, trades.spList().sheet().text(2, 1));
    EXPECT_EQ(QStringLiteral("서울현장"), trades.spList().sheet().text(8, 1));
    MovementDialogs::registerPurchaseSaleEntry({});
}

}  // namespace
