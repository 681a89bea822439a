/*
 * Edits one site in a dialog: DispRec fills the boxes from a SiteRow, CheckFields passes the entry
 * to SiteRules, and SaveRecord gathers a SiteRow, lets SiteRules store it and takes back the key
 * and the code. Both rule calls answer with a Step, whose named field boxOf turns into the box
 * that gets the focus. The tick of chkAuto decides whether the code is typed or drawn at the save.
 * As autoChanged empties the code box at each change of the tick, the tick has to be set before a
 * code is filled in.
 */
#include "masters/windows/FrmSite_Sub.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "masters/repo/SiteRepo.h"
#include "masters/rules/MasterCallers.h"
#include "masters/rules/SiteRules.h"
#include "masters/windows/MasterFormParts.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/ZipCodeLookup.h"
#include "ui/chameleonButton.h"

namespace {

// The order fixes the index of each box in txtData and its entry in kMaxLengths, not its place on
// screen: buildFields places the boxes and sets their tab order by name.
enum Field { EmpName, Name, HeadOffice, Tel1, Fax, Zip, Address, Detail, Captain, Serial, Tel2, Tel3, Tel4, Tel5, FieldCount };

/// Byte limits of the boxes, by field (0: none).
constexpr int kMaxLengths[FieldCount] = {30, 100, 100, 20, 20, 10, 100, 100, 30, 0, 20, 20, 20, 20};

/// The window's inner size, and where the panel of the fields stands in it (twips). The field
/// positions below are those of the window; the panel's origin is taken off them.
constexpr int kInnerWidth = 7890;
constexpr int kInnerHeight = 7140;
// Example: the zip box is given as 1845, 3060 in window twips and lands at 1845 - 150 = 1695, 3060
// - 75 = 2985 inside the panel.
constexpr int kPanelLeft = 150;
constexpr int kPanelTop = 75;

const QString kConfig = QStringLiteral("Config");

// The size goes in as inner measurements and is turned into outer ones. The InputData callers are
// the same list that TakeName tests.
EditDialogDef siteEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmSite_Sub");
    def.designCaption = QStringLiteral("현장 관리");
    def.newCaption = QStringLiteral("등록 - 『신규등록』");
    def.editCaption = QStringLiteral("등록 - 『수정』");
    def.listWindow = QStringLiteral("FrmSite_Admin");
    def.syncUpdateCallers = CallerNames(MasterCallers::siteEditSyncUpdate());
    def.inputDataCallers = CallerNames(MasterCallers::siteEditInputData());
    def.width = MasterFormParts::outerWidth(kInnerWidth);
    def.height = MasterFormParts::outerHeight(kInnerHeight);
    return def;
}

/// A one-pixel line of the separator above the buttons.
void separatorLine(QWidget* window, const QString& name, int top, const QColor& colour)
{
    auto* line = new QFrame(window);
    line->setObjectName(name);
    // Needed for the palette's Window colour to be painted; a plain child widget otherwise shows
    // its parent's background.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    WindowParts::Place(line, 180, top, 7605 - 180, 15);
}

}  // namespace

FrmSite_Sub::FrmSite_Sub(QWidget* parent) : EditDialog(siteEdit(), parent)
{
    // Connecting comes before the tick is restored below, because autoChanged has to run then to
    // disable the code box. With no stored setting the default "1" ticks it, so automatic codes
    // are the starting choice; a stored "0" matches the unticked box and triggers nothing.
    buildFields();
    connectFields();
    Form_Load();
    // The box starts unticked: a stored "1" is a change and disables the code box.
    chkAuto->setChecked(GetSetting(g_sAppTitle, kConfig, serialSettingKey(), QStringLiteral("1")) == QLatin1String("1"));
    // The window opens in its first field (not on 저장, the first button of the dialog).
    FirstField()->setFocus(Qt::OtherFocusReason);
}

// For the object name FrmSite_Sub the key is FRMSITE_SUB_CHKSERIAL. Renaming the window would lose
// the stored choice and fall back to the default.
QString FrmSite_Sub::serialSettingKey() const
{
    return objectName().toUpper() + QStringLiteral("_CHKSERIAL");
}

