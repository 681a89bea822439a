// The stock entry dialog driven as a user drives it: the kind opens one side, Enter in a lookup box
// looks up and moves on, picks fill the goods' standard, fees and the stock labels, F2 saves after the
// box being left has run its rule, Esc saves nothing; the continue loop, an edit of a stored movement,
// and the prefilled stock-in of the quick stock-in window.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "MovementWindowFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "goods/windows/FrmProduct_Sub.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/Register.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "shell/ChildWindowRegistry.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/MovementBuilder.h"
#include "ui/DialogService.h"

namespace {

using namespace MovementKind;
using Box = FrmProdMove_Sub::Box;

class StockEntryDialogTest : public MovementWindowTest {
public:
    void TearDown() override
    {
        dialog.reset();
        MovementWindowTest::TearDown();
    }

    /// The dialog loaded, set up by the caller and shown.
    FrmProdMove_Sub& open(const std::function<void(FrmProdMove_Sub&)>& setUp)
    {
        dialog = std::make_unique<FrmProdMove_Sub>();
        setUp(*dialog);
        dialog->show();
        Activate(*dialog);
        return *dialog;
    }
    DUText* box(int index) const { return dialog->findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    QComboBox* kind() const { return dialog->findChild<QComboBox*>(QStringLiteral("cmbSelect")); }
    QString label(const char* name) const { return dialog->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QRadioButton* option(int i) const { return dialog->findChild<QRadioButton*>(QStringLiteral("optPrice_%1").arg(i)); }
    QCheckBox* continueBox() const { return dialog->findChild<QCheckBox*>(QStringLiteral("chkCun")); }
    /// True when the widget (or its entry part) has the dialog's focus.
    bool focused(QWidget* w) const
    {
        QWidget* f = dialog->focusWidget();
        return f && (w == f || w->isAncestorOf(f));
    }
    /// Types into a lookup box and presses Enter, as a user picks a record.
    void pick(int index, const QString& text)
    {
        TypeInto(box(index), text);
        Press(*dialog, Qt::Key_Return);
    }
    /// Chooses a kind as a user does: the kind list drops down, the arrow keys move to the item, Enter
    /// takes it.
    void chooseKind(const QString& text)
    {
        QComboBox* list = kind();
        list->setFocus();
        list->showPopup();
        QAbstractItemView* items = list->view();
        const int wanted = list->findText(text);
        for (int tries = 0; items->currentIndex().row() != wanted && tries <= list->count(); ++tries)
            QTest::keyClick(items, Qt::Key_Down);
        QTest::keyClick(items, Qt::Key_Return);
        // The drop-down had the window's activation: the window takes it back once it has closed.
        EXPECT_TRUE(Readiness::until([list] { return !list->view()->window()->isVisible(); }));
        Activate(*dialog);
        QCoreApplication::processEvents();
        ASSERT_EQ(text, list->currentText());
    }
    qint32 moves() { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code > 1")); }

    std::unique_ptr<FrmProdMove_Sub> dialog;
    FakeCaller list{QStringLiteral("FrmProdMove_Admin")};
};

TEST_F(StockEntryDialogTest, NewEntryStartsWithoutKindAndTheKindOpensOneSide)
{
    open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
    EXPECT_EQ(QStringLiteral("입고, 출고 관리 - 『신규등록』"), dialog->windowTitle());
    EXPECT_TRUE(continueBox()->isVisible());
    EXPECT_EQ(-1, kind()->currentIndex());
    for (int i : {Box::OutSite, Box::OutClient, Box::InSite, Box::InClient, Box::Goods, Box::OutCount, Box::InCount}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(box(i)->isEnabled());
    }
    EXPECT_EQ(QStringLiteral("1"), box(Box::InSite)->Tag());
    EXPECT_EQ(QStringLiteral("0"), box(Box::PriceDay)->Text());
    EXPECT_FALSE(box(Box::PriceDay)->isEnabled());
    EXPECT_FALSE(option(0)->isEnabled());
    EXPECT_FALSE(box(Box::Stand)->isEnabled());
    EXPECT_EQ(QStringLiteral("-"), label("lblInCount"));

    struct Case {
        QString kind;
        std::vector<int> open;
        int focus;
    };
    const Case cases[] = {{kIn, {Box::InSite, Box::InCount, Box::InQuality}, Box::InSite},
                          {kOut, {Box::OutSite, Box::OutCount, Box::OutQuality}, Box::OutSite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        box(Box::OutSite)->setText(QStringLiteral("typed"));
        box(Box::InCount)->setText(QStringLiteral("4"));
        chooseKind(c.kind);
        for (int i : {Box::OutSite, Box::OutClient, Box::InSite, Box::InClient, Box::OutCount, Box::OutQuality, Box::InCount,
                      Box::InQuality}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::find(c.open.begin(), c.open.end(), i) != c.open.end(), box(i)->isEnabled());
            EXPECT_EQ(QString(), box(i)->Text()) << "the kind empties locations and quantities";
        }
        EXPECT_EQ(QStringLiteral("1"), box(Box::OutSite)->Tag());
        EXPECT_TRUE(focused(box(c.focus)));
    }
}

// A stock-in typed from the keyboard: each Enter looks up and moves on; F2 in the daily fee box saves
// after the monthly fee followed it; the list hears of the new row; the continue box keeps the dialog
// open for the next entry with the kind kept.
TEST_F(StockEntryDialogTest, TypedStockInIsSavedWithItsLogAndTheListIsTold)
{
    open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
    chooseKind(kIn);
    ASSERT_TRUE(focused(box(Box::InSite)));
    pick(Box::InSite, QStringLiteral("서울"));
    EXPECT_EQ(QStringLiteral("서울현장"), box(Box::InSite)->Text());
    EXPECT_EQ(QString::number(seoul), box(Box::InSite)->Tag());
    EXPECT_TRUE(box(Box::InClient)->isEnabled()) << "a site pick opens the firm box of its side";
    EXPECT_TRUE(focused(box(Box::InClient))) << "Enter moved on";

    pick(Box::InClient, QStringLiteral("대한"));
    EXPECT_EQ(QStringList({QStringLiteral("site:서울"), QStringLiteral("client:대한@%1").arg(seoul)}), lookups->calls);
    EXPECT_TRUE(focused(box(Box::Goods)));
    pick(Box::Goods, QStringLiteral("철근"));
    EXPECT_EQ(QStringLiteral("goods:철근@%1,%2,1,1").arg(seoul).arg(daehan), lookups->calls.last());
    EXPECT_EQ(QStringLiteral("D13"), box(Box::Stand)->Text());
    EXPECT_EQ(QStringLiteral("1000"), box(Box::PriceDay)->Text());
    EXPECT_TRUE(box(Box::PriceDay)->isEnabled());
    EXPECT_TRUE(option(1)->isChecked()) << "the goods' basis 월당";
    EXPECT_EQ(QStringLiteral("0"), label("lblInCount"));
    EXPECT_EQ(QString(), label("lblOutCount")) << "no source chosen";
    EXPECT_TRUE(focused(box(Box::InCount))) << "the leaving quantities are closed to a stock-in";

    TypeText(dialog->focusWidget(), QStringLiteral("3"));
    Press(*dialog, Qt::Key_Return);
    TypeText(dialog->focusWidget(), QStringLiteral("1"));
    Press(*dialog, Qt::Key_Return);
    ASSERT_TRUE(focused(box(Box::PriceDay)));
    box(Box::PriceDay)->setText(QStringLiteral("2000"));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->setPlainText(QStringLiteral("첫 '입고'"));
    box(Box::PriceDay)->setFocus();
    Press(*dialog, Qt::Key_F2);

    ASSERT_EQ(1, moves()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(1, list.calls.size());
    EXPECT_EQ(UpdateModeNew, list.calls[0].first);
    const std::optional<MovementRow> saved = MovementRepo::byKey(list.calls[0].second);
    ASSERT_TRUE(saved);
    EXPECT_EQ(kIn, saved->pmove_check);
    EXPECT_EQ(StockLocation::none(), saved->source());
    EXPECT_EQ(StockLocation(SiteCode(seoul), ClientCode(daehan)), saved->destination());
    EXPECT_EQ(rebar, saved->prod_code);
    EXPECT_EQ(3.0, saved->pmove_in_count);
    EXPECT_EQ(1.0, saved->pmove_in_quality);
    EXPECT_EQ(2000.0, saved->pmove_price_day);
    EXPECT_EQ(60000.0, saved->pmove_price_month) << "the daily box was left before the save";
    EXPECT_EQ(QStringLiteral("월당"), saved->pmove_price_md);
    EXPECT_EQ(QStringLiteral("첫 '입고'"), saved->pmove_bigo);
    EXPECT_EQ(1, saved->billm_code);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {saved->pmove_code}));
    EXPECT_EQ(QStringList({QStringLiteral("자료가 저장되었습니다.")}), testMessages().floatTexts());
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());

    // Continue: the dialog stays open for the next stock-in.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(kIn, kind()->currentText());
    EXPECT_EQ(QString(), box(Box::InSite)->Text());
    EXPECT_EQ(QString(), box(Box::InClient)->Text());
    EXPECT_FALSE(box(Box::InClient)->isEnabled());
    EXPECT_EQ(QString(), box(Box::Goods)->Text());
    EXPECT_EQ(QStringLiteral("0"), box(Box::InCount)->Text());
    EXPECT_FALSE(box(Box::PriceDay)->isEnabled());
    EXPECT_FALSE(option(1)->isChecked());
    EXPECT_TRUE(focused(box(Box::InSite)));

    pick(Box::InSite, QStringLiteral("부산"));
    pick(Box::InClient, QStringLiteral("민국"));
    pick(Box::Goods, QStringLiteral("철근"));
    Press(*dialog, Qt::Key_F2);
    EXPECT_EQ(2, moves());
    EXPECT_EQ(2, list.calls.size());
}

// The program's own pickers, as the windows' registration installs them: a site found once is taken
// at once, a firm only when it is assigned to the chosen site, goods with their standard and fees, and
// a text that finds nothing shows its message (for goods the offer to register them) and leaves the box
// unchosen.
TEST_F(StockEntryDialogTest, ProgramPickersLookSitesAssignedFirmsAndGoodsUp)
{
    lookups.reset();
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    ChildWindowRegistry::clear();
    RegisterMovementsWindows();
    open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
    chooseKind(kIn);

    pick(Box::InSite, QStringLiteral("서울"));
    EXPECT_EQ(QString::number(seoul), box(Box::InSite)->Tag());
    EXPECT_TRUE(box(Box::InClient)->isEnabled());
    pick(Box::InClient, QStringLiteral("민국"));
    EXPECT_EQ(QStringList({QStringLiteral("검색된 거래처가 존재하지 않습니다.")}), testMessages().boxTexts())
        << "민국산업 is not assigned to 서울현장";
    EXPECT_EQ(QStringLiteral("1"), box(Box::InClient)->Tag());
    pick(Box::InClient, QStringLiteral("대한"));
    EXPECT_EQ(QStringLiteral("대한건설"), box(Box::InClient)->Text());
    EXPECT_EQ(QString::number(daehan), box(Box::InClient)->Tag());
    pick(Box::Goods, QStringLiteral("철"));
    EXPECT_EQ(QStringLiteral("철근"), box(Box::Goods)->Text());
    EXPECT_EQ(QString::number(rebar), box(Box::Goods)->Tag());
    EXPECT_EQ(QStringLiteral("D13"), box(Box::Stand)->Text());
    EXPECT_EQ(QStringLiteral("30000"), box(Box::PriceMonth)->Text());

    testMessages().clear();
    testMessages().answer(vbNo);
    pick(Box::Goods, QStringLiteral("합판"));
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts()[0].startsWith(QStringLiteral("검색된 물품이 존재하지 않습니다.")));
    EXPECT_TRUE(testMessages().boxTexts()[0].endsWith(QStringLiteral("새로 등록하시겠습니까?")));
    EXPECT_EQ(QStringLiteral("1"), box(Box::Goods)->Tag());

