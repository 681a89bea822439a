/*
 * Edits one goods record, with its vehicle data, in a dialog built on EditDialog. Tables tie each
 * box to its place and to its ProductRow column, and DispRec and SaveRecord walk the same tables,
 * so loading and saving stay in step. The purchase date and price drive three read-only amounts
 * through recomputeDerived, and the daily and monthly fees convert into each other when one is
 * left. The construction order matters: fields first, then connections, then Form_Load, so that
 * values set while loading already run the handlers.
 */
#include "goods/windows/FrmProduct_Sub.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/SettingsStore.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/GoodsStore.h"
#include "goods/rules/GoodsNumbers.h"
#include "movements/rules/Depreciation.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

// The parts stack with gaps of 45: the goods panel ends at 60 + 4830 = 4890 and the vehicle panel
// starts at 4935; that ends at 7785 and the button bar starts at 7830. A changed height means
// moving everything below it.
constexpr int kWidth = 12075;
constexpr int kHeight = 8925;
constexpr int kPanelLeft = 120;
constexpr int kPanelWidth = 11820;
constexpr int kGoodsTop = 60;
constexpr int kGoodsHeight = 4830;
constexpr int kVehicleTop = 4935;
constexpr int kVehicleHeight = 2850;
constexpr int kButtonBarTop = 7830;
constexpr int kButtonBarHeight = 540;
/// Label and box columns inside a panel.
constexpr int kLabelLeft[3] = {120, 4020, 7920};
// Each box starts 1560 right of its label, which is the label width of 1500 and a gap of 60. A box
// of full width in the last column ends at 9480 + 2220 = 11700, within the panel's 11820.
constexpr int kBoxLeft[3] = {1680, 5580, 9480};
constexpr int kLabelWidth = 1500;
constexpr int kBoxWidth = 2220;
constexpr int kNarrowBoxWidth = 1200;
constexpr int kFieldHeight = 315;

const QString kConfig = QStringLiteral("Config");

/// Where a box stands: its panel (0 goods, 1 vehicle), row from 1, column 0 to 2, its label and width.
struct BoxPlace {
    int box;
    int panel;
    int row;
    int column;
    const char* label;
    int width;
};

// The order of the entries also numbers the labels (pnlLabel_0 and so on), so an entry put in the
// middle renames the labels after it. The two starred captions belong to the fields SaveRecord can
// send the focus back to.
const BoxPlace kBoxPlaces[] = {
    {FrmProduct_Sub::EmpName, 0, 1, 0, " 담당직원", kNarrowBoxWidth},
    {FrmProduct_Sub::ClassName, 0, 2, 0, " 물품분류", kBoxWidth},
    {FrmProduct_Sub::Name, 0, 3, 0, "*물 품 명", kBoxWidth},
    {FrmProduct_Sub::Alias, 0, 3, 1, " 약    칭", kBoxWidth},
    {FrmProduct_Sub::Stand, 0, 4, 0, " 형식 및 규격", kBoxWidth},
    {FrmProduct_Sub::Unit, 0, 4, 1, " 단    위", kBoxWidth},
    {FrmProduct_Sub::Code, 0, 5, 0, "*물품CODE", 1470},
    {FrmProduct_Sub::ConNum, 0, 5, 1, " 관리번호", kBoxWidth},
    {FrmProduct_Sub::RegNum, 0, 5, 2, " 등록번호", kBoxWidth},
    {FrmProduct_Sub::CarNum, 0, 6, 0, " 차체번호", kBoxWidth},
    {FrmProduct_Sub::BoilNum, 0, 6, 2, " 기관번호", kBoxWidth},
    {FrmProduct_Sub::PriceIn, 0, 7, 0, " 매 입 가", kBoxWidth},
    {FrmProduct_Sub::PriceRemainder, 0, 7, 1, " 잔 존 가", kBoxWidth},
    {FrmProduct_Sub::PriceDay, 0, 8, 0, " 일    당", kBoxWidth},
    {FrmProduct_Sub::PriceMonth, 0, 8, 1, " 월    당", kBoxWidth},
    {FrmProduct_Sub::CarName, 1, 2, 0, " 차 량 명", kBoxWidth},
    {FrmProduct_Sub::CarNumber, 1, 2, 1, " 차량번호", kBoxWidth},
    {FrmProduct_Sub::CarPeople, 1, 2, 2, " 승차정원", kNarrowBoxWidth},
    {FrmProduct_Sub::RepayMonth, 1, 3, 0, " 월상각액", kBoxWidth},
    {FrmProduct_Sub::RepayRemainder, 1, 3, 1, " 미상각잔액", kBoxWidth},
    {FrmProduct_Sub::NowYear, 1, 5, 0, " 현보험료", kBoxWidth},
    {FrmProduct_Sub::PrevYear, 1, 5, 1, " 전보험료", kBoxWidth},
    {FrmProduct_Sub::PPrevYear, 1, 5, 2, " 전전보험료", kBoxWidth},
    {FrmProduct_Sub::PPPrevYear, 1, 6, 0, " 전전전보험료", kBoxWidth},
    {FrmProduct_Sub::Agency, 1, 7, 1, " 대 리 점", kBoxWidth},
};

