// The three movement item dialogs through the flow they share, one row of a table each: the stock entry,
// the purchase and sale entry and the bill item dialog. Their tab chains, a stored movement loaded and
// given back whole by the row the save would write, and the fee link of the daily and monthly boxes.
// The table stands with the bill tests because the bill item dialog is one of the three.
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "BillWindowFixture.h"
#include "bills/windows/FrmBill_Sub_Sub.h"
#include "controls/DUText.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdBS_Sub.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "support/builders/MovementBuilder.h"

namespace {

/// A quantity, fee or price box and the column it shows.
struct NumberBox {
    int box;
    double MovementRow::*member;
    const char* column;
};

const NumberBox kSharedNumbers[] = {{MovementItemDialog::OutCount, &MovementRow::pmove_out_count, "pmove_out_count"},
                                    {MovementItemDialog::OutQuality, &MovementRow::pmove_out_quality, "pmove_out_quality"},
                                    {MovementItemDialog::InCount, &MovementRow::pmove_in_count, "pmove_in_count"},
                                    {MovementItemDialog::InQuality, &MovementRow::pmove_in_quality, "pmove_in_quality"},
                                    {MovementItemDialog::PriceDay, &MovementRow::pmove_price_day, "pmove_price_day"},
                                    {MovementItemDialog::PriceMonth, &MovementRow::pmove_price_month, "pmove_price_month"}};
/// The purchase and sale prices, which only the purchase and sale entry shows.
const NumberBox kPrices[] = {{FrmProdBS_Sub::PriceIn, &MovementRow::pmove_price_in, "pmove_price_in"},
                             {FrmProdBS_Sub::PriceOut, &MovementRow::pmove_price_out, "pmove_price_out"}};

struct DialogCase {
    const char* name;
    std::function<MovementItemDialog*()> make;
    /// The caller's window name and the kind the dialog writes.
    QString caller;
    QString kind;
    int standBox;
    bool showsPrices;
    /// The fields in their tab order.
    QStringList tabChain;
};

QStringList boxes(std::initializer_list<int> indexes)
{
    QStringList names;
    for (int i : indexes)
        names << QStringLiteral("txtData_%1").arg(i);
    return names;
}

const QStringList kAfterFees = {QStringLiteral("optPrice_0"),   QStringLiteral("optPrice_1"), QStringLiteral("optPrice_2"),
                                QStringLiteral("mbAccessDate"), QStringLiteral("mbInDate"),   QStringLiteral("mbEndDate"),
                                QStringLiteral("txtBigo"),      QStringLiteral("chkCun"),     QStringLiteral("btnSave"),
                                QStringLiteral("btnClose")};

const DialogCase kDialogs[] = {
    {"stock entry", [] { return new FrmProdMove_Sub; }, QStringLiteral("FrmProdMove_Admin"), MovementKind::kOut,
     FrmProdMove_Sub::Stand, false,
     QStringList{QStringLiteral("cmbSelect")} + boxes({0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10}) + kAfterFees},
    {"purchase and sale", [] { return new FrmProdBS_Sub; }, QStringLiteral("FrmProdBS_Admin"), MovementKind::kPurchase,
     FrmProdBS_Sub::Stand, true,
     QStringList{QStringLiteral("cmbSelect")} + boxes({0, 1, 2, 3, 6, 4, 5, 7, 8, 11, 12, 9, 10}) + kAfterFees},
    {"bill item", [] { return new FrmBill_Sub_Sub; }, QStringLiteral("FrmBill_Sub"), MovementKind::kVoucher,
     FrmBill_Sub_Sub::Stand, false, boxes({6, 4, 5, 7, 8, 9, 10}) + kAfterFees},
};

/// The named field a widget belongs to (itself or the nearest ancestor of those names), or "".
QString fieldOf(QWidget* widget, const QStringList& fields)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (fields.contains(w->objectName()))
            return w->objectName();
    }
    return {};
}