void FrmSite_Sub::buildFields()
{
    for (int i = 0; i < FieldCount; ++i)
        txtData.push_back(MasterFormParts::textBox(this, i));
    txtBigo = MasterFormParts::noteBox(this);
    m_btnCharge = MasterFormParts::zipButton(this);
    mbOpen = new DUDateAdv(this);
    mbOpen->setObjectName(QStringLiteral("mbOpen"));
    mbClose = new DUDateAdv(this);
    mbClose->setObjectName(QStringLiteral("mbClose"));

    SSPanel* panel = WindowParts::Bar(this, QStringLiteral("pnlTop"));
    WindowParts::Place(panel, kPanelLeft, kPanelTop, 7635 - kPanelLeft, 6465 - kPanelTop);

    chkHidden = new QCheckBox(QStringLiteral("숨김(관리안함)"), panel);
    chkHidden->setObjectName(QStringLiteral("chkHidden"));
    QFont bold = chkHidden->font();
    bold.setBold(true);
    chkHidden->setFont(bold);
    QPalette red = chkHidden->palette();
    red.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
    chkHidden->setPalette(red);
    chkAuto = new QCheckBox(QStringLiteral("자동"), panel);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));

    MasterFormParts::Fields form;
    // Positions within the window; the panel's origin is taken off.
    const auto at = [&](int labelLeft, int top, const QString& caption, QWidget* widget, int left, int width, int height = 330) {
        form.field(panel, labelLeft - kPanelLeft, top - kPanelTop, caption, widget, left - kPanelLeft, width, height, height);
    };
    // Places a widget that gets no label here, first moving it into the panel, since the position
    // is relative to that.
    const auto place = [&](QWidget* widget, int left, int top, int width, int height) {
        widget->setParent(panel);
        WindowParts::Place(widget, left - kPanelLeft, top - kPanelTop, width, height);
    };
    constexpr int kLeft = 270;
    constexpr int kBox = 1845;
    constexpr int kRight = 4230;
    constexpr int kRightBox = 5790;
    at(kLeft, 135, QStringLiteral(" 담당직원"), txtData[EmpName], kBox, 1155);
    place(chkHidden, 5715, 135, 1830, 330);
    at(kLeft, 540, QStringLiteral("*현장코드"), txtData[Serial], kBox, 1695);
    place(chkAuto, 3585, 630, 900, 255);
    at(kLeft, 960, QStringLiteral("*현 장 명"), txtData[Name], kBox, 3255);
    at(kLeft, 1380, QStringLiteral(" 본    부"), txtData[HeadOffice], kBox, 1155);
    at(kLeft, 1800, QStringLiteral(" 전화번호1"), txtData[Tel1], kBox, 1755);
    at(kRight, 1800, QStringLiteral(" 전화번호2"), txtData[Tel2], kRightBox, 1755);
    at(kLeft, 2220, QStringLiteral(" 전화번호3"), txtData[Tel3], kBox, 1755);
    at(kRight, 2220, QStringLiteral(" 전화번호4"), txtData[Tel4], kRightBox, 1755);
    at(kLeft, 2640, QStringLiteral(" 전화번호5"), txtData[Tel5], kBox, 1755);
    at(kRight, 2640, QStringLiteral(" 팩    스"), txtData[Fax], kRightBox, 1755);
    at(kLeft, 3060, QStringLiteral(" 우편번호"), txtData[Zip], kBox, 825);
    place(m_btnCharge, 2700, 3060, 300, 330);
    at(kLeft, 3480, QStringLiteral(" 주    소"), txtData[Address], kBox, 5685);
    at(kLeft, 3900, QStringLiteral(" 상세주소"), txtData[Detail], kBox, 5685);
    at(kLeft, 4320, QStringLiteral(" 소    장"), txtData[Captain], kBox, 1155);
    // The date boxes are 405 high and start at 4710, 30 twips above their labels, so labels and
    // boxes are placed separately.
    form.label(panel, kLeft - kPanelLeft, 4740 - kPanelTop, QStringLiteral(" 개 설 일"));
    form.label(panel, 4095 - kPanelLeft, 4740 - kPanelTop, QStringLiteral(" 종 료 일"));
    place(mbOpen, 1845, 4710, 1845, 405);
    place(mbClose, 5655, 4710, 1845, 405);
    at(kLeft, 5160, QStringLiteral(" 비    고"), txtBigo, kBox, 5685, 1290);

    // The grey line ends where the white one starts, 6525 + 15 = 6540, which gives an engraved
    // look.
    separatorLine(this, QStringLiteral("Line1"), 6525, QColor(0x80, 0x80, 0x80));
    separatorLine(this, QStringLiteral("Line2"), 6540, QColor(0xFF, 0xFF, 0xFF));
    WindowParts::Place(m_chkCun, 315, 6705, 2100, 255);
    WindowParts::Place(m_lblInfo, 3015, 6705, 2000, 255);
    WindowParts::Place(m_btnSave, 5145, 6615, WindowParts::kButtonWidth, WindowParts::kButtonHeight);
    WindowParts::Place(m_btnClose, 6315, 6615, WindowParts::kButtonWidth, WindowParts::kButtonHeight);

    // Set explicitly, since the boxes were created in Field order, which is not the order on
    // screen.
    WindowParts::SetTabOrder(txtData[EmpName], chkHidden, txtData[Serial], chkAuto, txtData[Name], txtData[HeadOffice],
                             txtData[Tel1], txtData[Tel2], txtData[Tel3], txtData[Tel4], txtData[Tel5], txtData[Fax],
                             txtData[Zip], txtData[Address], txtData[Detail], txtData[Captain], mbOpen, mbClose, txtBigo,
                             m_chkCun, m_btnSave, m_btnClose);
}