    // Yes: the goods edit dialog opens named after the text; its save hands the new goods back.
    testMessages().clear();
    testMessages().answer(vbYes);
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKPRODCODE"), QStringLiteral("1"));
    QString offeredName;
    DialogService::pushDriver([&offeredName](QDialog& goodsDialog) {
        auto* name = goodsDialog.findChild<DUText*>(QStringLiteral("txtData_%1").arg(FrmProduct_Sub::Name));
        offeredName = name ? name->Text() : QString();
        QTest::keyClick(&goodsDialog, Qt::Key_F2);
    });
    pick(Box::Goods, QStringLiteral("합판"));
    EXPECT_EQ(0, DialogService::pendingDrivers());
    EXPECT_EQ(QStringLiteral("합판"), offeredName);
    EXPECT_EQ(QStringLiteral("합판"), box(Box::Goods)->Text());
    const qint64 plywood = box(Box::Goods)->Tag().toLongLong();
    EXPECT_GT(plywood, rebar);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product"), QStringLiteral("prod_code = ? AND prod_name = '합판'"), {plywood}));

    testMessages().clear();
    pick(Box::InSite, QStringLiteral("대구"));
    EXPECT_EQ(QStringList({QStringLiteral("검색된 현장이 존재하지 않습니다.")}), testMessages().boxTexts());
    EXPECT_EQ(QStringLiteral("1"), box(Box::InSite)->Tag());
    EXPECT_FALSE(box(Box::InClient)->isEnabled()) << "typing in the site box undid the firm";

