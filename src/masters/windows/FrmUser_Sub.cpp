/*
 * Builds the user edit dialog and moves one UserRow between its boxes and UserRepo. The
 * constructor makes the boxes, connects their signals and runs Form_Load; the EditDialog overrides
 * then fill the boxes from a stored row, check them, and write them back as an insert or an update
 * depending on Mode(). The record key set by DispRec, or after a successful save, names the row
 * that a later update writes. The Field values index the text boxes throughout, so layout, length
 * limits, loading and saving all depend on their order.
 */
#include "masters/windows/FrmUser_Sub.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/MduETC.h"
#include "core/PasswordRule.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "masters/repo/UserRepo.h"
#include "masters/windows/MasterFormParts.h"
#include "shell/FormBars.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/ZipCodeLookup.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

// These values index both txtData and kMaxLengths, so a field added or moved here needs the same
// change in that table. FieldCount must stay last, because it sizes both.
enum Field { LoginId, Password, PasswordAgain, Name, Serial, Tel1, Tel2, Tel3, Mobile, Email, Zip, Address, Detail, FieldCount };

/// Byte limits of the text fields, in field order.
constexpr int kMaxLengths[FieldCount] = {16, 16, 16, 30, 20, 20, 20, 20, 20, 100, 10, 100, 100};

constexpr int kWidth = 7935;
constexpr int kHeight = 8250;

EditDialogDef userEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmUser_Sub");
    def.designCaption = QStringLiteral("사용자 관리");
    def.newCaption = QStringLiteral("사용자 등록 - 『신규등록』");
    def.editCaption = QStringLiteral("사용자 등록 - 『수정』");
    def.listWindow = QStringLiteral("FrmUser_Admin");
    def.syncUpdateCallers = CallerNames{QStringLiteral("FrmUser_Admin")};
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

}  // namespace

FrmUser_Sub::FrmUser_Sub(QWidget* parent) : EditDialog(userEdit(), parent)
{
    // connectFields dereferences the boxes, so they have to be made first.
    buildFields();
    connectFields();
    Form_Load();
    // The window opens in its first field (not on 저장, the first button of the dialog).
    FirstField()->setFocus(Qt::OtherFocusReason);
}

QString FrmUser_Sub::duplicateLoginIdText()
{
    return QStringLiteral("이미 다른 사용자가 사용하고 있는 LogIn ID입니다.\r\n다른 LogIn ID를 입력하세요.");
}