void FrmSite_Sub::connectFields()
{
    // The signal also fires when code changes the tick, as the constructor and DispRec do, but not
    // when setChecked leaves it as it was.
    connect(chkAuto, &QCheckBox::toggled, this, &FrmSite_Sub::autoChanged);
    connect(txtData[Zip], &DUText::Change, this, [this] { txtData[Address]->setText(QString()); });
    connect(txtData[Zip], &DUText::KeyPress, this, &FrmSite_Sub::zipKeyPress);
    connect(m_btnCharge, &QPushButton::clicked, this, [this] { SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]); });
}

// Ticked, the code box is empty, disabled and out of the tab order, and the code is drawn at the
// save. Unticked, it is open for typing but starts empty, so a code typed or loaded before the
// change is lost.
void FrmSite_Sub::autoChanged(bool ticked)
{
    DUText* code = txtData[Serial];
    code->setText(QString());
    code->setEnabled(!ticked);
    code->setTabStop(!ticked);
    SaveSetting(g_sAppTitle, kConfig, serialSettingKey(), ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

void FrmSite_Sub::zipKeyPress(int& keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;  // Enter stays in the zip box
    // Enter does not replace an address that is already there; a changed zip code empties it and
    // lets Enter search again.
    if (txtData[Address]->Text().isEmpty() && !txtData[Zip]->Text().isEmpty())
        SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]);
}

void FrmSite_Sub::SetMaxLengths()
{
    for (int i = 0; i < FieldCount; ++i)
        txtData[size_t(i)]->setMaxLength(kMaxLengths[i]);
    chkHidden->setChecked(false);
}

// Empties the text boxes and the remarks; the dates, both ticks and the record key are not touched
// here.
void FrmSite_Sub::ClearFields()
{
    for (DUText* box : txtData)
        box->setText(QString());
    txtBigo->clear();
}

void FrmSite_Sub::DispRec(qint64 key)
{
    // An existing site keeps its code unless the user ticks 자동 again.
    chkAuto->setChecked(false);
    const std::optional<SiteRow> row = SiteRepo::byKey(key);
    if (!row)
        return;
    setRecordKey(row->site_code);
    txtData[EmpName]->setText(row->site_empname);
    txtData[Serial]->setText(row->site_serial);
    txtData[Name]->setText(row->site_name);
    txtData[HeadOffice]->setText(row->site_headoffice);
    txtData[Tel1]->setText(row->site_tel1);
    txtData[Tel2]->setText(row->site_tel2);
    txtData[Tel3]->setText(row->site_tel3);
    txtData[Tel4]->setText(row->site_tel4);
    txtData[Tel5]->setText(row->site_tel5);
    txtData[Fax]->setText(row->site_fax);
    // The zip code first: its change empties the address.
    txtData[Zip]->setText(row->site_postzip);
    txtData[Address]->setText(row->site_addr1);
    txtData[Detail]->setText(row->site_addr2);
    txtData[Captain]->setText(row->site_captain);
    mbOpen->setText(row->site_opendate);
    mbClose->setText(row->site_closedate);
    txtBigo->setPlainText(row->site_bigo);
    chkHidden->setChecked(row->hidden == 1);
}

