/*
 * Edits one client: it builds the form, loads a record into the boxes, checks the name and writes
 * the boxes back as a new or an existing row. The boxes sit in one vector indexed by Field, and
 * the record key held by the base dialog links loading to saving. The zip code and the address are
 * coupled, since a change of the first clears the second, and this fixes the order in which they
 * are filled. Other windows hand in an employee or a client name.
 */
#include "masters/windows/FrmClient_Sub.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include "controls/DUText.h"
#include "masters/repo/ClientRepo.h"
#include "masters/rules/ClientRules.h"
#include "masters/rules/MasterCallers.h"
#include "masters/windows/MasterFormParts.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/ZipCodeLookup.h"
#include "ui/chameleonButton.h"

namespace {

// The values index txtData and kMaxLengths alike, so a new field needs its limit at the same
// position: Zip is 9 and the tenth limit is 10, EmpName is 13 and the last limit is 0. FieldCount
// has to stay last because it sizes the table and ends the loops.
enum Field { Name, Serial, Ceo, Uptae, Jongmok, Tel1, Tel2, Tel3, Fax, Zip, Address, Detail, Alias, EmpName, FieldCount };

/// Byte limits of the boxes, by field (0: none).
constexpr int kMaxLengths[FieldCount] = {40, 20, 40, 100, 100, 20, 20, 20, 20, 10, 100, 100, 40, 0};

/// The window's inner size and its three bars (twips).
constexpr int kInnerWidth = 8520;
constexpr int kInnerHeight = 8160;
constexpr int kBarLeft = 120;
constexpr int kBarWidth = 8310;

EditDialogDef clientEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmClient_Sub");
    def.designCaption = QStringLiteral("거래처 관리");
    def.newCaption = QStringLiteral("거래처 관리 - 『신규등록』");
    def.editCaption = QStringLiteral("거래처 관리 - 『수정』");
    def.listWindow = QStringLiteral("FrmClient_Admin");
    def.syncUpdateCallers = CallerNames(MasterCallers::clientEditSyncUpdate());
    def.inputDataCallers = CallerNames(MasterCallers::clientEditInputData());
    def.width = MasterFormParts::outerWidth(kInnerWidth);
    def.height = MasterFormParts::outerHeight(kInnerHeight);
    return def;
}

}  // namespace

FrmClient_Sub::FrmClient_Sub(QWidget* parent) : EditDialog(clientEdit(), parent)
{
    // connectFields uses the boxes and the zip button, so buildFields has to come first.
    buildFields();
    connectFields();
    Form_Load();
    // The window opens in its first field (not on 저장, the first button of the dialog).
    FirstField()->setFocus(Qt::OtherFocusReason);
}