/// The text boxes of 40 bytes and the columns they hold.
struct TextBox {
    int box;
    QString ProductRow::*member;
};
// A column listed here is loaded, saved and limited in length without further code. A box missing
// from both this table and kNumberBoxes would be shown but never stored.
const TextBox kTextBoxes[] = {
    {FrmProduct_Sub::EmpName, &ProductRow::prod_empname},
    {FrmProduct_Sub::ClassName, &ProductRow::prod_classname},
    {FrmProduct_Sub::Name, &ProductRow::prod_name},
    {FrmProduct_Sub::Alias, &ProductRow::prod_alias},
    {FrmProduct_Sub::Stand, &ProductRow::prod_stand},
    {FrmProduct_Sub::Unit, &ProductRow::prod_unit},
    {FrmProduct_Sub::Code, &ProductRow::prod_prodcode},
    {FrmProduct_Sub::ConNum, &ProductRow::prod_con_num},
    {FrmProduct_Sub::RegNum, &ProductRow::prod_reg_num},
    {FrmProduct_Sub::CarNum, &ProductRow::prod_car_num},
    {FrmProduct_Sub::BoilNum, &ProductRow::prod_boil_num},
    {FrmProduct_Sub::CarName, &ProductRow::prod_car_name},
    {FrmProduct_Sub::CarNumber, &ProductRow::prod_car_number},
    {FrmProduct_Sub::CarPeople, &ProductRow::prod_car_people},
    {FrmProduct_Sub::Agency, &ProductRow::prod_car_agency},
};

/// The number boxes and the columns they hold; the amounts of the goods and the three values derived from
/// the price show thousands separators.
struct NumberBox {
    int box;
    double ProductRow::*member;
    bool separators;
};
// SaveRecord reads each box listed here. DispRec loops only over those numbered NowYear or higher
// and sets the others by name, because their order matters there.
const NumberBox kNumberBoxes[] = {
    {FrmProduct_Sub::PriceIn, &ProductRow::prod_price_in, true},
    {FrmProduct_Sub::PriceRemainder, &ProductRow::prod_price_remainder, true},
    {FrmProduct_Sub::PriceDay, &ProductRow::prod_price_day, true},
    {FrmProduct_Sub::PriceMonth, &ProductRow::prod_price_month, true},
    {FrmProduct_Sub::RepayMonth, &ProductRow::prod_car_repay_month, true},
    {FrmProduct_Sub::RepayRemainder, &ProductRow::prod_car_repay_remainder, true},
    {FrmProduct_Sub::NowYear, &ProductRow::prod_car_now_year, false},
    {FrmProduct_Sub::PrevYear, &ProductRow::prod_car_prev_year, false},
    {FrmProduct_Sub::PPrevYear, &ProductRow::prod_car_pprev_year, false},
    {FrmProduct_Sub::PPPrevYear, &ProductRow::prod_car_ppprev_year, false},
};

