/*
 * Edits one `office` row in a dialog whose boxes are laid out from a table. The constructor builds
 * the boxes, connects them and only then runs Form_Load; DispRec copies a row into the boxes, and
 * SaveRecord copies the boxes back into a row. The Field enum ties this together, as the length
 * table, the place table, txtData and the texts in DispRec are all indexed by it. The record key
 * passes from DispRec to SaveRecord through the base class, and a save updates a row but does not
 * insert one.
 */
#include "masters/windows/FrmOffice_Sub.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QStyle>

#include "controls/DUText.h"
#include "masters/repo/OfficeRepo.h"
#include "masters/windows/MasterFormParts.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/ZipCodeLookup.h"
#include "ui/chameleonButton.h"

namespace {

// The order is shared by kMaxLengths, kPlaces, txtData and the texts in DispRec, so a new field
// needs an entry at the same position in each of them. Zip must stay ahead of Address, because
// DispRec fills the boxes in this order.
enum Field { Name, Serial, Ceo, Uptae, Jongmok, Tel1, Tel2, Tel3, Fax, Zip, Address, Detail, FieldCount };

/// Byte limits of the text fields, in field order.
constexpr int kMaxLengths[FieldCount] = {100, 20, 40, 100, 100, 20, 20, 20, 20, 10, 100, 100};

constexpr int kWidth = 8550;
constexpr int kHeight = 7530;

/// Where a field stands in the upper panel (twips): its label's caption, its row, its column (0 left,
/// 1 right) and the box's width.
struct FieldPlace {
    const char16_t* label;
    int top;
    int column;
    int width;
};
// The rows stand 420 twips apart, and two fields with the same top share a row in columns 0 and 1.
// Zip, for example, has its label at 120 and its box at 1680, 825 wide.
constexpr FieldPlace kPlaces[FieldCount] = {
    {u" 상 호 명", 120, 0, 2205},  {u" 사업장번호", 540, 0, 2205}, {u" 대표자명", 540, 1, 1155},   {u" 업    태", 960, 0, 2205},
    {u" 종    목", 960, 1, 2205},  {u" 전화번호1", 1380, 0, 1365}, {u" 전화번호2", 1380, 1, 1365}, {u" 전화번호3", 1800, 0, 1365},
    {u" 팩    스", 1800, 1, 1365}, {u" 우편번호", 2220, 0, 825},   {u" 주    소", 2640, 0, 6465},  {u" 상세주소", 3060, 0, 6465},
};
constexpr int kLabelLeft[2] = {120, 4380};
constexpr int kBoxLeft[2] = {1680, 5940};
constexpr int kLabelWidth = 1515;
constexpr int kLabelHeight = 330;
constexpr int kBoxHeight = 345;
// One row step below 상세주소: 3060 + 420.
constexpr int kNoteTop = 3480;
constexpr int kButtonBar = 555;
constexpr int kBarGap = 45;

EditDialogDef officeEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmOffice_Sub");
    def.designCaption = QStringLiteral("사업장 정보 관리");
    def.newCaption = QStringLiteral("사업장 정보 관리 - 『신규등록』");
    def.editCaption = QStringLiteral("사업장 정보 관리 - 『수정』");
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

}  // namespace

FrmOffice_Sub::FrmOffice_Sub(QWidget* parent) : EditDialog(officeEdit(), parent)
{
    buildFields();
    connectFields();
    Form_Load();
    m_chkCun->hide();
}

void FrmOffice_Sub::buildFields()
{
    const int innerWidth = WindowParts::DialogInnerWidth(kWidth);
    const int innerHeight = WindowParts::DialogInnerHeight(kHeight);
    // The button bar and the gap take 555 + 45 = 600 twips off the inner height; the rest is the
    // upper panel.
    const int upperHeight = innerHeight - kButtonBar - kBarGap;

    SSPanel* upper = WindowParts::Bar(this, QStringLiteral("pnlTop"));
    WindowParts::Place(upper, 0, 0, innerWidth, upperHeight);
    for (int i = 0; i < FieldCount; ++i) {
        const FieldPlace& place = kPlaces[i];
        WindowParts::Place(WindowParts::Label(upper, QStringLiteral("pnlLabel_%1").arg(i), QString::fromUtf16(place.label)),
                           kLabelLeft[place.column], place.top, kLabelWidth, kLabelHeight);
        auto* box = new DUText(upper);
        box->setObjectName(QStringLiteral("txtData_%1").arg(i));
        box->setIndex(i);
        WindowParts::Place(box, kBoxLeft[place.column], place.top - 8, place.width, kBoxHeight);
        txtData.push_back(box);
    }
    m_btnCharge = MasterFormParts::zipButton(upper);
    // The button starts 15 twips right of the zip box: 1680 + 825 + 15 = 2520.
    WindowParts::Place(m_btnCharge, kBoxLeft[0] + kPlaces[Zip].width + 15, kPlaces[Zip].top - 8, 300, 330);

    // The remarks fill the panel below the address.
    const int noteHeight = upperHeight - kNoteTop - 120;
    WindowParts::Place(WindowParts::Label(upper, QStringLiteral("pnlLabel_%1").arg(FieldCount), QStringLiteral(" 비    고")),
                       kLabelLeft[0], kNoteTop, kLabelWidth, noteHeight);
    txtBigo = new QPlainTextEdit(upper);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    // Without this, Tab would type a tab character into the remarks instead of moving on to
    // m_btnSave.
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WindowParts::Place(txtBigo, kBoxLeft[0], kNoteTop, 6465, noteHeight);

    SSPanel* lower = WindowParts::Bar(this, QStringLiteral("pnlBottom"));
    WindowParts::Place(lower, 0, upperHeight + kBarGap, innerWidth, kButtonBar);
    placeButtonBar(lower, innerWidth);

    // Tab order: the fields row by row, left before right, then the buttons.
    WindowParts::SetTabOrder(txtData[Name], txtData[Serial], txtData[Ceo], txtData[Uptae], txtData[Jongmok], txtData[Tel1],
                             txtData[Tel2], txtData[Tel3], txtData[Fax], txtData[Zip], txtData[Address], txtData[Detail], txtBigo,
                             m_btnSave, m_btnClose);
}

