// The goods edit dialog: whom a save tells and what each caller hands it, the edit mode, the 자동 box,
// the derived values and the fee rule as the user types, the continue loop, and closing unsaved.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "GoodsWindowFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/DUText.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "goods/windows/FrmProduct_Sub.h"
#include "support/ScriptedMessageService.h"
#include "support/TypeText.h"
#include "support/builders/ProductBuilder.h"

namespace {

using Box = FrmProduct_Sub::Box;

class GoodsEditTest : public GoodsWindowTest {
protected:
    void TearDown() override
    {
        m_dialog.reset();
        GoodsWindowTest::TearDown();
    }

    /// The dialog as a caller opens it: made, SetFormMode, shown and active.
    FrmProduct_Sub& open(qint32 mode, QWidget* caller = nullptr, qint64 key = 0, const QString& text = {})
    {
        m_dialog = std::make_unique<FrmProduct_Sub>();
        m_dialog->SetFormMode(mode, caller, key, text);
        activate(*m_dialog);
        return *m_dialog;
    }
    DUText* box(int index) const { return m_dialog->findChild<DUText*>(QStringLiteral("txtData_%1").arg(index)); }
    DUDateAdv* date(const char* name) const { return m_dialog->findChild<DUDateAdv*>(QString::fromLatin1(name)); }
    QRadioButton* option(int index) const { return m_dialog->findChild<QRadioButton*>(QStringLiteral("optData_%1").arg(index)); }
    QCheckBox* check(const char* name) const { return m_dialog->findChild<QCheckBox*>(QString::fromLatin1(name)); }

    /// Enters a box and types into it as a user does.
    void type(QWidget* target, const QString& text)
    {
        target->setFocus();
        QCoreApplication::processEvents();
        TypeText(QApplication::focusWidget(), text);
    }
    void type(int index, const QString& text) { type(box(index), text); }
    void leave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    void pressF2() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }
    void setAutoCode(bool ticked)
    {
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKPRODCODE"), ticked ? "1" : "0");
    }
    void setContinue(bool ticked)
    {
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKCUNTINUE"), ticked ? "1" : "0");
    }

    std::unique_ptr<FrmProduct_Sub> m_dialog;
};

struct CallerCase {
    const char* name;
    const char* caller;  // nullptr: no caller
    bool nameTaken;
    bool continueShown;
    const char* callback;  // %1 the new key; "" none
};

class GoodsEditCallers : public GoodsEditTest, public testing::WithParamInterface<CallerCase> {};