/// The fields in the order the focus chain reaches them, from the first of them round the chain.
QStringList focusOrder(QWidget& dialog, const QStringList& fields)
{
    QWidget* start = dialog.findChild<QWidget*>(fields.first());
    if (!start)
        return {};
    QStringList order;
    QWidget* w = start;
    do {
        const QString field = (w->focusPolicy() & Qt::TabFocus) ? fieldOf(w, fields) : QString();
        if (!field.isEmpty() && !order.contains(field))
            order << field;
        w = w->nextInFocusChain();
    } while (w && w != start);
    return order;
}

class MovementItemDialogsTest : public BillTest {
protected:
    /// The dialog made and set up as its caller does: the bill window hands the bill first.
    MovementItemDialog& open(const DialogCase& c, qint32 mode, qint64 key, qint64 billKey = 1)
    {
        caller = std::make_unique<FakeCaller>(c.caller);
        dialog.reset(c.make());
        if (auto* item = dynamic_cast<FrmBill_Sub_Sub*>(dialog.get()))
            item->SetData(caller.get(), c.kind, billKey, daehan, seoul, minguk, busan, QStringLiteral("2024-03-05"));
        dialog->SetFormMode(mode, caller.get(), key);
        return *dialog;
    }
    DUText* box(int index) const { return dialog->findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    void TearDown() override
    {
        dialog.reset();
        caller.reset();
        BillTest::TearDown();
    }

    std::unique_ptr<FakeCaller> caller;
    std::unique_ptr<MovementItemDialog> dialog;
};

TEST_F(MovementItemDialogsTest, TabChainRunsTopToBottomThenToTheButtons)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        open(c, UpdateModeNew, 0);
        EXPECT_EQ(c.tabChain, focusOrder(*dialog, c.tabChain));
    }
}

// A stored movement shows each column in its box, the row to save takes each box back into its column,
// and the columns the dialog does not show keep their stored values.
TEST_F(MovementItemDialogsTest, StoredMovementComesBackWholeInTheRowToSave)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        const qint64 bill = 5;
        MovementRow stored = MovementBuilder(rebar).kind(c.kind).from(seoul, daehan).to(busan, minguk).counts(2, 1, 3, 4).row();
        stored.billm_code = bill;
        stored.pmove_price_in = 5;
        stored.pmove_price_out = 6;
        stored.pmove_price_day = 7;
        stored.pmove_price_month = 8;
        stored.pmove_price_md = QStringLiteral("미적용");
        stored.pmove_date_access = QStringLiteral("2024-03-01");
        stored.pmove_date_in = QStringLiteral("2024-03-02");
        stored.pmove_date_end = QStringLiteral("2024-04-30");
        stored.pmove_bigo = QStringLiteral("비고");
        stored.pmove_code = MovementRepo::insert(stored);

        open(c, UpdateModeEdit, stored.pmove_code, bill);
        EXPECT_EQ(QStringLiteral("철근"), box(MovementItemDialog::Goods)->Text());
        EXPECT_EQ(QStringLiteral("D13"), box(c.standBox)->Text());
        EXPECT_EQ(QStringLiteral("부산현장"), box(MovementItemDialog::InSite)->Text());
        EXPECT_EQ(QStringLiteral("대한건설"), box(MovementItemDialog::OutClient)->Text());

        // Each quantity, fee and price box shows its column; what is typed over it goes back into it.
        std::vector<NumberBox> shown(std::begin(kSharedNumbers), std::end(kSharedNumbers));
        if (c.showsPrices)
            shown.insert(shown.end(), std::begin(kPrices), std::end(kPrices));
        for (const NumberBox& n : shown) {
            EXPECT_EQ(QString::number(stored.*n.member), box(n.box)->Text()) << n.column;
            box(n.box)->setText(QString::number(100 + n.box));
        }

        const MovementRow row = dialog->EntryRow();
        EXPECT_EQ(stored.pmove_code, row.pmove_code);
        EXPECT_EQ(c.kind, row.pmove_check);
        EXPECT_EQ(bill, row.billm_code);
        EXPECT_EQ(stored.source(), row.source());
        EXPECT_EQ(stored.destination(), row.destination());
        EXPECT_EQ(rebar, row.prod_code);
        for (const NumberBox& n : shown)
            EXPECT_EQ(100 + n.box, row.*n.member) << n.column;
        if (!c.showsPrices) {
            for (const NumberBox& n : kPrices)
                EXPECT_EQ(stored.*n.member, row.*n.member) << n.column << " is kept as stored";
        }
        const struct {
            const char* column;
            QString MovementRow::*member;
        } texts[] = {{"pmove_price_md", &MovementRow::pmove_price_md},
                     {"pmove_date_access", &MovementRow::pmove_date_access},
                     {"pmove_date_in", &MovementRow::pmove_date_in},
                     {"pmove_date_end", &MovementRow::pmove_date_end},
                     {"pmove_bigo", &MovementRow::pmove_bigo}};
        for (const auto& t : texts)
            EXPECT_EQ(stored.*t.member, row.*t.member) << t.column;
    }
}