    dialog.reset();
    MovementDialogs::registerEntryLookups({});
    ChildWindowRegistry::clear();
}

TEST_F(StockEntryDialogTest, EscapeSavesNothing)
{
    open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
    chooseKind(kIn);
    pick(Box::InSite, QStringLiteral("서울"));
    pick(Box::InClient, QStringLiteral("대한"));
    pick(Box::Goods, QStringLiteral("철근"));
    Press(*dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QDialog::Rejected, dialog->result());
    EXPECT_EQ(0, moves());
    EXPECT_TRUE(list.calls.isEmpty());
    EXPECT_TRUE(testMessages().records().empty());
}

// A refused save names its box: the focus goes there (to the site when the firm box is still closed)
// and the dialog stays open with what was typed.
TEST_F(StockEntryDialogTest, RefusedSaveMovesTheFocusAndKeepsTheFields)
{
    struct Case {
        const char* name;
        std::function<void(StockEntryDialogTest&)> fill;
        QString message;
        int focusBox;  // -1: the kind list
    };
    const Case cases[] = {
        {"no kind", [](StockEntryDialogTest&) {}, QStringLiteral("입력 구분이 정상적으로 입력되지 않았습니다."), -1},
        {"site picked, no firm",
         [](StockEntryDialogTest& t) {
             t.chooseKind(kIn);
             t.pick(Box::InSite, QStringLiteral("서울"));
         },
         QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다."), Box::InClient},
        {"site typed, not picked: its firm box is closed",
         [](StockEntryDialogTest& t) {
             t.chooseKind(kOut);
             TypeInto(t.box(Box::OutSite), QStringLiteral("서울"));
         },
         QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다."), Box::OutSite},
        {"goods typed, not looked up",
         [](StockEntryDialogTest& t) {
             t.chooseKind(kIn);
             t.pick(Box::InSite, QStringLiteral("서울"));
             t.pick(Box::InClient, QStringLiteral("대한"));
             TypeInto(t.box(Box::Goods), QStringLiteral("철"));
         },
         QStringLiteral("물품명이 정상적으로 입력되지 않았습니다."), Box::Goods},
        {"a unit arriving twice",
         [](StockEntryDialogTest& t) {
             t.chooseKind(kIn);
             t.pick(Box::InSite, QStringLiteral("서울"));
             t.pick(Box::InClient, QStringLiteral("대한"));
             t.pick(Box::Goods, QStringLiteral("굴삭"));
             TypeInto(t.box(Box::InQuality), QStringLiteral("1"));
             TypeInto(t.box(Box::InCount), QStringLiteral("1"));
             t.box(Box::Goods)->setFocus();
         },
         QStringLiteral("고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수 없습니다."), Box::InCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
        c.fill(*this);
        Press(*dialog, Qt::Key_F2);
        EXPECT_EQ(QStringList({c.message}), testMessages().boxTexts());
        EXPECT_TRUE(focused(c.focusBox < 0 ? static_cast<QWidget*>(kind()) : box(c.focusBox)));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(0, moves());
    }
}

// Picking the site again after a firm undoes the firm; every pick replaces typed fees by the goods'
// defaults; the stock labels show the ledger without the movement being typed.
TEST_F(StockEntryDialogTest, PicksUndoWhatDependsOnThem)
{
    MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 5, 1).insert();
    open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
    chooseKind(kIn);
    pick(Box::InSite, QStringLiteral("서울"));
    pick(Box::InClient, QStringLiteral("대한"));
    pick(Box::Goods, QStringLiteral("철근"));
    EXPECT_EQ(QStringLiteral("5"), label("lblInCount"));
    EXPECT_EQ(QStringLiteral("1"), label("lblInQuality"));
    TypeInto(box(Box::InCount), QStringLiteral("3"));
    EXPECT_EQ(QStringLiteral("5"), label("lblInCount")) << "the movement being typed is not counted";

    box(Box::PriceDay)->setText(QStringLiteral("777"));
    pick(Box::InClient, QStringLiteral("민국"));
    EXPECT_EQ(QStringLiteral("1000"), box(Box::PriceDay)->Text()) << "a pick loads the goods' fees again";
    EXPECT_EQ(QStringLiteral("0"), label("lblInCount")) << "nothing at the new place";

    TypeInto(box(Box::InSite), QStringLiteral("x"));
    EXPECT_EQ(QStringLiteral("1"), box(Box::InSite)->Tag());
    EXPECT_EQ(QString(), box(Box::InClient)->Text());
    EXPECT_EQ(QStringLiteral("1"), box(Box::InClient)->Tag());
    EXPECT_FALSE(box(Box::InClient)->isEnabled());
    EXPECT_EQ(QString(), label("lblInCount"));

    TypeInto(box(Box::Goods), QStringLiteral("x"));
    EXPECT_EQ(QString(), box(Box::Stand)->Text());
    EXPECT_EQ(QStringLiteral("0"), box(Box::PriceDay)->Text());
    EXPECT_FALSE(box(Box::PriceDay)->isEnabled());
}

// The monthly fee follows the daily one each time the daily box is left, and the daily fee the monthly
// one rounded to tens.
TEST_F(StockEntryDialogTest, FeesFollowEachOtherWhenLeft)
{
    open([this](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeNew, &list, 0); });
    chooseKind(kIn);
    pick(Box::InSite, QStringLiteral("서울"));
    pick(Box::InClient, QStringLiteral("대한"));
    pick(Box::Goods, QStringLiteral("철근"));
    box(Box::PriceDay)->setFocus();
    box(Box::PriceDay)->setText(QStringLiteral("1234"));
    Press(*dialog, Qt::Key_Tab);
    EXPECT_EQ(QStringLiteral("37020"), box(Box::PriceMonth)->Text());
    box(Box::PriceMonth)->setFocus();
    Press(*dialog, Qt::Key_Tab);
    EXPECT_EQ(QStringLiteral("1230"), box(Box::PriceDay)->Text());
}

// An edit loads the stored movement: the firm of its side shows but stays closed, the stored fees win
// over the goods' defaults; the save rewrites the row, tells the list and closes.
TEST_F(StockEntryDialogTest, EditLoadsTheStoredMovementAndSavesIt)
{
    MovementRow stored = MovementBuilder(rebar).kind(kOut).from(seoul, daehan).to(1, 1).counts(2, 1, 0, 0).row();
    stored.pmove_price_day = 1234;
    stored.pmove_price_month = 37020;
    stored.pmove_price_md = QStringLiteral("일당");
    stored.pmove_date_access = QStringLiteral("2024-03-01");
    stored.pmove_date_in = QStringLiteral("2024-03-02");
    stored.pmove_bigo = QStringLiteral("비고");
    const qint64 key = MovementRepo::insert(stored);
    MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 5, 1).insert();

    open([this, key](FrmProdMove_Sub& d) { d.SetFormMode(UpdateModeEdit, &list, key); });
    EXPECT_EQ(QStringLiteral("입고, 출고 관리 - 『수정』"), dialog->windowTitle());
    EXPECT_FALSE(continueBox()->isVisible());
    EXPECT_EQ(kOut, kind()->currentText());
    EXPECT_EQ(QStringLiteral("서울현장"), box(Box::OutSite)->Text());
    EXPECT_EQ(QStringLiteral("대한건설"), box(Box::OutClient)->Text());
    EXPECT_EQ(QString::number(daehan), box(Box::OutClient)->Tag());
    EXPECT_FALSE(box(Box::OutClient)->isEnabled());
    EXPECT_FALSE(box(Box::InSite)->isEnabled());
    EXPECT_EQ(QStringLiteral("D13"), box(Box::Stand)->Text());
    EXPECT_EQ(QStringLiteral("1234"), box(Box::PriceDay)->Text());
    EXPECT_TRUE(option(0)->isChecked());
    EXPECT_EQ(QStringLiteral("2"), box(Box::OutCount)->Text());
    EXPECT_EQ(QStringLiteral("2024-03-02"), dialog->findChild<DUDateAdv*>(QStringLiteral("mbInDate"))->Text());
    EXPECT_EQ(QStringLiteral("3"), label("lblOutCount")) << "the stored movement is counted as stored";
    EXPECT_EQ(QStringLiteral("0"), label("lblOutQuality"));

    TypeInto(box(Box::OutQuality), QStringLiteral("0"));
    Press(*dialog, Qt::Key_F2);
    EXPECT_EQ(QDialog::Accepted, dialog->result());
    ASSERT_EQ(1, list.calls.size());
    EXPECT_EQ(std::make_pair(qint32(UpdateModeEdit), key), list.calls[0]);
    const std::optional<MovementRow> saved = MovementRepo::byKey(key);
    EXPECT_EQ(0.0, saved->pmove_out_quality);
    EXPECT_EQ(1234.0, saved->pmove_price_day);
    EXPECT_EQ(QStringLiteral("비고"), saved->pmove_bigo);
    EXPECT_EQ(2, moves());
}

// Opened by the quick stock-in window: a stock-in preset to its cell, the design caption, no continue
// box, one save and the dialog closes without telling that window.
TEST_F(StockEntryDialogTest, PrefilledStockInFromTheQuickWindow)
{
    MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 5, 1).insert();
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODMOVE_SUB_CHKCUNTINUE"), QStringLiteral("1"));
    FakeCaller quick(QStringLiteral("FrmProdMove_Simple"));
    open([&](FrmProdMove_Sub& d) { d.SetFormMode_ADD(&quick, ClientCode(daehan), SiteCode(seoul), rebar); });
    EXPECT_EQ(QStringLiteral("입고 관리"), dialog->windowTitle());
    EXPECT_FALSE(continueBox()->isVisible());
    EXPECT_EQ(kIn, kind()->currentText());
    EXPECT_EQ(QStringLiteral("서울현장"), box(Box::InSite)->Text());
    EXPECT_TRUE(box(Box::InSite)->isEnabled());
    EXPECT_EQ(QStringLiteral("대한건설"), box(Box::InClient)->Text());
    EXPECT_FALSE(box(Box::InClient)->isEnabled());
    EXPECT_EQ(QStringLiteral("철근"), box(Box::Goods)->Text());
    EXPECT_EQ(QStringLiteral("D13"), box(Box::Stand)->Text());
    EXPECT_EQ(QStringLiteral("30000"), box(Box::PriceMonth)->Text());
    EXPECT_EQ(QStringLiteral("5"), label("lblInCount"));
    EXPECT_EQ(QStringLiteral("1"), label("lblInQuality"));

    TypeInto(box(Box::InCount), QStringLiteral("4"));
    Press(*dialog, Qt::Key_F2);
    EXPECT_EQ(QDialog::Accepted, dialog->result());
    EXPECT_TRUE(quick.calls.isEmpty());
    EXPECT_EQ(2, moves());
    EXPECT_EQ(10.0, MovementRepo::stockAt(StockLocation(SiteCode(seoul), ClientCode(daehan)), rebar).total());
}

}  // namespace