// Each caller opens a new record with its typed text; only the stock entry dialog's text becomes the
// name, only the list offers the continue box, and the save tells each caller in its own way.
TEST_P(GoodsEditCallers, PrefillAndCallbackByCaller)
{
    const CallerCase& c = GetParam();
    setContinue(false);
    setAutoCode(true);
    GoodsCaller caller(QString::fromLatin1(c.caller ? c.caller : ""));
    open(UpdateModeNew, c.caller ? &caller : nullptr, 0, QStringLiteral("비계 파이프"));
    EXPECT_EQ(QStringLiteral("물품 관리 - 『신규등록』"), m_dialog->windowTitle());
    EXPECT_EQ(c.nameTaken ? QStringLiteral("비계 파이프") : QString(), box(Box::Name)->Text());
    EXPECT_EQ(c.continueShown, check("chkCun")->isVisible());

    box(Box::Name)->setText(QStringLiteral("비계 파이프"));
    box(Box::Stand)->setText(QStringLiteral("48.6×2.4"));
    pressF2();
    const qint64 key = m_dialog->RecordKey();
    ASSERT_GT(key, 1);
    const QString expected = QString::fromUtf8(c.callback).arg(key);
    EXPECT_EQ(expected.isEmpty() ? QStringList() : QStringList{expected}, caller.calls);
    EXPECT_EQ(QStringList{QStringLiteral("자료가 저장되었습니다.")}, testMessages().floatTexts());
    EXPECT_FALSE(m_dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Callers, GoodsEditCallers,
    testing::Values(
        CallerCase{"List", "FrmProduct_Admin", false, true, "SyncUpdate(1,%1)"},
        CallerCase{"StockEntry", "FrmProdMove_Sub", true, false, "InputData(FrmProduct_Sub,%1,비계 파이프,48.6×2.4)"},
        CallerCase{"StockEntryOtherCase", "FRMPRODMOVE_SUB", true, false, "InputData(FrmProduct_Sub,%1,비계 파이프,48.6×2.4)"},
        CallerCase{"VoucherItem", "FrmBill_Sub_Sub", false, false, "InputData(FrmProduct_Sub,%1,비계 파이프,48.6×2.4)"},
        CallerCase{"PurchaseSale", "FrmProdBS_Sub", false, false, "InputData(FrmProduct_Sub,%1,비계 파이프,48.6×2.4)"},
        CallerCase{"Repair", "FrmRepair_Sub", false, false, "InputData(FrmProduct_Sub,%1,비계 파이프,)"},
        CallerCase{"Other", "FrmSite_Sub", false, false, ""}, CallerCase{"None", nullptr, false, false, ""}),
    [](const testing::TestParamInfo<CallerCase>& info) { return std::string(info.param.name); });

TEST_F(GoodsEditTest, NewRecordOpensWithStoredChoicesAndDefaults)
{
    open(UpdateModeNew, nullptr);
    EXPECT_TRUE(check("chkAuto")->isChecked()) << "ticked when nothing is stored";
    EXPECT_FALSE(box(Box::Code)->isEnabled());
    EXPECT_EQ(QString(), box(Box::Code)->Text());
    for (int o : {FrmProduct_Sub::OptUnique, FrmProduct_Sub::OptMonthly, FrmProduct_Sub::OptNotCar, FrmProduct_Sub::OptNoTrouble})
        EXPECT_TRUE(option(o)->isChecked()) << o;
    EXPECT_EQ(QStringLiteral("0"), box(Box::PriceIn)->Text());
    EXPECT_EQ(QStringLiteral("1000"), box(Box::PriceRemainder)->Text()) << "no price, no date: the residual";
    EXPECT_FALSE(box(Box::PriceRemainder)->isEnabled());
    EXPECT_EQ(m_dialog->findChild<QWidget*>(QStringLiteral("btnSave")), QApplication::focusWidget())
        << "the focus starts at the first control of the tab order";

    // Saved at its defaults, as the goods record says.
    box(Box::Name)->setText(QStringLiteral("안전모"));
    pressF2();
    const std::optional<ProductRow> row = ProductRepo::byKey(m_dialog->RecordKey());
    ASSERT_TRUE(row);
    EXPECT_EQ(QStringLiteral("0000000001"), row->prod_prodcode);
    EXPECT_EQ(QStringLiteral("월당"), row->prod_check_md);
    EXPECT_EQ(QStringLiteral("고유장비"), row->prod_check_one);
    EXPECT_EQ(QString(), row->prod_check_car);
    EXPECT_EQ(QStringLiteral("무"), row->prod_car_check_trouble);
    EXPECT_EQ(1000.0, row->prod_price_remainder);
    EXPECT_EQ(0.0, row->prod_car_repay_month);
    EXPECT_EQ(0.0, row->prod_car_repay_remainder);
}

// Unticking 자동 empties and opens the code box and gives it the focus; the choice is kept.
TEST_F(GoodsEditTest, AutoCodeBoxRule)
{
    open(UpdateModeNew, nullptr);
    QCheckBox* autoCode = check("chkAuto");
    QTest::mouseClick(autoCode, Qt::LeftButton, {}, QPoint(8, autoCode->height() / 2));
    EXPECT_FALSE(autoCode->isChecked());
    EXPECT_TRUE(box(Box::Code)->isEnabled());
    EXPECT_TRUE(box(Box::Code)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(QStringLiteral("0"),
              GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKPRODCODE")));
    TypeText(QApplication::focusWidget(), QStringLiteral("A-1"));
    autoCode->setChecked(true);
    EXPECT_EQ(QString(), box(Box::Code)->Text()) << "a change of the box empties the code";
    EXPECT_FALSE(box(Box::Code)->isEnabled());
    EXPECT_EQ(QStringLiteral("1"),
              GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKPRODCODE")));
}

// Editing: the caption, the unique-equipment flag locked, 자동 unticked and stored so; the residual and
// monthly amount recomputed for today, the balance as stored.
TEST_F(GoodsEditTest, EditModeLoadsTheRecordAndLocksItsOptions)
{
    ProductRow stored;
    stored.prod_name = QStringLiteral("굴삭기");
    stored.prod_prodcode = QStringLiteral("EX-01");
    stored.prod_buy_date = QStringLiteral("2020-01-15");
    stored.prod_price_in = 61000;
    stored.prod_price_remainder = 5;
    stored.prod_car_repay_month = 6;
    stored.prod_car_repay_remainder = 7;
    stored.prod_check_md = QStringLiteral("일당");
    stored.prod_check_one = QString();
    stored.prod_check_car = QStringLiteral("차량");
    stored.prod_car_check_trouble = QStringLiteral("유");
    stored.prod_car_date_guar = QStringLiteral("2023-03-01");
    stored.prod_bigo = QStringLiteral("첫 줄\n둘째 줄");
    const qint64 key = ProductRepo::insert(stored);

    GoodsCaller list(QStringLiteral("FrmProduct_Admin"));
    open(UpdateModeEdit, &list, key);
    EXPECT_EQ(QStringLiteral("물품 관리 - 『수정』"), m_dialog->windowTitle());
    EXPECT_FALSE(check("chkAuto")->isChecked());
    EXPECT_EQ(QStringLiteral("0"),
              GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_SUB_CHKPRODCODE")));
    EXPECT_FALSE(option(FrmProduct_Sub::OptUnique)->isEnabled());
    EXPECT_FALSE(option(FrmProduct_Sub::OptNotUnique)->isEnabled());
    EXPECT_TRUE(option(FrmProduct_Sub::OptNotUnique)->isChecked());
    EXPECT_TRUE(option(FrmProduct_Sub::OptDaily)->isChecked());
    EXPECT_TRUE(option(FrmProduct_Sub::OptCar)->isChecked());
    EXPECT_TRUE(option(FrmProduct_Sub::OptTrouble)->isChecked());
    EXPECT_FALSE(check("chkCun")->isVisible());
    EXPECT_EQ(QStringLiteral("EX-01"), box(Box::Code)->Text());
    EXPECT_EQ(QStringLiteral("32000"), box(Box::PriceRemainder)->Text());
    EXPECT_EQ(QStringLiteral("1000"), box(Box::RepayMonth)->Text());
    EXPECT_EQ(QStringLiteral("7"), box(Box::RepayRemainder)->Text());
    EXPECT_EQ(QStringLiteral("2023-03-01"), date("mbEnd")->Text());
    EXPECT_EQ(QStringLiteral("첫 줄\n둘째 줄"), m_dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBigo"))->toPlainText());

    pressF2();
    EXPECT_EQ(QStringList{QStringLiteral("SyncUpdate(2,%1)").arg(key)}, list.calls);
    EXPECT_FALSE(m_dialog->isVisible()) << "an edit saves once";
    const std::optional<ProductRow> row = ProductRepo::byKey(key);
    EXPECT_EQ(32000.0, row->prod_price_remainder);
    EXPECT_EQ(1000.0, row->prod_car_repay_month);
    EXPECT_EQ(7.0, row->prod_car_repay_remainder);
    EXPECT_EQ(QString(), row->prod_check_one);

    // The next new record opens with 자동 unticked.
    m_dialog.reset();
    open(UpdateModeNew, &list);
    EXPECT_FALSE(check("chkAuto")->isChecked());
    EXPECT_TRUE(box(Box::Code)->isEnabled());
}

// The three derived values follow the price at each keystroke and the purchase date when it is left.
TEST_F(GoodsEditTest, DerivedValuesFollowPriceAndPurchaseDate)
{
    open(UpdateModeNew, nullptr);
    type(Box::PriceIn, QStringLiteral("61000"));
    EXPECT_EQ(QStringLiteral("1000"), box(Box::PriceRemainder)->Text()) << "no purchase date yet";
    EXPECT_EQ(QStringLiteral("1000"), box(Box::RepayMonth)->Text());
    EXPECT_EQ(QStringLiteral("0"), box(Box::RepayRemainder)->Text());
    type(date("mbBuy"), QStringLiteral("20200115"));
    EXPECT_EQ(QStringLiteral("1000"), box(Box::PriceRemainder)->Text()) << "not before the date box is left";
    leave();
    EXPECT_EQ(QStringLiteral("2020-01-15"), date("mbBuy")->Text());
    EXPECT_EQ(QStringLiteral("32000"), box(Box::PriceRemainder)->Text());
    EXPECT_EQ(QStringLiteral("1000"), box(Box::RepayMonth)->Text());
    EXPECT_EQ(QStringLiteral("31000"), box(Box::RepayRemainder)->Text());

    // A price above the 32-bit range: the value in the month of purchase is price plus residual.
    date("mbBuy")->setText(QStringLiteral("2022-07-01"));
    box(Box::PriceIn)->setText(QStringLiteral("3000000000"));
    EXPECT_EQ(QStringLiteral("3000001000"), box(Box::PriceRemainder)->Text());
    EXPECT_EQ(QStringLiteral("49999983"), box(Box::RepayMonth)->Text());
}

// The residual value, the monthly depreciation and the balance are shown in one format, with thousands
// separators, both as they follow the price and as a stored record shows them.
TEST_F(GoodsEditTest, TheDerivedValuesShowWithThousandsSeparators)
{
    const auto shown = [this](int index) { return box(index)->findChild<QLineEdit*>(QStringLiteral("txtBox"))->text(); };
    open(UpdateModeNew, nullptr);
    date("mbBuy")->setText(QStringLiteral("2022-07-01"));
    box(Box::PriceIn)->setText(QStringLiteral("3000000000"));
    EXPECT_EQ(QStringLiteral("3,000,001,000"), shown(Box::PriceRemainder));
    EXPECT_EQ(QStringLiteral("49,999,983"), shown(Box::RepayMonth));
    EXPECT_EQ(QStringLiteral("49999983"), box(Box::RepayMonth)->Text()) << "the box still reads the plain number";

    ProductRow stored = ProductBuilder().name(QStringLiteral("덤프트럭")).row();
    stored.prod_price_in = 30000000;
    stored.prod_buy_date = QStringLiteral("2020-01-15");
    stored.prod_car_repay_remainder = 25000170;
    const qint64 key = ProductRepo::insert(stored);
    m_dialog.reset();
    open(UpdateModeEdit, nullptr, key);
    for (const int index : {int(Box::PriceRemainder), int(Box::RepayMonth), int(Box::RepayRemainder)})
        EXPECT_TRUE(shown(index).contains(QLatin1Char(','))) << index << ": " << shown(index).toStdString();
    EXPECT_EQ(QStringLiteral("25,000,170"), shown(Box::RepayRemainder));
}

struct PurchaseDateCase {
    const char* name;
    /// Keys after the click that put the caret on the month: typed over the date the box shows, or
    /// into the middle of the mask after the shown date was erased.
    bool eraseFirst;
    const char* digits;
};

class GoodsEditPurchaseDate : public GoodsEditTest, public testing::WithParamInterface<PurchaseDateCase> {};

// The purchase date feeds the depreciation: a date the box refuses is never stored as today. Clicking
// into the middle of the empty box and typing a month that does not exist gives the date message; the
// box then shows what it held before (nothing), and the goods are saved without a purchase date.
TEST_P(GoodsEditPurchaseDate, ARefusedDateLeavesTheBoxEmptyAndIsNeverStoredAsToday)
{
    const PurchaseDateCase& c = GetParam();
    setContinue(false);
    open(UpdateModeNew, nullptr);
    type(Box::Name, QStringLiteral("bolt"));
    QLineEdit* field = date("mbBuy")->meDate();
    int x = 0;
    while (x < field->width() && field->cursorPositionAt(QPoint(x, field->height() / 2)) < 5)
        ++x;
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x + 1, field->height() / 2));
    ASSERT_TRUE(field->hasFocus());
    if (c.eraseFirst) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        field->setCursorPosition(5);
    }
    QTest::keyClicks(field, QString::fromLatin1(c.digits));
    ASSERT_FALSE(DateText::MaskedDate(field->displayText()).has_value()) << field->displayText().toStdString();
    pressF2();
    ASSERT_EQ(QStringList({DateText::InvalidDateMessage()}), testMessages().boxTexts());
    EXPECT_EQ(QString(), date("mbBuy")->Text());
    const std::optional<ProductRow> row = ProductRepo::byKey(m_dialog->RecordKey());
    ASSERT_TRUE(row);
    EXPECT_EQ(QString(), row->prod_buy_date);
}

INSTANTIATE_TEST_SUITE_P(Keys, GoodsEditPurchaseDate,
                         testing::Values(PurchaseDateCase{"OverTheShownDate", false, "13"},
                                         PurchaseDateCase{"IntoTheEmptyMask", true, "3"}),
                         [](const testing::TestParamInfo<PurchaseDateCase>& info) { return std::string(info.param.name); });

struct FeeCase {
    const char* name;
    int typed;
    const char* text;
    int other;
    const char* expected;
};

class GoodsEditFees : public GoodsEditTest, public testing::WithParamInterface<FeeCase> {};

// F2 straight after typing a fee moves the focus to 저장 first: the fee rule runs before the save, and
// the saved record holds both fees.
TEST_P(GoodsEditFees, F2AfterHalfTypedFeeSavesTheConvertedFee)
{
    const FeeCase& c = GetParam();
    open(UpdateModeNew, nullptr);
    box(Box::Name)->setText(QStringLiteral("발전기"));
    type(c.typed, QString::fromLatin1(c.text));
    pressF2();
    EXPECT_EQ(QString::fromLatin1(c.expected), box(c.other)->Text());
    const std::optional<ProductRow> row = ProductRepo::byKey(m_dialog->RecordKey());
    ASSERT_TRUE(row);
    const double typedValue = QString::fromLatin1(c.text).toDouble();
    const double otherValue = QString::fromLatin1(c.expected).toDouble();
    EXPECT_EQ(c.typed == Box::PriceDay ? typedValue : otherValue, row->prod_price_day);
    EXPECT_EQ(c.typed == Box::PriceDay ? otherValue : typedValue, row->prod_price_month);
}

INSTANTIATE_TEST_SUITE_P(Fees, GoodsEditFees,
                         testing::Values(FeeCase{"DailyToMonthly", Box::PriceDay, "12345", Box::PriceMonth, "370350"},
                                         FeeCase{"MonthlyToDaily", Box::PriceMonth, "100000", Box::PriceDay, "3330"},
                                         FeeCase{"MonthlyHalfUp", Box::PriceMonth, "100050", Box::PriceDay, "3340"}),
                         [](const testing::TestParamInfo<FeeCase>& info) { return std::string(info.param.name); });

// With the continue box ticked each save inserts a record, tells the list, and clears the boxes for the
// next one; the options go back to their defaults, the dates stay.
TEST_F(GoodsEditTest, ContinueLoopInsertsOneRecordPerSave)
{
    GoodsCaller list(QStringLiteral("FrmProduct_Admin"));
    open(UpdateModeNew, &list);
    EXPECT_TRUE(check("chkCun")->isVisible());
    EXPECT_TRUE(check("chkCun")->isChecked());
    const QStringList names{QStringLiteral("삽"), QStringLiteral("곡괭이"), QStringLiteral("망치")};
    for (const QString& name : names) {
        box(Box::Name)->setText(name);
        box(Box::PriceIn)->setText(QStringLiteral("5000"));
        date("mbTest")->setText(QStringLiteral("2022-01-02"));
        option(FrmProduct_Sub::OptCar)->setChecked(true);
        option(FrmProduct_Sub::OptNoFee)->setChecked(true);
        pressF2();
        ASSERT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(QString(), box(Box::Name)->Text());
        EXPECT_EQ(QStringLiteral("0"), box(Box::PriceIn)->Text());
        EXPECT_EQ(QStringLiteral("2022-01-02"), date("mbTest")->Text());
        EXPECT_TRUE(option(FrmProduct_Sub::OptNotCar)->isChecked());
        EXPECT_TRUE(option(FrmProduct_Sub::OptMonthly)->isChecked());
        EXPECT_TRUE(box(Box::EmpName)->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(3, list.calls.size());
    EXPECT_EQ(4, DBGetCount(QStringLiteral("product")));
    EXPECT_EQ(QStringLiteral("0000000003"), ProductRepo::byKey(m_dialog->RecordKey())->prod_prodcode);
}

TEST_F(GoodsEditTest, EscapeAfterTypingSavesNothingAndTellsNobody)
{
    GoodsCaller entry(QStringLiteral("FrmProdMove_Sub"));
    open(UpdateModeNew, &entry, 0, QStringLiteral("양수기"));
    type(Box::Unit, QStringLiteral("EA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(entry.calls.isEmpty());
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product")));
    EXPECT_TRUE(testMessages().records().empty());
}

// A failed save keeps the dialog open with what was typed and tells nobody.
TEST_F(GoodsEditTest, FailedSaveKeepsTheDialogOpen)
{
    setAutoCode(false);
    ProductBuilder().goodsCode(QStringLiteral("DUP")).insert();
    GoodsCaller list(QStringLiteral("FrmProduct_Admin"));
    open(UpdateModeNew, &list);
    box(Box::Name)->setText(QStringLiteral("드릴"));
    pressF2();
    EXPECT_EQ(QStringLiteral("[물품CODE]은(는) 필수 입력 사항입니다."), testMessages().lastBox().text);
    EXPECT_TRUE(box(Box::Code)->isAncestorOf(QApplication::focusWidget()));

    TypeText(QApplication::focusWidget(), QStringLiteral("DUP"));
    pressF2();
    EXPECT_EQ(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."), testMessages().lastBox().text);
    EXPECT_EQ(2, testMessages().boxTexts().size()) << "the failure message shows once";
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(QStringLiteral("드릴"), box(Box::Name)->Text());
    EXPECT_TRUE(list.calls.isEmpty());
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
}

}  // namespace