void FrmClient_Sub::buildFields()
{
    // Boxes are appended in the order of Field, which is what makes txtData[Name] and the other
    // lookups hit the right box.
    for (int i = 0; i < FieldCount; ++i)
        txtData.push_back(MasterFormParts::textBox(this, i));
    txtBigo = MasterFormParts::noteBox(this);
    m_btnCharge = MasterFormParts::zipButton(this);

    SSPanel* top = WindowParts::Bar(this, QStringLiteral("pnlTop_2"));
    // The three bars stack without gaps: 120 + 600 = 720, 720 + 6660 = 7380, and 7380 + 630 =
    // 8010, which leaves 150 of the inner height of 8160 below the last one.
    WindowParts::Place(top, kBarLeft, 120, kBarWidth, 600);
    SSPanel* fields = WindowParts::Bar(this, QStringLiteral("pnlTop_0"));
    WindowParts::Place(fields, kBarLeft, 720, kBarWidth, 6660);
    SSPanel* bottom = WindowParts::Bar(this, QStringLiteral("pnlTop_1"));
    WindowParts::Place(bottom, kBarLeft, 7380, kBarWidth, 630);

    MasterFormParts::Fields form;
    // Two columns of captions and boxes. In both, the box starts 1560 twips right of its caption:
    // 1680 - 120 and 5940 - 4380.
    constexpr int kLeft = 120;
    constexpr int kRight = 4380;
    constexpr int kLeftBox = 1680;
    constexpr int kRightBox = 5940;
    form.field(top, kLeft, 120, QStringLiteral(" 담당직원"), txtData[EmpName], kLeftBox, 2205);
    form.field(fields, kLeft, 120, QStringLiteral("*상 호 명"), txtData[Name], kLeftBox, 2205);
    form.field(fields, kRight, 120, QStringLiteral(" 약    칭"), txtData[Alias], kRightBox, 2205);
    form.field(fields, kLeft, 540, QStringLiteral(" 사업장번호"), txtData[Serial], kLeftBox, 2205);
    form.field(fields, kRight, 540, QStringLiteral(" 대표자명"), txtData[Ceo], kRightBox, 1155);
    form.field(fields, kLeft, 960, QStringLiteral(" 업    태"), txtData[Uptae], kLeftBox, 2205);
    form.field(fields, kRight, 960, QStringLiteral(" 종    목"), txtData[Jongmok], kRightBox, 2205);
    form.field(fields, kLeft, 1380, QStringLiteral(" 전화번호1"), txtData[Tel1], kLeftBox, 1665);
    form.field(fields, kRight, 1380, QStringLiteral(" 전화번호2"), txtData[Tel2], kRightBox, 1665);
    form.field(fields, kLeft, 1800, QStringLiteral(" 전화번호3"), txtData[Tel3], kLeftBox, 1665);
    form.field(fields, kRight, 1800, QStringLiteral(" 팩    스"), txtData[Fax], kRightBox, 1665);
    form.field(fields, kLeft, 2220, QStringLiteral(" 우편번호"), txtData[Zip], kLeftBox, 825);
    // The button was created on the dialog and moves to the bar, so that its position counts from
    // the bar's corner like that of the zip box. The box ends at 1680 + 825 = 2505 and the button
    // starts at 2520.
    m_btnCharge->setParent(fields);
    WindowParts::Place(m_btnCharge, 2520, 2220, 300, 330);
    form.field(fields, kLeft, 2640, QStringLiteral(" 주    소"), txtData[Address], kLeftBox, 6465);
    form.field(fields, kLeft, 3060, QStringLiteral(" 상세주소"), txtData[Detail], kLeftBox, 6465);
    // The note box is 3045 high and ends at 3480 + 3045 = 6525, inside the bar's height of 6660.
    form.field(fields, kLeft, 3480, QStringLiteral(" 비    고"), txtBigo, kLeftBox, 6465, 3045);
    placeButtonBar(bottom, kBarWidth);

    // The order follows the rows of the form from left to right and starts in the box that
    // FirstField returns. A new box has to be added here to take its place in the chain.
    WindowParts::SetTabOrder(txtData[EmpName], txtData[Name], txtData[Alias], txtData[Serial], txtData[Ceo], txtData[Uptae],
                             txtData[Jongmok], txtData[Tel1], txtData[Tel2], txtData[Tel3], txtData[Fax], txtData[Zip],
                             txtData[Address], txtData[Detail], txtBigo, m_chkCun, m_btnSave, m_btnClose);
}

void FrmClient_Sub::connectFields()
{
    connect(txtData[Serial], &DUText::LostFocus, this, &FrmClient_Sub::serialLeft);
    // An address belongs to its zip code, so any change of the code clears it, also one made by
    // setText. The detail line is left alone.
    connect(txtData[Zip], &DUText::Change, this, [this] { txtData[Address]->setText(QString()); });
    connect(txtData[Zip], &DUText::KeyPress, this, &FrmClient_Sub::zipKeyPress);
    connect(m_btnCharge, &QPushButton::clicked, this, [this] { SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]); });
}

void FrmClient_Sub::SetMaxLengths()
{
    for (int i = 0; i < FieldCount; ++i)
        txtData[size_t(i)]->setMaxLength(kMaxLengths[i]);
}

void FrmClient_Sub::serialLeft()
{
    MasterFormParts::leaveBizNoBox(txtData[Serial]);
}

// Enter starts the lookup only with a zip code present and no address yet. With the address filled
// or the code empty, the key keeps its value and is handled as in any other box.
void FrmClient_Sub::zipKeyPress(int& keyAscii)
{
    if (keyAscii != 13 || !txtData[Address]->Text().isEmpty() || txtData[Zip]->Text().isEmpty())
        return;
    keyAscii = 0;  // the lookup places the focus itself
    SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]);
}

