/*
 * Edits one repair, whose goods item and firm are picked by lookup: the box shows the name and its
 * Tag holds the code that is checked and saved. Enter in either box starts the lookup, and the
 * answer comes back through InputData, which picks the box by the window that answered. DispRec
 * fills the fields from a stored repair. CheckFields tests the two codes and the dates, and
 * SaveRecord builds a row from the fields and inserts or updates it within a transaction.
 */
#include "bills/windows/FrmRepair_Sub.h"

#include <QCheckBox>
#include <QDate>
#include <QPlainTextEdit>

#include "bills/repo/RepairRepo.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/DUTextFormat.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "goods/windows/GoodsLookup.h"
#include "masters/windows/MasterLookup.h"
#include "shell/FormBars.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

// Indexes into txtData; FieldCount stays last because buildFields uses it as the number of boxes
// to make.
enum Field { Item, Firm, Person, Price, FieldCount };
// Indexes into mbDate, matching the order in which buildFields appends the two boxes.
enum Date { StartDate, EndDate };

constexpr int kWidth = 7425;
constexpr int kHeight = 5445;

EditDialogDef repairEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmRepair_Sub");
    def.designCaption = QStringLiteral("수리 관리");
    def.newCaption = QStringLiteral("수리 관리 - 『신규등록』");
    def.editCaption = QStringLiteral("수리 관리 - 『수정』");
    def.listWindow = QStringLiteral("FrmRepair_Admin");
    def.syncUpdateCallers = CallerNames{QStringLiteral("FrmRepair_Admin")};
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

/// A date box holds a whole date or nothing.
bool isDateOrEmpty(const QString& text)
{
    // The parse needs the exact pattern and a day the calendar has: 30 February is refused, and so
    // is a month 13.
    return text.isEmpty() || QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

}  // namespace

FrmRepair_Sub::FrmRepair_Sub(QWidget* parent) : EditDialog(repairEdit(), parent)
{
    buildFields();
    connectFields();
    // Comes last, when the fields exist and are connected, and when a virtual call made from it
    // reaches this class's overrides.
    Form_Load();
}

void FrmRepair_Sub::buildFields()
{
    makeTextBoxes(FieldCount);
    txtData[Item]->setIMEMode(10);
    txtData[Firm]->setIMEMode(10);
    txtData[Person]->setIMEMode(10);
    // An amount like every other: "12,000" is twelve thousand.
    txtData[Price]->setAcceptType(1);
    txtData[Price]->setShowSeparate(true);
    for (int i = 0; i < 2; ++i) {
        auto* date = new DUDateAdv(this);
        date->setObjectName(QStringLiteral("mbDate_%1").arg(i));
        date->setIndex(i);
        mbDate.push_back(date);
    }
    m_chkEnd = new QCheckBox(QStringLiteral("수리완료"), this);
    m_chkEnd->setObjectName(QStringLiteral("chkEnd"));
    txtBigo = new QPlainTextEdit(this);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    // Tab moves on to the save button instead of writing a tab character into the remarks.
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    FormBars bars(this, WindowParts::DialogInnerWidth(kWidth));
    bars.beginBar(QStringLiteral("pnlTop_0"));
    bars.line(QStringLiteral("*물품선택"), txtData[Item]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlTop_1"));
    bars.line(QStringLiteral("*업 체 명"), txtData[Firm]);
    bars.line(QStringLiteral(" 담당직원"), txtData[Person], 2205);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlTop_2"));
    bars.line(QStringLiteral("*수리일자"), mbDate[StartDate], 1815);
    bars.line(QStringLiteral("*수리금액"), txtData[Price], 2205);
    bars.line(QStringLiteral("*완료일자"), mbDate[EndDate], 1815, m_chkEnd, 1245);
    bars.endBar();
    const int buttonBar = 555;
    // The remarks take the height left over, so this can be computed only after the three bars
    // above are closed and bars.top() stands below them. Were the inner height 5000, the top 2500
    // and gap and margin 60 each, 5000 - 2500 - 60 - 555 - 60 would leave 1825.
    const int noteBar = WindowParts::DialogInnerHeight(kHeight) - bars.top() - FormBars::kBarGap - buttonBar - FormBars::kMargin;
    bars.beginBar(QStringLiteral("pnlTop_3"));
    bars.area(QStringLiteral(" 비    고"), txtBigo, noteBar - 2 * FormBars::kLineTop);
    bars.endBar();
    placeButtonBar(bars.fixedBar(QStringLiteral("pnlTop_4"), buttonBar), bars.barWidth());

    WindowParts::SetTabOrder(txtData[Item], txtData[Firm], txtData[Person], mbDate[StartDate], txtData[Price], mbDate[EndDate],
                             m_chkEnd, txtBigo, m_btnSave, m_chkCun, m_btnClose);
}

void FrmRepair_Sub::connectFields()
{
    MakeLookupBox(*txtData[Item]);
    MakeLookupBox(*txtData[Firm]);
    // Key 13 is Enter. Goods that are not found may be created on the spot, so the answer can come
    // from the goods edit window as well as from the search, and InputData accepts both.
    connect(txtData[Item], &DUText::KeyDown, this, [this](int& keyCode, int&) {
        if (keyCode == 13)
            GoodsLookup::Run(*this, txtData[Item]->Text(), GoodsLookup::WhenNotFound::OfferToCreate);
    });
    connect(txtData[Firm], &DUText::KeyDown, this, [this](int& keyCode, int&) {
        if (keyCode == 13)
            MasterLookup::LookupClient(*this, txtData[Firm]->Text(), -2, {true, false});
    });
    // Only the user's click: loading a finished repair ticks the box without it.
    connect(m_chkEnd, &QCheckBox::clicked, this, &FrmRepair_Sub::finishedClicked);
}

void FrmRepair_Sub::finishedClicked()
{
    // An end date already entered is kept; only an empty box takes today's date.
    if (mbDate[EndDate]->Text().isEmpty())
        mbDate[EndDate]->ToDay();
}

void FrmRepair_Sub::SetMaxLengths()
{
    txtData[Item]->setMaxLength(100);
    txtData[Firm]->setMaxLength(40);
    txtData[Person]->setMaxLength(40);
}

void FrmRepair_Sub::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    static const CallerNames goods{QStringLiteral("FrmProduct_Search"), QStringLiteral("FrmProduct_Sub")};
    // The answering window decides the box, not the focus or the last lookup. An answer from a
    // window that is neither a goods nor a client window changes nothing.
    if (goods.contains(frmTemp))
        TakeIntoLookupBox(*txtData[Item], nCode, sName);
    else if (MasterLookup::isClientAnswer(frmTemp))
        TakeIntoLookupBox(*txtData[Firm], nCode, sName);
}