void FrmOffice_Sub::connectFields()
{
    connect(txtData[Serial], &DUText::LostFocus, this, &FrmOffice_Sub::serialLeft);
    // Only the address is emptied, not the detail box; a setText from code has the same effect as
    // typing.
    connect(txtData[Zip], &DUText::Change, this, [this] { txtData[Address]->setText(QString()); });
    connect(txtData[Zip], &DUText::KeyPress, this, &FrmOffice_Sub::zipKeyPress);
    // The button starts the lookup without the two checks zipKeyPress makes.
    connect(m_btnCharge, &QPushButton::clicked, this, [this] { SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]); });
}

void FrmOffice_Sub::SetMaxLengths()
{
    for (int i = 0; i < FieldCount; ++i)
        txtData[size_t(i)]->setMaxLength(kMaxLengths[i]);
}

void FrmOffice_Sub::serialLeft()
{
    MasterFormParts::leaveBizNoBox(txtData[Serial]);
}

// Once a lookup has filled the address, a second Enter does nothing; typing another zip code
// empties the address and so lets Enter search again. An empty zip box starts no lookup.
void FrmOffice_Sub::zipKeyPress(int& keyAscii)
{
    if (keyAscii != 13)
        return;
    keyAscii = 0;  // Enter stays in the zip box
    if (txtData[Address]->Text().isEmpty() && !txtData[Zip]->Text().isEmpty())
        SearchZipCode(txtData[Zip], txtData[Address], txtData[Detail]);
}

void FrmOffice_Sub::DispRec(qint64 key)
{
    const std::optional<OfficeRow> row = OfficeRepo::byKey(key);
    // Leaving here keeps the boxes and the record key as they were.
    if (!row)
        return;
    setRecordKey(row->office_code);
    // In field order: the zip code before the address, whose box its change empties.
    const QString* texts[FieldCount] = {&row->office_name,    &row->office_serial,  &row->office_ceo,   &row->office_uptae,
                                        &row->office_jongmok, &row->office_tel1,    &row->office_tel2,  &row->office_tel3,
                                        &row->office_fax,     &row->office_postzip, &row->office_addr1, &row->office_addr2};
    // The pointers in texts lead into row, so row must stay alive until the loop is done.
    for (int i = 0; i < FieldCount; ++i)
        txtData[size_t(i)]->setText(*texts[i]);
    txtBigo->setPlainText(row->office_bigo);
}

SaveOutcome FrmOffice_Sub::SaveRecord()
{
    OfficeRow row;
    row.office_code = RecordKey();
    row.office_name = txtData[Name]->Text();
    row.office_serial = txtData[Serial]->Text();
    row.office_ceo = txtData[Ceo]->Text();
    row.office_uptae = txtData[Uptae]->Text();
    row.office_jongmok = txtData[Jongmok]->Text();
    row.office_tel1 = txtData[Tel1]->Text();
    row.office_tel2 = txtData[Tel2]->Text();
    row.office_tel3 = txtData[Tel3]->Text();
    row.office_fax = txtData[Fax]->Text();
    row.office_postzip = txtData[Zip]->Text();
    row.office_addr1 = txtData[Address]->Text();
    row.office_addr2 = txtData[Detail]->Text();
    row.office_bigo = txtBigo->toPlainText();
    // A result of 0 or less counts as a failure; there is no fallback that would insert the row.
    return OfficeRepo::update(row) > 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

QString FrmOffice_Sub::NameText() const
{
    return txtData[Name]->Text();
}

QWidget* FrmOffice_Sub::FirstField() const
{
    return txtData[Name];
}