void FrmUser_Sub::buildFields()
{
    makeTextBoxes(FieldCount);
    txtData[Password]->setPasswordChar(QStringLiteral("*"));
    txtData[PasswordAgain]->setPasswordChar(QStringLiteral("*"));
    // Position 0 is the birthday and 1 the memorial day; the layout, DispRec and SaveRecord rely
    // on this order.
    for (int i = 0; i < 2; ++i) {
        auto* date = new DUDateAdv(this);
        date->setObjectName(QStringLiteral("mbDate_%1").arg(i));
        date->setIndex(i);
        mbDate.push_back(date);
    }
    txtBigo = new QPlainTextEdit(this);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    txtBigo->setTabChangesFocus(true);
    m_btnCharge = MasterFormParts::zipButton(this);

    FormBars bars(this, WindowParts::DialogInnerWidth(kWidth));
    bars.beginBar(QStringLiteral("pnlBar_0"));
    bars.line(QStringLiteral("*LogIn ID"), txtData[LoginId], 2400);
    bars.line(QStringLiteral("*비밀번호"), txtData[Password], QStringLiteral("*비밀번호확인"), txtData[PasswordAgain]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_1"));
    bars.line(QStringLiteral("*성    명"), txtData[Name], QStringLiteral(" 주민등록번호"), txtData[Serial]);
    bars.line(QStringLiteral(" 전화번호1"), txtData[Tel1], QStringLiteral(" 전화번호2"), txtData[Tel2]);
    bars.line(QStringLiteral(" 전화번호3"), txtData[Tel3], QStringLiteral(" 휴대전화"), txtData[Mobile]);
    bars.line(QStringLiteral(" E - Mail"), txtData[Email]);
    bars.line(QStringLiteral(" 우편번호"), txtData[Zip], 1200, m_btnCharge, 315);
    bars.line(QStringLiteral(" 주    소"), txtData[Address]);
    bars.line(QStringLiteral(" 상세주소"), txtData[Detail]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_2"));
    bars.line(QStringLiteral(" 생    일"), mbDate[0], QStringLiteral(" 기 념 일"), mbDate[1], 1650);
    bars.endBar();
    const int buttonBar = 555;
    // The note gets the height left over by the bars above it, one gap, the button bar and the
    // bottom margin. A line added to a bar above therefore shrinks the note rather than pushing
    // the buttons out of the dialog.
    const int noteBar = WindowParts::DialogInnerHeight(kHeight) - bars.top() - FormBars::kBarGap - buttonBar - FormBars::kMargin;
    bars.beginBar(QStringLiteral("pnlBar_3"));
    bars.area(QStringLiteral(" 비    고"), txtBigo, noteBar - 2 * FormBars::kLineTop);
    bars.endBar();
    placeButtonBar(bars.fixedBar(QStringLiteral("pnlBar_4"), buttonBar), bars.barWidth());

    // Tab order: the fields top to bottom, then the buttons.
    WindowParts::SetTabOrder(txtData[LoginId], txtData[Password], txtData[PasswordAgain], txtData[Name], txtData[Serial],
                             txtData[Tel1], txtData[Tel2], txtData[Tel3], txtData[Mobile], txtData[Email], txtData[Zip],
                             txtData[Address], txtData[Detail], mbDate[0], mbDate[1], txtBigo, m_chkCun, m_btnSave, m_btnClose);
}

void FrmUser_Sub::connectFields()
{
    connect(txtData[LoginId], &DUText::LostFocus, this, &FrmUser_Sub::loginIdLeft);
    connect(txtData[Serial], &DUText::LostFocus, this, &FrmUser_Sub::serialLeft);
    // An address belongs to its zip code, so a changed code drops it; the detail address stays.
    connect(txtData[Zip], &DUText::Change, this, [this] { txtData[Address]->setText(QString()); });
    connect(txtData[Zip], &DUText::KeyPress, this, &FrmUser_Sub::zipKeyPress);
    connect(m_btnCharge, &QPushButton::clicked, this, [this] { SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]); });
}

void FrmUser_Sub::SetMaxLengths()
{
    for (int i = 0; i < FieldCount; ++i)
        txtData[size_t(i)]->setMaxLength(kMaxLengths[i]);
}

// Turns "kim01" into "KIM01". The box is set only when the text differs, so one already in upper
// case is not written again.
void FrmUser_Sub::loginIdLeft()
{
    const QString upper = txtData[LoginId]->Text().toUpper();
    if (upper != txtData[LoginId]->Text())
        txtData[LoginId]->setText(upper);
}

// An empty number is allowed and skips the check. An accepted number of 13 characters is split
// into six and seven with a hyphen between them; the result has 14 characters, so leaving the box
// again adds no second hyphen.
void FrmUser_Sub::serialLeft()
{
    DUText* box = txtData[Serial];
    const QString text = box->Text();
    if (text.isEmpty())
        return;
    // A refused number stays in the box for correction, and the focus goes back to it.
    if (!IDNo_Check(text)) {
        MsgInfo(QStringLiteral("유효한 주민등록 번호가 아닙니다."));
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (text.size() == 13)
        box->setText(text.left(6).trimmed() + QLatin1Char('-') + text.right(7).trimmed());
}

void FrmUser_Sub::zipKeyPress(int& keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;  // Enter stays in the zip box
    // Retyping the zip code has already emptied the address through the Change handler, so Enter
    // then starts a lookup. While an address is still there, Enter does nothing and cannot replace
    // it; the button has no such condition.
    if (txtData[Address]->Text().isEmpty() && !txtData[Zip]->Text().isEmpty())
        SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]);
}

// A key without a row leaves the boxes and the record key as they were. The password boxes are not
// filled here, and SaveRecord takes them being empty as a wish to keep the stored password.
void FrmUser_Sub::DispRec(qint64 key)
{
    const std::optional<UserRow> row = UserRepo::byKey(key);
    if (!row)
        return;
    setRecordKey(row->code);
    txtData[LoginId]->setText(row->loginid);
    txtData[Name]->setText(row->local_name);
    txtData[Serial]->setText(row->local_serial);
    txtData[Tel1]->setText(row->local_tel1);
    txtData[Tel2]->setText(row->local_tel2);
    txtData[Tel3]->setText(row->local_tel3);
    txtData[Mobile]->setText(row->local_hp);
    txtData[Email]->setText(row->local_email);
    // The zip code first: its change empties the address.
    txtData[Zip]->setText(row->local_postzip);
    txtData[Address]->setText(row->local_addr1);
    txtData[Detail]->setText(row->local_addr2);
    mbDate[0]->setText(row->local_birthday);
    mbDate[1]->setText(row->local_memoryday);
    txtBigo->setPlainText(row->local_bigo);
}