// A key without a record leaves the boxes and the record key as they were.
void FrmClient_Sub::DispRec(qint64 key)
{
    const std::optional<ClientRow> row = ClientRepo::byKey(key);
    if (!row)
        return;
    // The key is kept because SaveRecord later names the row to update by it.
    setRecordKey(row->client_code);
    txtData[EmpName]->setText(row->client_empname);
    txtData[Name]->setText(row->client_name);
    txtData[Alias]->setText(row->client_alias);
    txtData[Serial]->setText(row->client_serial);
    txtData[Ceo]->setText(row->client_ceo);
    txtData[Uptae]->setText(row->client_uptae);
    txtData[Jongmok]->setText(row->client_jongmok);
    txtData[Tel1]->setText(row->client_tel1);
    txtData[Tel2]->setText(row->client_tel2);
    txtData[Tel3]->setText(row->client_tel3);
    txtData[Fax]->setText(row->client_fax);
    // The zip code first: its change empties the address.
    txtData[Zip]->setText(row->client_postzip);
    txtData[Address]->setText(row->client_addr1);
    txtData[Detail]->setText(row->client_addr2);
    txtBigo->setPlainText(row->client_bigo);
}

// The row carries nothing but the name, so a rule on another field in ClientRules would see that
// field empty unless it is copied here too. A refusal puts the focus into the name box for the
// same reason.
bool FrmClient_Sub::CheckFields()
{
    ClientRow row;
    row.client_name = txtData[Name]->Text();
    if (ClientRules::checkFields(row))
        return true;
    txtData[Name]->setFocus(Qt::OtherFocusReason);
    return false;
}

// Builds a fresh row from the boxes instead of changing the loaded one. A field therefore needs a
// line here as well as in DispRec; without it, the row passed to the repository holds the default
// and not the shown value.
SaveOutcome FrmClient_Sub::SaveRecord()
{
    ClientRow row;
    row.client_empname = txtData[EmpName]->Text();
    row.client_name = txtData[Name]->Text();
    row.client_alias = txtData[Alias]->Text();
    row.client_serial = txtData[Serial]->Text();
    row.client_ceo = txtData[Ceo]->Text();
    row.client_uptae = txtData[Uptae]->Text();
    row.client_jongmok = txtData[Jongmok]->Text();
    row.client_tel1 = txtData[Tel1]->Text();
    row.client_tel2 = txtData[Tel2]->Text();
    row.client_tel3 = txtData[Tel3]->Text();
    row.client_fax = txtData[Fax]->Text();
    row.client_postzip = txtData[Zip]->Text();
    row.client_addr1 = txtData[Address]->Text();
    row.client_addr2 = txtData[Detail]->Text();
    row.client_bigo = txtBigo->toPlainText();
    if (Mode() == UpdateModeNew) {
        // The key returned by the insert becomes the record key, so code that asks for it after
        // the save gets the new client.
        setRecordKey(ClientRepo::insert(row));
        return SaveOutcome::Saved;
    }
    row.client_code = RecordKey();
    // An update that touches no row counts as failed, for instance when no row has the key any
    // more.
    return ClientRepo::update(row) > 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

QString FrmClient_Sub::NameText() const
{
    return txtData[Name]->Text();
}

// Names the employee box, which is first on the form, although the client name is the field that
// CheckFields tests.
QWidget* FrmClient_Sub::FirstField() const
{
    return txtData[EmpName];
}

// Without a caller, or with one outside the list, the name box keeps its content.
void FrmClient_Sub::TakeName(const QString& sName)
{
    // Only the dialogs that create a client their lookup did not find hand over its typed name.
    if (Caller() && MasterCallers::contains(MasterCallers::clientEditInputData(), Caller()->objectName()))
        txtData[Name]->setText(sName);
}

// Takes an employee chosen in another window; a null sender or one outside the accepted list
// changes nothing. SaveRecord writes the name text, so a name typed by hand is stored in the same
// way as a chosen one.
void FrmClient_Sub::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    if (!frmTemp || !MasterCallers::contains(MasterCallers::clientEditAccepts(), frmTemp->objectName()))
        return;
    txtData[EmpName]->setText(sName);
    txtData[EmpName]->setTag(QString::number(nCode));
}