/// The options, their captions and the stored text each stands for.
struct OptionDef {
    int index;
    const char* caption;
    const char* stored;
};
// Caption and stored text can differ: the option shown as "고유" stores "고유장비". The two "X" options
// store an empty text, so a row with an empty vehicle flag selects "차량 X".
const OptionDef kOptions[] = {
    {FrmProduct_Sub::OptMonthly, "월당", "월당"},    {FrmProduct_Sub::OptDaily, "일당", "일당"},
    {FrmProduct_Sub::OptUnique, "고유", "고유장비"}, {FrmProduct_Sub::OptNotUnique, "고유 X", ""},
    {FrmProduct_Sub::OptCar, "차량", "차량"},        {FrmProduct_Sub::OptNotCar, "차량 X", ""},
    {FrmProduct_Sub::OptTrouble, "유", "유"},        {FrmProduct_Sub::OptNoTrouble, "무", "무"},
    {FrmProduct_Sub::OptNoFee, "미적용", "미적용"},
};

// Name of the dynamic property that carries an option's stored text; selectOption and optionText
// read it, so neither depends on the caption.
constexpr const char* kStoredRole = "storedText";

// Rows count from 1: row 3 starts at 90 + 2 * 375 = 840 in the goods panel and at 90 + 2 * 390 =
// 870 in the vehicle panel.
int rowTop(int row, int pitch)
{
    return 90 + (row - 1) * pitch;
}

EditDialogDef goodsEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmProduct_Sub");
    def.designCaption = QStringLiteral("물품 관리");
    def.newCaption = QStringLiteral("물품 관리 - 『신규등록』");
    def.editCaption = QStringLiteral("물품 관리 - 『수정』");
    def.listWindow = QStringLiteral("FrmProduct_Admin");
    def.syncUpdateCallers = CallerNames{QStringLiteral("FrmProduct_Admin")};
    // An entry dialog added here that also wants the standard must be added to standCallers() as
    // well, or StandText gives it an empty text.
    def.inputDataCallers = CallerNames{QStringLiteral("FrmProdMove_Sub"), QStringLiteral("FrmBill_Sub_Sub"),
                                       QStringLiteral("FrmProdBS_Sub"), QStringLiteral("FrmRepair_Sub")};
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

/// The entry dialogs handed the standard with the new goods; the repair dialog takes the name alone.
const CallerNames& standCallers()
{
    static const CallerNames names{QStringLiteral("FrmProdMove_Sub"), QStringLiteral("FrmBill_Sub_Sub"),
                                   QStringLiteral("FrmProdBS_Sub")};
    return names;
}

}  // namespace

FrmProduct_Sub::FrmProduct_Sub(QWidget* parent) : EditDialog(goodsEdit(), parent)
{
    buildFields();
    connectFields();
    Form_Load();
    // The 자동 box's state as loaded, applied once (its rule runs again on every change).
    autoCodeChanged(chkAuto->isChecked());
}

// The key follows the object name: FrmProduct_Sub gives FRMPRODUCT_SUB_CHKPRODCODE. Renaming the
// dialog would lose the remembered state.
QString FrmProduct_Sub::autoCodeSettingKey() const
{
    return objectName().toUpper() + QStringLiteral("_CHKPRODCODE");
}