// Once shown, leaving the daily fee sets the monthly one, and leaving the monthly fee the daily one
// rounded to tens; before the goods are handed over, the fee boxes are closed.
TEST_F(MovementItemDialogsTest, FeesFollowEachOtherWhenLeft)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        open(c, UpdateModeNew, 0);
        dialog->show();
        Activate(*dialog);
        EXPECT_FALSE(box(MovementItemDialog::PriceDay)->isEnabled());
        QWidget picker;
        picker.setObjectName(QStringLiteral("FrmProduct_Search"));
        dialog->InputData(&picker, rebar, QStringLiteral("철근"), QStringLiteral("D13"));
        EXPECT_EQ(QStringLiteral("D13"), box(c.standBox)->Text());
        ASSERT_TRUE(box(MovementItemDialog::PriceDay)->isEnabled());
        EXPECT_EQ(QStringLiteral("30000"), box(MovementItemDialog::PriceMonth)->Text()) << "the goods' fee";

        box(MovementItemDialog::PriceDay)->setFocus();
        box(MovementItemDialog::PriceDay)->setText(QStringLiteral("1234"));
        Press(*dialog, Qt::Key_Tab);
        EXPECT_EQ(QStringLiteral("37020"), box(MovementItemDialog::PriceMonth)->Text());
        box(MovementItemDialog::PriceMonth)->setFocus();
        Press(*dialog, Qt::Key_Tab);
        EXPECT_EQ(QStringLiteral("1230"), box(MovementItemDialog::PriceDay)->Text());
        dialog->close();
    }
}

// Enter in the goods box of the bill item dialog opens the goods picker; the choice made in it moves on to
// the quantity, where the clerk types next, as Enter does when the goods are taken at once. So it does
// although the focus has not yet come back from the picker when its choice returns (the window system
// gives it back to the dialog a moment after the picker has closed): the quantity typed next is not added
// to the goods' name.
TEST_F(MovementItemDialogsTest, AChoiceInTheGoodsPickerMovesOnToTheQuantity)
{
    const DialogCase& c = kDialogs[2];
    ASSERT_EQ(QStringLiteral("FrmBill_Sub"), c.caller);
    open(c, UpdateModeNew, 0);
    BillLookups::registerLookups({{}, {}, [this](QWidget& window, const QString&, const BillLookups::GoodsPlaces&) {
                                      QDialog picker(&window);
                                      picker.setObjectName(QStringLiteral("FrmProduct_Search"));
                                      QTimer::singleShot(0, &picker, [this, &picker] {
                                          Activate(picker);
                                          dialog->InputData(&picker, rebar, QStringLiteral("철근"), QStringLiteral("D13"));
                                          picker.accept();
                                      });
                                      picker.exec();
                                  }});
    dialog->show();
    Activate(*dialog);
    box(MovementItemDialog::Goods)->setFocus();
    box(MovementItemDialog::Goods)->setText(QStringLiteral("철"));
    Press(*dialog, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("철근"), box(MovementItemDialog::Goods)->Text());
    EXPECT_EQ(QStringLiteral("txtData_%1").arg(MovementItemDialog::OutCount),
              fieldOf(dialog->focusWidget(),
                      boxes({MovementItemDialog::Goods, MovementItemDialog::OutCount, MovementItemDialog::OutQuality})))
        << "the focus is not on the quantity";
    dialog->close();
}

}  // namespace