void FrmSite_Sub::focusField(int field)
{
    txtData[size_t(field)]->setFocus(Qt::OtherFocusReason);
}

namespace {

/// The box of a field a refusal names; -1 for none.
int boxOf(SiteRules::SiteField field)
{
    // A field added to SiteField ends at -1 until it gets a case here. 0 could not stand for none,
    // since it is the index of EmpName; callers therefore test for >= 0.
    switch (field) {
    case SiteRules::SiteField::Serial: return Serial;
    case SiteRules::SiteField::Name: return Name;
    case SiteRules::SiteField::None: break;
    }
    return -1;
}

}  // namespace

// Hands the rule the mode, the key and the 자동 tick along with the code and the name, the only two
// texts it gets. Any outcome but Passed returns false, with the focus moved if the step names a
// box.
bool FrmSite_Sub::CheckFields()
{
    SiteRules::SiteEntry entry;
    entry.mode = Mode();
    entry.autoSerial = chkAuto->isChecked();
    entry.key = RecordKey();
    entry.serial = txtData[Serial]->Text();
    entry.name = txtData[Name]->Text();
    const SiteRules::Step step = SiteRules::checkFields(entry);
    if (step.outcome == SiteRules::Step::Passed)
        return true;
    if (const int box = boxOf(step.focus); box >= 0)
        focusField(box);
    return false;
}

SaveOutcome FrmSite_Sub::SaveRecord()
{
    SiteRow row;
    // The mode decides, not the key: a key left by an earlier save must not be taken over for a
    // new site.
    row.site_code = Mode() == UpdateModeNew ? 0 : RecordKey();
    row.site_empname = txtData[EmpName]->Text();
    row.site_name = txtData[Name]->Text();
    row.site_serial = txtData[Serial]->Text();
    row.site_headoffice = txtData[HeadOffice]->Text();
    row.site_captain = txtData[Captain]->Text();
    row.site_tel1 = txtData[Tel1]->Text();
    row.site_tel2 = txtData[Tel2]->Text();
    row.site_tel3 = txtData[Tel3]->Text();
    row.site_tel4 = txtData[Tel4]->Text();
    row.site_tel5 = txtData[Tel5]->Text();
    row.site_fax = txtData[Fax]->Text();
    row.site_postzip = txtData[Zip]->Text();
    row.site_addr1 = txtData[Address]->Text();
    row.site_addr2 = txtData[Detail]->Text();
    row.site_opendate = mbOpen->Text();
    row.site_closedate = mbClose->Text();
    row.site_bigo = txtBigo->toPlainText();
    row.hidden = chkHidden->isChecked() ? 1 : 0;

    const bool autoSerial = chkAuto->isChecked();
    // The call works on row itself: afterwards row holds the site's key and, with 자동 ticked, the
    // drawn code, which is why both are read back below.
    const SiteRules::Step step = SiteRules::saveRecord(row, Mode(), autoSerial);
    if (autoSerial)
        txtData[Serial]->setText(row.site_serial);  // the code drawn for the site shows in its box
    switch (step.outcome) {
    // Keeping the key lets a later save in edit mode update this same site.
    case SiteRules::Step::Passed: setRecordKey(row.site_code); return SaveOutcome::Saved;
    case SiteRules::Step::Refused:
        // A refusal counts as Cancelled rather than Failed, with the focus on the box to correct
        // if the step names one.
        if (const int box = boxOf(step.focus); box >= 0)
            focusField(box);
        return SaveOutcome::Cancelled;
    case SiteRules::Step::Failed: break;
    }
    return SaveOutcome::Failed;
}

QString FrmSite_Sub::NameText() const
{
    return txtData[Name]->Text();
}

QWidget* FrmSite_Sub::FirstField() const
{
    return txtData[EmpName];
}

// Without a caller, or with one outside the list, the name box keeps its text; the caller is
// tested for null before its object name is read.
void FrmSite_Sub::TakeName(const QString& sName)
{
    // Only the voucher dialog, creating a site its lookup did not find, hands over the typed name.
    if (Caller() && MasterCallers::contains(MasterCallers::siteEditInputData(), Caller()->objectName()))
        txtData[Name]->setText(sName);
}