void FrmProduct_Sub::buildFields()
{
    // The text boxes have to exist first; everything below indexes txtData by the box numbers.
    makeTextBoxes(BoxCount);
    for (const NumberBox& n : kNumberBoxes) {
        txtData[size_t(n.box)]->setAcceptType(1);
        txtData[size_t(n.box)]->setShowSeparate(n.separators);
    }
    // These three are results of recomputeDerived, so the user cannot type into them.
    for (int box : {PriceRemainder, RepayMonth, RepayRemainder})
        txtData[size_t(box)]->setEnabled(false);

    const auto dateBox = [this](const char* name) {
        auto* date = new DUDateAdv(this);
        date->setObjectName(QString::fromLatin1(name));
        return date;
    };
    mbBuy = dateBox("mbBuy");
    mbTest = dateBox("mbTest");
    mbEnd = dateBox("mbEnd");
    txtBigo = new QPlainTextEdit(this);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    // Tab moves on to the next field and does not enter a tab character in the note.
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    chkAuto = new QCheckBox(QStringLiteral("자동"), this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));

    optData.resize(OptionCount);
    for (const OptionDef& o : kOptions) {
        auto* option = new QRadioButton(QString::fromUtf8(o.caption), this);
        option->setObjectName(QStringLiteral("optData_%1").arg(o.index));
        option->setProperty(kStoredRole, QString::fromUtf8(o.stored));
        optData[size_t(o.index)] = option;
    }
    // Radio buttons with the same parent exclude one another by default, and two sets share each
    // panel. The groups keep the sets apart, so choosing a fee basis does not clear the
    // unique-equipment choice.
    const auto group = [this](std::initializer_list<int> members) {
        auto* g = new QButtonGroup(this);
        for (int m : members)
            g->addButton(optData[size_t(m)]);
        return g;
    };
    m_unique = group({OptUnique, OptNotUnique});
    m_feeBasis = group({OptNoFee, OptMonthly, OptDaily});
    m_car = group({OptCar, OptNotCar});
    m_trouble = group({OptTrouble, OptNoTrouble});

    SSPanel* goods = WindowParts::Bar(this, QStringLiteral("pnlGoods"));
    WindowParts::Place(goods, kPanelLeft, kGoodsTop, kPanelWidth, kGoodsHeight);
    SSPanel* vehicle = WindowParts::Bar(this, QStringLiteral("pnlCar"));
    WindowParts::Place(vehicle, kPanelLeft, kVehicleTop, kPanelWidth, kVehicleHeight);
    SSPanel* buttons = WindowParts::Bar(this, QStringLiteral("pnlButton"));
    WindowParts::Place(buttons, kPanelLeft, kButtonBarTop, kPanelWidth, kButtonBarHeight);
    placeFields(goods, vehicle);
    placeButtonBar(buttons, kPanelWidth);
    m_btnSave->setText(QStringLiteral("저장 F2"));
    m_btnClose->setText(QStringLiteral("닫기 &C"));
    m_btnClose->setObjectName(QStringLiteral("BtnClose"));
    // Runs after placeFields, when the boxes and options have moved to their final parents.
    setTabOrderOfFields();
}

void FrmProduct_Sub::placeFields(SSPanel* goods, SSPanel* vehicle)
{
    // The index is the panel number used in kBoxPlaces: 0 for goods, 1 for vehicle.
    const int pitch[2] = {375, 390};
    SSPanel* panels[2] = {goods, vehicle};
    int labelNumber = 0;
    const auto label = [&](SSPanel* panel, const QString& caption, int row, int column, int p) {
        SSPanel* l = WindowParts::Label(panel, QStringLiteral("pnlLabel_%1").arg(labelNumber++), caption);
        WindowParts::Place(l, kLabelLeft[column], rowTop(row, pitch[p]), kLabelWidth, kFieldHeight);
    };
    for (const BoxPlace& b : kBoxPlaces) {
        DUText* box = txtData[size_t(b.box)];
        // The box joins its panel before it is placed, as its coordinates count from the panel's
        // corner.
        box->setParent(panels[b.panel]);
        label(panels[b.panel], QString::fromUtf8(b.label), b.row, b.column, b.panel);
        WindowParts::Place(box, kBoxLeft[b.column], rowTop(b.row, pitch[b.panel]), b.width, kFieldHeight);
    }
    chkAuto->setParent(goods);
    // The code box in this row is only 1470 wide; the offset of 1530 puts the tick box 60 to its
    // right.
    WindowParts::Place(chkAuto, kBoxLeft[0] + 1530, rowTop(5, pitch[0]), 720, kFieldHeight);

    const auto date = [&](DUDateAdv* box, const char* caption, int p, int row, int column) {
        box->setParent(panels[p]);
        label(panels[p], QString::fromUtf8(caption), row, column, p);
        WindowParts::Place(box, kBoxLeft[column], rowTop(row, pitch[p]), 1650, kFieldHeight);
    };
    date(mbBuy, " 구입일자", 0, 6, 1);
    date(mbTest, " 검사일자", 1, 4, 0);
    date(mbEnd, " 보험만료일자", 1, 4, 1);

    // The options of a set stand side by side, each starting where the one before ends. The fee
    // basis starts at 5580, so its second option stands at 5580 + 960 = 6540 and its third at 6540
    // + 780 = 7320.
    const auto options = [&](const char* caption, int p, int row, int column, std::initializer_list<std::pair<int, int>> items) {
        label(panels[p], QString::fromUtf8(caption), row, column, p);
        int left = kBoxLeft[column];
        for (const auto& [index, width] : items) {
            QRadioButton* o = optData[size_t(index)];
            o->setParent(panels[p]);
            WindowParts::Place(o, left, rowTop(row, pitch[p]), width, kFieldHeight);
            left += width;
        }
    };
    options(" 고유장비", 0, 9, 0, {{OptUnique, 780}, {OptNotUnique, 960}});
    options(" 사용료적용", 0, 9, 1, {{OptNoFee, 960}, {OptMonthly, 780}, {OptDaily, 780}});
    options(" 차량선택", 1, 1, 0, {{OptCar, 780}, {OptNotCar, 960}});
    options(" 사고유무", 1, 7, 0, {{OptTrouble, 600}, {OptNoTrouble, 600}});

    txtBigo->setParent(goods);
    const int bigoTop = rowTop(10, pitch[0]);
    label(goods, QStringLiteral(" 비    고"), 10, 0, 0);
    // The note fills the rest of the goods panel: row 10 starts at 90 + 9 * 375 = 3465, which
    // leaves 4830 - 90 - 3465 = 1275 in height.
    WindowParts::Place(txtBigo, kBoxLeft[0], bigoTop, kPanelWidth - 120 - kBoxLeft[0], kGoodsHeight - 90 - bigoTop);
}