void FrmRepair_Sub::DispRec(qint64 key)
{
    const std::optional<RepairListRow> found = RepairRepo::byKey(key);
    // A repair that is not found leaves the fields as they are.
    if (!found)
        return;
    const RepairRow& r = found->repair;
    // Sets code and name together; text alone would not give CheckFields and SaveRecord a code to
    // read.
    TakeIntoLookupBox(*txtData[Item], r.preal_code, found->prod_name);
    TakeIntoLookupBox(*txtData[Firm], r.client_code, found->client_name);
    txtData[Person]->setText(r.repair_empname);
    mbDate[StartDate]->setText(r.repair_start_date);
    mbDate[EndDate]->setText(r.repair_end_date);
    // Fixed notation without decimals: 1234567 stays "1234567", where the default format with its
    // six digits would give "1.23457e+06".
    txtData[Price]->setText(QString::number(r.repair_price, 'f', 0));
    txtBigo->setPlainText(r.repair_bigo);
    // Set, not clicked: a finished repair without an end date keeps it empty.
    m_chkEnd->setChecked(r.repair_check == RepairRepo::kFinished);
}

bool FrmRepair_Sub::CheckFields()
{
    // A name in the box is not enough, the Tag must hold a code of at least 2: "1" is refused, "2"
    // passes. The same rule holds for the firm below.
    if (DUTextFormat::LeadingValue(txtData[Item]->Tag()) < 2) {
        MsgPlain(QStringLiteral("물품선택이 정상적으로 되지 않았습니다."));
        txtData[Item]->setFocus();
        return false;
    }
    if (DUTextFormat::LeadingValue(txtData[Firm]->Tag()) < 2) {
        MsgPlain(QStringLiteral("업체명이 정상적으로 되지 않았습니다."));
        txtData[Firm]->setFocus();
        return false;
    }
    // The first wrong date ends the check and takes the focus, so the start date is reported
    // before the end date.
    for (DUDateAdv* date : mbDate) {
        if (!isDateOrEmpty(date->Text())) {
            MsgPlain(QStringLiteral("날짜의 입력형식이 잘못 되었거나,\r\n존재하지 않는 날짜입니다."));
            date->setFocus();
            return false;
        }
    }
    return true;
}

SaveOutcome FrmRepair_Sub::SaveRecord()
{
    RepairRow row;
    // Tells update which repair to write; for a new repair the real key comes from insert.
    row.repair_code = RecordKey();
    row.client_code = qint64(DUTextFormat::LeadingValue(txtData[Firm]->Tag()));
    row.repair_empname = txtData[Person]->Text();
    row.preal_code = qint64(DUTextFormat::LeadingValue(txtData[Item]->Tag()));
    row.repair_start_date = mbDate[StartDate]->Text();
    row.repair_end_date = mbDate[EndDate]->Text();
    row.repair_price = DUTextFormat::LeadingValue(txtData[Price]->Text());
    // An unfinished repair is stored with an empty text, and DispRec ticks the box only for the
    // finished mark.
    row.repair_check = m_chkEnd->isChecked() ? RepairRepo::kFinished : QString();
    row.repair_bigo = txtBigo->toPlainText();

    // Opened after the fields are read, so it spans only the database work. Both failing returns
    // below leave without a commit.
    DBTransaction transaction;
    if (Mode() == UpdateModeNew) {
        const qint64 key = RepairRepo::insert(row);
        // Keys start at 1; anything lower means that no repair was stored.
        if (key < 1)
            return SaveOutcome::Failed;
        transaction.commit();
        // Follows the commit, so the dialog does not take the key of a repair whose commit has not
        // gone through.
        setRecordKey(key);
        return SaveOutcome::Saved;
    }
    // Zero counts as a failure too, not just a negative result.
    if (RepairRepo::update(row) <= 0)
        return SaveOutcome::Failed;
    transaction.commit();
    return SaveOutcome::Saved;
}

// A repair has no name of its own, so the text of its goods box stands in for one.
QString FrmRepair_Sub::NameText() const
{
    return txtData[Item]->Text();
}

QWidget* FrmRepair_Sub::FirstField() const
{
    return txtData[Item];
}