bool FrmUser_Sub::CheckFields()
{
    // Two empty boxes count as equal and pass, which an edit that keeps its password needs.
    if (txtData[Password]->Text() != txtData[PasswordAgain]->Text()) {
        MsgPlain(QStringLiteral("비밀번호가 정상적으로 입력되지 않았습니다."));
        txtData[Password]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The login needs an ID, and a user without a name cannot be told apart in any list.
    if (CheckRequired(txtData[LoginId], QStringLiteral("LogIn ID")))
        return false;
    // CheckRequired answers true when the required text is lacking, hence the negation.
    return !CheckRequired(txtData[Name], QStringLiteral("성명"));
}

// Copies the boxes into a fresh row, then adds what the mode needs: a new user gets a manage_id,
// the business place and a password hash, an edited one gets its key and a hash only if a password
// was typed.
SaveOutcome FrmUser_Sub::SaveRecord()
{
    UserRow row;
    row.loginid = txtData[LoginId]->Text().toUpper();
    row.local_name = txtData[Name]->Text();
    row.local_serial = txtData[Serial]->Text();
    row.local_tel1 = txtData[Tel1]->Text();
    row.local_tel2 = txtData[Tel2]->Text();
    row.local_tel3 = txtData[Tel3]->Text();
    row.local_hp = txtData[Mobile]->Text();
    row.local_email = txtData[Email]->Text();
    row.local_postzip = txtData[Zip]->Text();
    row.local_addr1 = txtData[Address]->Text();
    row.local_addr2 = txtData[Detail]->Text();
    row.local_birthday = mbDate[0]->Text();
    row.local_memoryday = mbDate[1]->Text();
    row.local_bigo = txtBigo->toPlainText();
    const QString password = txtData[Password]->Text();

    UserRepo::SaveResult result = UserRepo::SaveResult::NotFound;
    if (Mode() == UpdateModeNew) {
        // An exhausted series has shown its message; the user is stored without a manage_id.
        row.manage_id = DBGetNewCode(QStringLiteral("local_user"), QStringLiteral("manage_id"), 2);
        // A new user joins the business place of the running session; the edit branch sets neither
        // this nor manage_id.
        row.office_code = g_nOfficeCode;
        row.loginpwd = HashPassword(password);
        result = UserRepo::insertUser(row);
    } else {
        row.code = RecordKey();
        // CheckFields has required both boxes to be equal, so after it one empty box means both
        // are. The flag tells updateUser that the row carries no new password.
        const bool keepPassword = password.isEmpty() && txtData[PasswordAgain]->Text().isEmpty();
        if (!keepPassword)
            row.loginpwd = HashPassword(password);
        result = UserRepo::updateUser(row, keepPassword);
    }
    // A login ID already taken is reported here and gets the focus back, and the save counts as
    // cancelled. NotFound leaves the switch and returns Failed without a message from this method.
    switch (result) {
    // An edit set row.code above; for a new user this relies on insertUser having put the new key
    // into the row.
    case UserRepo::SaveResult::Saved: setRecordKey(row.code); return SaveOutcome::Saved;
    case UserRepo::SaveResult::DuplicateLoginId:
        MsgInfo(duplicateLoginIdText());
        txtData[LoginId]->setFocus(Qt::OtherFocusReason);
        return SaveOutcome::Cancelled;
    case UserRepo::SaveResult::NotFound: break;
    }
    return SaveOutcome::Failed;
}

QString FrmUser_Sub::NameText() const
{
    return txtData[Name]->Text();
}

QWidget* FrmUser_Sub::FirstField() const
{
    return txtData[LoginId];
}

void FrmUser_Sub::TakeName(const QString& sName)
{
    // An empty name changes nothing, so it cannot wipe what the box already holds.
    if (!sName.isEmpty())
        txtData[Name]->setText(sName);
}

void FrmUser_Sub::BeforeSave()
{
    // Covers a save that starts while the LogIn ID box still has the focus and has not been
    // converted yet.
    loginIdLeft();
}