// The Tab order is a list of its own, apart from the layout: a new field needs an entry here as
// well as a place in the panel.
void FrmProduct_Sub::setTabOrderOfFields()
{
    std::vector<QWidget*> order{m_btnSave, m_chkCun, m_btnClose};
    for (int box : {EmpName, ClassName, Name, Alias, Stand, Unit, Code, ConNum, RegNum, CarNum, BoilNum, PriceIn, PriceRemainder,
                    PriceDay, PriceMonth})
        order.push_back(txtData[size_t(box)]);
    order.push_back(txtBigo);
    for (int box : {CarName, CarNumber, CarPeople, RepayMonth, RepayRemainder, NowYear, PrevYear, PPrevYear, PPPrevYear, Agency})
        order.push_back(txtData[size_t(box)]);
    for (int option : {OptMonthly, OptDaily, OptUnique, OptNotUnique, OptTrouble, OptNoTrouble})
        order.push_back(optData[size_t(option)]);
    for (QWidget* w : {static_cast<QWidget*>(mbTest), static_cast<QWidget*>(mbEnd), static_cast<QWidget*>(mbBuy),
                       static_cast<QWidget*>(chkAuto)})
        order.push_back(w);
    for (int option : {OptCar, OptNotCar, OptNoFee})
        order.push_back(optData[size_t(option)]);
    // Linked from front to back, because each call puts a widget directly behind its predecessor,
    // which must already have its place in the chain.
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void FrmProduct_Sub::connectFields()
{
    // The price recalculates with each change of its text, the purchase date only when its box is
    // left.
    connect(txtData[PriceIn], &DUText::Change, this, &FrmProduct_Sub::recomputeDerived);
    connect(mbBuy, &DUDateAdv::LostFocus, this, &FrmProduct_Sub::recomputeDerived);
    // The fees convert on leaving the box, not on change. feeLeft writes the other fee, and with
    // change signals the two boxes would keep answering each other.
    connect(txtData[PriceDay], &DUText::LostFocus, this, [this] { feeLeft(PriceDay); });
    connect(txtData[PriceMonth], &DUText::LostFocus, this, [this] { feeLeft(PriceMonth); });
    connect(chkAuto, &QCheckBox::toggled, this, &FrmProduct_Sub::autoCodeChanged);
}

void FrmProduct_Sub::SetMaxLengths()
{
    for (const TextBox& t : kTextBoxes)
        txtData[size_t(t.box)]->setMaxLength(40);
}

// Prepares the dialog for a new record. The base class clears first, so the default options set
// afterwards stay; checking one option unchecks the rest of its group.
void FrmProduct_Sub::ClearFields()
{
    EditDialog::ClearFields();
    // The date boxes keep their dates for the next record.
    for (int option : {OptUnique, OptMonthly, OptNotCar, OptNoTrouble})
        optData[size_t(option)]->setChecked(true);
    // A setting not yet stored counts as ticked; a stored text other than "1" counts as unticked.
    chkAuto->setChecked(GetSetting(g_sAppTitle, kConfig, autoCodeSettingKey(), QStringLiteral("1")) == QLatin1String("1"));
    // The kept purchase date and the current price text give the derived boxes their values again.
    recomputeDerived();
}

// Switching in either direction empties the code box, so a code must be put in after the tick box
// is set, never before. With the box ticked the code cannot be typed.
void FrmProduct_Sub::autoCodeChanged(bool ticked)
{
    DUText* code = txtData[Code];
    code->setText(QString());
    code->setEnabled(!ticked);
    // While the dialog is still being built or loaded it is not visible, and the focus is left
    // alone.
    if (!ticked && isVisible())
        code->setFocus(Qt::OtherFocusReason);
    SaveSetting(g_sAppTitle, kConfig, autoCodeSettingKey(), ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Three amounts come from the purchase date and price together: the residual value, the monthly
// depreciation and the balance not yet written off. The boxes are only written here, so a direct
// call is harmless when neither input has changed.
void FrmProduct_Sub::recomputeDerived()
{
    const ProductDepreciation values = ProductDerivedValues(mbBuy->Text(), DUTextFormat::LeadingValue(txtData[PriceIn]->Text()));
    txtData[PriceRemainder]->setText(GoodsNumbers::Text(values.value));
    txtData[RepayMonth]->setText(GoodsNumbers::Text(values.monthly));
    txtData[RepayRemainder]->setText(GoodsNumbers::Text(values.balance));
}

void FrmProduct_Sub::feeLeft(int box)
{
    // A box can also lose the focus while the dialog is hidden; the other fee must not be
    // rewritten then.
    if (!isVisible())
        return;
    if (box == PriceDay)
        txtData[PriceMonth]->setText(ConvertDayMonthPrice(FeeField::Daily, txtData[PriceDay]->Text()));
    else
        txtData[PriceDay]->setText(ConvertDayMonthPrice(FeeField::Monthly, txtData[PriceMonth]->Text()));
}

// Checks the option whose stored text equals the given one. When none matches, the group keeps its
// present choice.
void FrmProduct_Sub::selectOption(QButtonGroup* group, const QString& text)
{
    for (QAbstractButton* option : group->buttons()) {
        if (option->property(kStoredRole).toString() == text) {
            option->setChecked(true);
            return;
        }
    }
}

// A group with nothing chosen gives an empty text, the same as the "X" options store.
QString FrmProduct_Sub::optionText(QButtonGroup* group) const
{
    QAbstractButton* chosen = group->checkedButton();
    return chosen ? chosen->property(kStoredRole).toString() : QString();
}

// Loads a stored record into the fields. The 자동 box is unticked first because that change empties
// the code box; done later, it would wipe the code just loaded.
void FrmProduct_Sub::DispRec(qint64 key)
{
    // An existing record keeps its code unless 자동 is ticked again, and its unique-equipment flag.
    chkAuto->setChecked(false);
    optData[OptUnique]->setEnabled(false);
    optData[OptNotUnique]->setEnabled(false);

    const std::optional<ProductRow> found = ProductRepo::byKey(key);
    // For a key without a row the fields and the record key stay as they were.
    if (!found)
        return;
    const ProductRow& row = *found;
    setRecordKey(row.prod_code);
    for (const TextBox& t : kTextBoxes)
        txtData[size_t(t.box)]->setText(row.*t.member);
    // The date goes in before the price, since setting the price may already start a recalculation
    // that reads the date.
    mbBuy->setText(row.prod_buy_date);
    txtData[PriceIn]->setText(GoodsNumbers::Text(row.prod_price_in));
    // Called directly as well, because setting the date from code is no LostFocus and an unchanged
    // price may send no signal.
    recomputeDerived();
    // Both fees are shown as stored. Setting them from code does not run feeLeft, so a pair that
    // differs from the conversion is kept.
    txtData[PriceDay]->setText(GoodsNumbers::Text(row.prod_price_day));
    txtData[PriceMonth]->setText(GoodsNumbers::Text(row.prod_price_month));
    selectOption(m_unique, row.prod_check_one);
    selectOption(m_feeBasis, row.prod_check_md);
    selectOption(m_car, row.prod_check_car);
    selectOption(m_trouble, row.prod_car_check_trouble);
    // The comparison relies on the order of the box numbers in the header; moving NowYear there
    // changes which boxes are loaded here.
    for (const NumberBox& n : kNumberBoxes) {
        if (n.box >= NowYear)
            txtData[size_t(n.box)]->setText(GoodsNumbers::Text(row.*n.member));
    }
    // The balance as stored, over the one just recomputed.
    txtData[RepayRemainder]->setText(GoodsNumbers::Text(row.prod_car_repay_remainder));
    mbTest->setText(row.prod_car_date_test);
    mbEnd->setText(row.prod_car_date_guar);
    txtBigo->setPlainText(row.prod_bigo);
    if (isVisible())
        txtData[EmpName]->setFocus(Qt::OtherFocusReason);
}

// Collects the fields into one request and leaves checking and storing to GoodsStore::SaveGoods.
// The base class learns from the outcome whether a record was stored.
SaveOutcome FrmProduct_Sub::SaveRecord()
{
    GoodsStore::GoodsSaveRequest request;
    request.mode = UpdateMode(Mode());
    request.key = RecordKey();
    request.autoCode = chkAuto->isChecked();
    ProductRow& row = request.fields;
    for (const TextBox& t : kTextBoxes)
        row.*t.member = txtData[size_t(t.box)]->Text();
    // The read-only boxes are read too, so the derived amounts are stored as they stand on the
    // screen.
    for (const NumberBox& n : kNumberBoxes)
        row.*n.member = DUTextFormat::LeadingValue(txtData[size_t(n.box)]->Text());
    row.prod_buy_date = mbBuy->Text();
    row.prod_car_date_test = mbTest->Text();
    row.prod_car_date_guar = mbEnd->Text();
    row.prod_bigo = txtBigo->toPlainText();
    row.prod_check_md = optionText(m_feeBasis);
    row.prod_check_one = optionText(m_unique);
    row.prod_check_car = optionText(m_car);
    row.prod_car_check_trouble = optionText(m_trouble);

    const GoodsStore::GoodsSaveResult result = GoodsStore::SaveGoods(request);
    // The store may return another code than the box holds. It is shown before the result is
    // checked, so it also appears when the save was refused.
    if (result.code != txtData[Code]->Text())
        txtData[Code]->setText(result.code);
    if (!result.saved) {
        if (result.focus == GoodsStore::GoodsField::Code)
            txtData[Code]->setFocus(Qt::OtherFocusReason);
        else if (result.focus == GoodsStore::GoodsField::Name)
            txtData[Name]->setFocus(Qt::OtherFocusReason);
        // The save has shown its message.
        return SaveOutcome::Cancelled;
    }
    // The key returned by the store replaces the one held so far, so the dialog now stands for the
    // stored record.
    setRecordKey(result.key);
    return SaveOutcome::Saved;
}

QString FrmProduct_Sub::NameText() const
{
    return txtData[Name]->Text();
}

// A caller outside standCallers(), such as FrmRepair_Sub, gets an empty text even when a standard
// was entered.
QString FrmProduct_Sub::StandText() const
{
    return standCallers().contains(Caller()) ? txtData[Stand]->Text() : QString();
}

QWidget* FrmProduct_Sub::FirstField() const
{
    return txtData[EmpName];
}

// Without a caller, or with another one, the name box stays as it is. The comparison ignores upper
// and lower case.
void FrmProduct_Sub::TakeName(const QString& sName)
{
    // Only the stock entry dialog hands its typed goods name on; the other entry dialogs' text is not
    // taken.
    if (Caller() && Caller()->objectName().compare(QStringLiteral("FrmProdMove_Sub"), Qt::CaseInsensitive) == 0)
        txtData[Name]->setText(sName);
}
