/*
 * Runs the modal window of one bill: its header fields, its two pairs of site and client, and its
 * item grid. SetFormMode comes first, while the window is still hidden; it stores a new bill at
 * once or loads an existing one, and from then on SaveRecord updates the stored row whenever a
 * field is left and again at closing. A chosen site or client comes back through InputData, and an
 * item saved in its own window through SyncUpdate; each stored header is reported to the calling
 * list. The flags m_saving, m_closing and m_removed keep focus changes from starting a save at the
 * wrong moment.
 */
#include "bills/windows/FrmBill_Sub.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "bills/repo/BillItemRepo.h"
#include "bills/repo/BillRepo.h"
#include "bills/rules/BillRules.h"
#include "bills/windows/BillLookups.h"
#include "bills/windows/FrmBill_Sub_Sub.h"
#include "bills/windows/VoucherRemark.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/WholeNumber.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"
#include "shell/GridSource.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/KeyCodes.h"
#include "ui/SSPanel.h"
#include "ui/SpreadCellAccess.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"

namespace {

// The outer size in twips. buildControls derives the inner width and height from it, so the
// right-aligned buttons and the grid follow a change made here.
constexpr int kWidth = 15300;
constexpr int kHeight = 9195;
/// Tries of the insert of a new bill before the window gives up.
constexpr int kNewBillTries = 3;
// The windows this one talks to, by name: saves are reported to kListCallers, and InputData
// ignores an answer from a window that is not in kAnswerers.
const CallerNames kListCallers{QStringLiteral("FrmBill_Admin")};
const CallerNames kAnswerers{QStringLiteral("FrmClient_Sub"), QStringLiteral("FrmClient_Search"), QStringLiteral("FrmSite_Sub"),
                             QStringLiteral("FrmSite_Search")};
// The name of the built-in site and client that stand for no choice. It is hidden when a bill is
// shown and cleared from a box before a lookup.
const QString kNone = QStringLiteral("없음");

// One grid column with its texts for the two header rows. A null second text means that one header
// cell covers both rows.
struct ItemColumn {
    const char* first;
    const char* second;
    double width;
};

// The order is a contract: itemCells fills the columns in it, while designSheet and VoucherData
// use the column numbers counted from 1 (7 to 10 are the counts and grades). A column put in the
// middle means changing all of them.
const ItemColumn kItemColumns[] = {
    {"물품 이동 code", nullptr, 12}, {"물품 code", nullptr, 8.25},   {"품목CODE", nullptr, 10.75}, {"품    명", nullptr, 27.87},
    {"규    격", nullptr, 10.08},    {"단    위", nullptr, 5.75},    {"반출현황", "수    량", 10}, {"반출현황", "등    급", 5.75},
    {"반입현황", "수    량", 10},    {"반입현황", "등    급", 5.75}, {"비    고", nullptr, 31},
};
constexpr int kItemColumnCount = int(std::size(kItemColumns));

QString numberText(double value)
{
    return WholeNumber::plainText(value);
}

// The cells of one item, left to right as in kItemColumns. The first two are the keys of the item
// and its product, kept in hidden columns.
QStringList itemCells(const BillItemRow& r)
{
    return {QString::number(r.pmove_code),
            QString::number(r.prod_code),
            r.prod_prodcode,
            r.prod_name,
            r.prod_stand,
            r.prod_unit,
            numberText(r.pmove_out_count),
            numberText(r.pmove_out_quality),
            numberText(r.pmove_in_count),
            numberText(r.pmove_in_quality),
            r.pmove_bigo};
}

/// The texts of the two header rows (a fill of the rows leaves only the first row's).
void writeHeaders(SpreadGrid& grid)
{
    for (int c = 1; c <= kItemColumnCount; ++c) {
        const ItemColumn& column = kItemColumns[c - 1];
        grid.SetText(c, Spread::kHeader, QString::fromUtf8(column.first));
        // A column without a second text repeats its first one below, in the cell that designSheet
        // merges with the upper one.
        grid.SetText(c, Spread::kHeader + 1, QString::fromUtf8(column.second ? column.second : column.first));
    }
}

/// The name of a site or client for a header box: empty for the built-in "없음" and for a missing row.
QString boxName(const QString& name)
{
    return name == kNone ? QString() : name;
}

/// True when two headers hold the same fields of the window (the key and the stamps aside).
bool sameFields(const BillRow& a, const BillRow& b)
{
    // Closing uses this to tell whether a new bill was touched. A field added to the window must
    // be added here and in headerRow, or a bill where nothing else was filled in counts as
    // untouched and is deleted.
    return a.billm_out_site_code == b.billm_out_site_code && a.billm_out_client_code == b.billm_out_client_code
           && a.billm_in_site_code == b.billm_in_site_code && a.billm_in_client_code == b.billm_in_client_code
           && a.billm_serial == b.billm_serial && a.billm_out_date == b.billm_out_date && a.billm_in_date == b.billm_in_date
           && a.billm_out_date2 == b.billm_out_date2 && a.billm_bigo == b.billm_bigo && a.billm_check == b.billm_check;
}

/// The copy kind the window shows for a kind as stored: no kind stored leaves the list as it was
/// cleared, at its first kind.
QString kindShown(const QString& stored)
{
    // The fallback is the same kind that ClearFields selects, so a bill stored without a kind
    // compares equal to what the list box shows for it.
    const QString shown = BillRules::CopyKindShown(stored);
    return shown.isEmpty() ? BillRules::CopyKinds().first() : shown;
}

/// True when the focus is on the list box or in its open list (a window of its own).
bool focusWithin(const QComboBox& box)
{
    // The walk up the parents also leaves the open list's own window, because parentWidget crosses
    // window borders; a plain test of hasFocus on the box would miss the list.
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == &box)
            return true;
    return false;
}

/// A label panel of a field (twips).
SSPanel* fieldLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top)
{
    SSPanel* label = WindowParts::Label(parent, name, caption);
    WindowParts::Place(label, left, top, 1515, 330);
    return label;
}

}  // namespace

FrmBill_Sub::FrmBill_Sub(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      KeyPreview(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("FrmBill_Sub"));
    setWindowTitle(QStringLiteral("전표 관리"));
    setModal(true);
    WindowParts::SetDialogSize(*this, kWidth, kHeight);
    // The controls must exist before they are connected and before the grid is designed.
    // ClearFields may run with the connections in place because boxChanged deletes no items while
    // the window is hidden.
    buildControls();
    connectControls();
    SetFormStyle(this, true);
    designSheet();
    ClearFields();
    LoadFormIni(*this, false, QString());
}

FrmBill_Sub::~FrmBill_Sub() = default;

// Everything is placed in twips, in bands with gaps of 15: the bars start at 0 and 495, the frame
// of the sending side at 990, the receiving side and the remark at 2100, the items at 4080. For
// example, 990 + 1095 = 2085, and the next band starts at 2100. A band that grows must push down
// those below it.
void FrmBill_Sub::buildControls()
{
    const int inner = WindowParts::DialogInnerWidth(kWidth);
    SSPanel* top = WindowParts::Bar(this, QStringLiteral("pnlTop_0"));
    WindowParts::Place(top, 0, 0, inner, 480);
    lblWarn = new QLabel(QStringLiteral("※ 주의 : 현장이나 거래처가 변경될 경우 등록된 물품 정보가 삭제됩니다."), top);
    lblWarn->setObjectName(QStringLiteral("lblWarn"));
    QFont bold = lblWarn->font();
    bold.setBold(true);
    lblWarn->setFont(bold);
    WindowParts::Place(lblWarn, 120, 90, 9000, 300);
    // The buttons are counted back from the right edge, each taking its width plus 45: 닫기 starts
    // one such step from the edge, 인쇄 two.
    btnPrint = WindowParts::Button(top, QStringLiteral("btnPrint"), QStringLiteral("인쇄 F7  "));
    WindowParts::Place(btnPrint, inner - 2 * (WindowParts::kButtonWidth + 45), 45, WindowParts::kButtonWidth,
                       WindowParts::kButtonHeight);
    btnClose = WindowParts::Button(top, QStringLiteral("btnClose"), QStringLiteral("닫기 &C   "));
    WindowParts::Place(btnClose, inner - WindowParts::kButtonWidth - 45, 45, WindowParts::kButtonWidth,
                       WindowParts::kButtonHeight);

    SSPanel* second = WindowParts::Bar(this, QStringLiteral("pnlTop_1"));
    WindowParts::Place(second, 0, 495, inner, 480);
    fieldLabel(second, QStringLiteral("lblCheck"), QStringLiteral("*전표종류"), 120, 60);
    cmbCheck = new QComboBox(second);
    cmbCheck->setObjectName(QStringLiteral("cmbCheck"));
    WindowParts::Place(cmbCheck, 1680, 60, 3255, 330);

    // The frames do not exist yet, so the boxes start as children of the window and move into
    // their frames below. The index is what boxChanged, boxKey and InputData use to tell them
    // apart.
    for (int i = 0; i < BoxCount; ++i) {
        txtData[i] = new DUText(this);
        txtData[i]->setObjectName(QStringLiteral("txtData_%1").arg(i));
        txtData[i]->setIndex(i);
    }
    // Date 0 is the sending date in the upper frame, 1 the receipt date and 2 the sending date in
    // the lower frame; DispRec and headerRow rely on this order.
    for (int i = 0; i < 3; ++i) {
        mbDate[i] = new DUDateAdv(this);
        mbDate[i]->setObjectName(QStringLiteral("mbDate_%1").arg(i));
    }
    fraOut = new QGroupBox(QStringLiteral(" 반 출 현 장 "), this);
    fraOut->setObjectName(QStringLiteral("fraOut"));
    WindowParts::Place(fraOut, 0, 990, inner, 1095);
    fieldLabel(fraOut, QStringLiteral("lblOutSite"), QStringLiteral("*반출현장"), 120, 240);
    txtData[OutSite]->setParent(fraOut);
    WindowParts::Place(txtData[OutSite], 1680, 240, 3255, 345);
    fieldLabel(fraOut, QStringLiteral("lblOutClient"), QStringLiteral("*거 래 처"), 120, 630);
    txtData[OutClient]->setParent(fraOut);
    WindowParts::Place(txtData[OutClient], 1680, 630, 2205, 345);
    fieldLabel(fraOut, QStringLiteral("lblOutDate"), QStringLiteral("*발 송 일"), 5820, 630);
    mbDate[0]->setParent(fraOut);
    WindowParts::Place(mbDate[0], 7380, 600, 1815, 405);
    fieldLabel(fraOut, QStringLiteral("lblSerial"), QStringLiteral("*전표 No."), 10320, 630);
    txtData[Serial]->setParent(fraOut);
    WindowParts::Place(txtData[Serial], 11880, 630, 2205, 345);

    fraIn = new QGroupBox(QStringLiteral(" 반 입 현 장 "), this);
    fraIn->setObjectName(QStringLiteral("fraIn"));
    WindowParts::Place(fraIn, 0, 2100, 5085, 1965);
    fieldLabel(fraIn, QStringLiteral("lblInSite"), QStringLiteral("*반입현장"), 120, 240);
    txtData[InSite]->setParent(fraIn);
    WindowParts::Place(txtData[InSite], 1680, 240, 3255, 345);
    fieldLabel(fraIn, QStringLiteral("lblInClient"), QStringLiteral("*거 래 처"), 120, 660);
    txtData[InClient]->setParent(fraIn);
    WindowParts::Place(txtData[InClient], 1680, 660, 2205, 345);
    fieldLabel(fraIn, QStringLiteral("lblInDate"), QStringLiteral("*접 수 일"), 120, 1050);
    mbDate[1]->setParent(fraIn);
    WindowParts::Place(mbDate[1], 1680, 1050, 1815, 405);
    fieldLabel(fraIn, QStringLiteral("lblOutDate2"), QStringLiteral("*발 송 일"), 120, 1470);
    mbDate[2]->setParent(fraIn);
    WindowParts::Place(mbDate[2], 1680, 1470, 1815, 405);

    SSPanel* remarks = WindowParts::Bar(this, QStringLiteral("pnlBigo"));
    WindowParts::Place(remarks, 5100, 2100, inner - 5100, 1965);
    fieldLabel(remarks, QStringLiteral("lblBigo"), QStringLiteral(" 비    고"), 90, 90);
    txtBigo = new QPlainTextEdit(remarks);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WindowParts::Place(txtBigo, 1650, 90, inner - 5100 - 1650 - 90, 1785);

    SSPanel* items = WindowParts::Bar(this, QStringLiteral("pnlItems"));
    // The item panel takes the height left below its top at 4080.
    const int itemsHeight = WindowParts::DialogInnerHeight(kHeight) - 4080;
    WindowParts::Place(items, 0, 4080, inner, itemsHeight);
    btnDel = WindowParts::Button(items, QStringLiteral("btnDel"), QStringLiteral("삭제 F4  "));
    btnDel->setForeColor(WindowParts::kDeleteText);
    btnEdit = WindowParts::Button(items, QStringLiteral("btnEdit"), QStringLiteral("수정 &E   "));
    btnAdd = WindowParts::Button(items, QStringLiteral("btnAdd"), QStringLiteral("추가 F2  "));
    // The buttons are laid from right to left, so the first in the list, 삭제, ends up rightmost.
    // The step is taken before placing, which leaves 45 between buttons and 90 at the right edge.
    int left = inner - 45;
    for (chameleonButton* b : {btnDel, btnEdit, btnAdd}) {
        left -= WindowParts::kButtonWidth + 45;
        WindowParts::Place(b, left, 90, WindowParts::kButtonWidth, WindowParts::kButtonHeight);
    }
    m_spList = new SpreadGrid(items);
    m_spList->setObjectName(QStringLiteral("spList"));
    // The 570 taken off the height is the grid's top at 525 plus a margin of 45 below it.
    WindowParts::Place(m_spList, 45, 525, inner - 90, itemsHeight - 570);

    WindowParts::SetTabOrder(txtData[OutSite], txtData[OutClient], mbDate[0], txtData[Serial], txtData[InSite], txtData[InClient],
                             mbDate[1], mbDate[2], txtBigo, m_spList, btnClose, cmbCheck, btnAdd, btnEdit, btnDel, btnPrint);
}

void FrmBill_Sub::connectControls()
{
    for (int i = 0; i < BoxCount; ++i) {
        // The voucher number is typed in, so its box gets no lookup; the four location boxes do.
        if (i != Serial)
            MakeLookupBox(*txtData[i]);
        connect(txtData[i], &DUText::Change, this, [this, i] { boxChanged(i); });
        connect(txtData[i], &DUText::KeyDown, this, [this, i](int& keyCode, int) { boxKey(i, keyCode); });
        connect(txtData[i], &DUText::LostFocus, this, &FrmBill_Sub::fieldLeft);
    }
    for (DUDateAdv* date : mbDate)
        connect(date, &DUDateAdv::LostFocus, this, &FrmBill_Sub::fieldLeft);
    // These two controls have no LostFocus signal like the other fields, so eventFilter catches
    // their loss of focus and passes it to fieldLeft.
    cmbCheck->installEventFilter(this);
    txtBigo->installEventFilter(this);

    connect(btnClose, &QPushButton::clicked, this, &FrmBill_Sub::CloseWindow);
    connect(btnAdd, &QPushButton::clicked, this, &FrmBill_Sub::AddItem);
    connect(btnEdit, &QPushButton::clicked, this, &FrmBill_Sub::EditItem);
    connect(btnDel, &QPushButton::clicked, this, &FrmBill_Sub::RecDelete);
    connect(btnPrint, &QPushButton::clicked, this, &FrmBill_Sub::PrintVoucher);
    bindKey(Qt::Key_F2, btnAdd);
    bindKey(Qt::Key_F4, btnDel);
    bindKey(Qt::Key_F7, btnPrint);

    connect(m_spList, &SpreadGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode == vbKeyReturn) {
            keyCode = 0;
            EditItem();
        }
    });
    connect(m_spList, &SpreadGrid::DblClick, this, [this](int, int row) {
        // Item rows count from 1, so a double-click outside them opens nothing.
        if (row >= 1)
            EditItem();
    });
    ConnectSheetServices(*this, *m_spList);
}

void FrmBill_Sub::designSheet()
{
    SpreadGrid& grid = *m_spList;
    CommonSpreadDesign(grid, true, true, true, true, true);
    grid.setMaxCols(kItemColumnCount);
    grid.setColHeaderRows(2);
    writeHeaders(grid);
    for (int c = 1; c <= kItemColumnCount; ++c) {
        grid.setColWidth(c, kItemColumns[c - 1].width);
        // A column with one text gets a header cell two rows high. The count and grade columns
        // keep their lower cells, and the two spans after the loop join 7 with 8 and 9 with 10 in
        // the upper row.
        if (!kItemColumns[c - 1].second)
            grid.AddCellSpan(c, Spread::kHeader, 1, 2);
    }
    grid.AddCellSpan(7, Spread::kHeader, 2, 1);
    grid.AddCellSpan(9, Spread::kHeader, 2, 1);
    for (int c = 7; c <= 10; ++c) {
        SetNumberCell(grid, c, 0);
        grid.setTypeNumberMax(999999999.99);
        grid.setTypeNumberMin(-999999999.99);
    }
    // The keys stay in the rows although the user does not see them.
    SetColHidden(grid, 1, true);
    SetColHidden(grid, 2, true);
}

// ---- Fields ---------------------------------------------------------------------------------------

void FrmBill_Sub::ClearFields()
{
    // Code 1 stands for no choice: ApplyAddRule and DispRec treat only codes above 1 as a chosen
    // site or client.
    for (int i : {OutClient, OutSite, InClient, InSite})
        txtData[i]->setTag(QStringLiteral("1"));
    {
        const QSignalBlocker quiet(cmbCheck);
        cmbCheck->clear();
        cmbCheck->addItems(BillRules::CopyKinds());
        cmbCheck->setCurrentIndex(0);
    }
    for (DUText* box : txtData)
        box->setText(QString());
    txtBigo->clear();
    for (DUDateAdv* date : mbDate)
        date->setText(QString());
}

// With no kind stored, the selection stays as it is. A kind that is not in the list would give
// index -1, which leaves the box without a selection.
void FrmBill_Sub::selectCopyKind(const QString& stored)
{
    if (!stored.isEmpty())
        cmbCheck->setCurrentIndex(cmbCheck->findText(kindShown(stored)));
}

void FrmBill_Sub::setBox(int index, qint64 code, const QString& name)
{
    TakeIntoLookupBox(*txtData[index], code, name);
}

// The code of a chosen site or client is kept as text in the Tag of its box; the visible text is
// only the name.
qint64 FrmBill_Sub::codeOf(int index) const
{
    return qint64(DUTextFormat::LeadingValue(txtData[index]->Tag()));
}

// Runs on every text change of a box, whether typed or set by code. A client belongs to its site,
// so a changed site empties its client, sets it back to code 1 and locks it until a site is chosen
// again. Emptying a filled client box brings that box here in its turn.
void FrmBill_Sub::boxChanged(int index)
{
    if (index != Serial) {
        if (index == OutSite || index == InSite) {
            DUText* client = txtData[index == OutSite ? OutClient : InClient];
            client->setText(QString());
            client->setTag(QStringLiteral("1"));
            client->setEnabled(false);
        }
        // While the window is hidden the changes come from ClearFields and DispRec filling the
        // boxes; without this test, opening a bill would delete its items.
        if (isVisible())
            DeleteBillItems();
    }
    ApplyAddRule();
}

// Asks no question first: the warning at the top of the window is the user's notice. The rows
// leave the grid before the stored items are deleted.
void FrmBill_Sub::DeleteBillItems()
{
    m_spList->setMaxRows(0);
    BillRules::DeleteBillItems(m_billKey);
}

// An item needs all four locations. With codes 12, 7, 5 and 1 the button stays off, because 1
// means that nothing was chosen.
void FrmBill_Sub::ApplyAddRule()
{
    btnAdd->setEnabled(codeOf(OutClient) > 1 && codeOf(OutSite) > 1 && codeOf(InClient) > 1 && codeOf(InSite) > 1);
}

void FrmBill_Sub::boxKey(int index, int& keyCode)
{
    if (keyCode != vbKeyReturn || index == Serial)
        return;
    // The answer that reaches InputData does not say which box it is for, so the box is noted
    // before the lookup opens.
    m_lookupBox = index;
    DUText* box = txtData[index];
    // The word for no choice is not a search text, so the lookup starts with an empty one.
    if (box->Text() == kNone)
        box->setText(QString());
    const BillLookups::Lookups& lookups = BillLookups::lookups();
    // A lookup that has not been set does nothing. The client lookup also gets the code of the
    // site on the same side.
    if ((index == OutSite || index == InSite) && lookups.site)
        lookups.site(*this, box->Text());
    else if ((index == OutClient || index == InClient) && lookups.client)
        lookups.client(*this, box->Text(), codeOf(index == OutClient ? OutSite : InSite));
}

// Takes the choice made in a lookup window into the box that asked for it. Answers from other
// windows, or before Enter was pressed in a location box, are dropped.
void FrmBill_Sub::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    if (!kAnswerers.contains(frmTemp) || m_lookupBox < 0)
        return;
    setBox(m_lookupBox, nCode, sName);
    // Setting a site changed its box, and boxChanged locked the client with it; now that a site is
    // chosen, the client can be entered.
    if (m_lookupBox == OutSite || m_lookupBox == InSite)
        txtData[m_lookupBox == OutSite ? OutClient : InClient]->setEnabled(true);
    ApplyAddRule();
}

bool FrmBill_Sub::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == cmbCheck || watched == txtBigo) && event->type() == QEvent::FocusOut) {
        // Opening a popup or switching to another window also takes the focus, but the user has
        // not left the field, so neither starts a save.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The remark is checked against the copy kind: while the focus goes to the kind or into its
        // open list, the save waits until the kind is left, so that a remark too long for one kind can
        // be kept by choosing another.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !focusWithin(*cmbCheck))
            fieldLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void FrmBill_Sub::fieldLeft()
{
    // Leaving a field while a save runs (its message box took the focus), or while the window goes
    // away, starts no save of its own.
    if (m_saving || m_closing || !isVisible())
        return;
    SaveRecord();
}

// ---- Loading and saving ---------------------------------------------------------------------------

void FrmBill_Sub::SetFormMode(qint32 Mode, QWidget* Frm, qint64 nMasterCode)
{
    // The window must still be hidden here: the box changes made below would otherwise count as
    // the user's and delete the bill's items.
    m_mode = Mode;
    if (Frm)
        m_caller = Frm;
    m_ready = true;
    m_asMade.reset();
    m_removed = false;
    if (Mode == UpdateModeNew) {
        setWindowTitle(QStringLiteral("전표 관리 - 『신규등록』"));
        ClearFields();
        m_billKey = 0;
        m_spList->setMaxRows(0);
        ApplyAddRule();
        // The row is built afresh for each try. Success ends the loop by turning m_mode to edit,
        // Exhausted ends it at once, and another result leads to the next try, up to three.
        for (int attempt = 1; attempt <= kNewBillTries && m_mode == UpdateModeNew; ++attempt) {
            BillRow row = headerRow();
            const BillRules::HeaderSave saved = BillRules::SaveRecord(row, UpdateModeNew);
            if (saved == BillRules::HeaderSave::Saved) {
                // SaveRecord hands back the new key and voucher number in the row. Both must be in
                // place before m_asMade is taken, because headerRow reads them; otherwise an
                // untouched bill would look changed at closing.
                m_billKey = row.billm_code;
                txtData[Serial]->setText(row.billm_serial);
                m_asMade = headerRow();
                // The list hears of the new bill first and then of an edit of the same key. In
                // between, m_mode changes, so later saves are updates.
                CallSyncUpdate(m_caller, kListCallers, UpdateModeNew, m_billKey);
                m_mode = UpdateModeEdit;
                CallSyncUpdate(m_caller, kListCallers, UpdateModeEdit, m_billKey);
            } else if (saved == BillRules::HeaderSave::Exhausted) {
                break;
            }
        }
        // Still in new mode means that no try stored the bill; m_ready then marks the window as
        // not fit to be shown.
        if (m_mode == UpdateModeNew) {
            MsgPlain(QStringLiteral("저장이 실패하였습니다."));
            m_ready = false;
        }
    } else if (Mode == UpdateModeEdit) {
        setWindowTitle(QStringLiteral("전표 관리 - 『수정』"));
        // The key is set before loading because RefreshList reads the items by m_billKey.
        m_billKey = nMasterCode;
        DispRec(nMasterCode);
    }
    // For a new bill Tab reaches the copy kind after 닫기; for an existing one the kind takes the
    // focus by a click only.
    setTabOrder(btnClose, cmbCheck);
    cmbCheck->setFocusPolicy(Mode == UpdateModeNew ? Qt::StrongFocus : Qt::ClickFocus);
}

// Fills the window from the stored bill. The header holds only codes for the sites and clients, so
// their names are read one by one; an error is shown and ends the loading before the items.
void FrmBill_Sub::DispRec(qint64 key)
{
    std::optional<BillRow> row;
    try {
        row = BillRepo::byKey(key);
        if (!row)
            return;
        selectCopyKind(row->billm_check);
        const auto site = [](qint64 code) {
            const std::optional<SiteRow> found = SiteRepo::byKey(code);
            return boxName(found ? found->site_name : QString());
        };
        const auto client = [](qint64 code) {
            const std::optional<ClientRow> found = ClientRepo::byKey(code);
            return boxName(found ? found->client_name : QString());
        };
        // On each side the site goes in before its client, because a change of site empties and
        // locks the client box. A site code of 12 unlocks it again; code 1 leaves it locked.
        setBox(OutSite, row->billm_out_site_code, site(row->billm_out_site_code));
        if (row->billm_out_site_code > 1)
            txtData[OutClient]->setEnabled(true);
        setBox(OutClient, row->billm_out_client_code, client(row->billm_out_client_code));
        mbDate[0]->setText(row->billm_out_date);
        txtData[Serial]->setText(row->billm_serial);
        setBox(InSite, row->billm_in_site_code, site(row->billm_in_site_code));
        if (row->billm_in_site_code > 1)
            txtData[InClient]->setEnabled(true);
        setBox(InClient, row->billm_in_client_code, client(row->billm_in_client_code));
        mbDate[1]->setText(row->billm_in_date);
        mbDate[2]->setText(row->billm_out_date2);
        txtBigo->setPlainText(row->billm_bigo);
    } catch (const AppError& error) {
        ShowProcedureError(error, QStringLiteral(") in procedure DispRec of Form ") + objectName());
        return;
    }
    // Stands outside the try block because RefreshList reports its own database errors.
    RefreshList();
    ApplyAddRule();
}

// The one place where the controls become a row, used for the insert, for updates and for the
// comparison at closing. The locations come from the codes in the tags, not from the names in the
// boxes.
BillRow FrmBill_Sub::headerRow() const
{
    BillRow row;
    row.billm_code = m_billKey;
    row.office_code = g_nOfficeCode;
    row.billm_out_client_code = codeOf(OutClient);
    row.billm_out_site_code = codeOf(OutSite);
    row.billm_in_client_code = codeOf(InClient);
    row.billm_in_site_code = codeOf(InSite);
    row.billm_serial = txtData[Serial]->Text();
    row.billm_out_date = mbDate[0]->Text();
    row.billm_in_date = mbDate[1]->Text();
    row.billm_out_date2 = mbDate[2]->Text();
    row.billm_bigo = txtBigo->toPlainText();
    row.billm_check = cmbCheck->currentText();
    return row;
}

// Works only as an update, since SetFormMode does the insert. It does nothing without a stored key
// or once the bill is removed, and returns true only when the row was stored.
bool FrmBill_Sub::SaveRecord()
{
    if (m_mode != UpdateModeEdit || m_billKey <= 0 || m_removed)
        return false;
    if (remarkRefused())
        return false;
    // Covers the messages that the save may show: they take the focus from the current field, and
    // without the flag that would start a second save inside this one.
    m_saving = true;
    BillRow row = headerRow();
    const bool saved = BillRules::SaveRecord(row, UpdateModeEdit) == BillRules::HeaderSave::Saved;
    // The number taken (drawn, renumbered or the stored one) shows in its box; its change deletes nothing.
    txtData[Serial]->setText(row.billm_serial);
    m_saving = false;
    // The list is told only of a stored change, so a failed save leaves its row alone.
    if (saved)
        CallSyncUpdate(m_caller, kListCallers, UpdateModeEdit, m_billKey);
    return saved;
}

// Asks whether the voucher can print the remark under the chosen kind, before a save and before
// closing. The stored bill is read only after a refusal, so a fitting remark costs no query.
bool FrmBill_Sub::remarkRefused()
{
    if (m_mode != UpdateModeEdit || m_billKey <= 0 || m_removed)
        return false;
    const QString remark = txtBigo->toPlainText();
    const QString kind = cmbCheck->currentText();
    const QString refusal = VoucherRemark::Refusal(remark, kind);
    if (refusal.isEmpty())
        return false;
    // A remark stored before remarks were checked still saves with the kind it was stored with; changed,
    // or under another kind, it is checked as a new one.
    try {
        // Both kinds are compared as shown, so an old bill stored without a kind still passes
        // under the first kind in the list.
        if (const std::optional<BillRow> stored = BillRepo::byKey(m_billKey);
            stored && stored->billm_bigo == remark && kindShown(stored->billm_check) == kind)
            return false;
    } catch (const AppError&) {
        // Unread, the remark counts as changed.
    }
    m_saving = true;
    MsgWarn(refusal);
    m_saving = false;
    txtBigo->setFocus(Qt::OtherFocusReason);
    return true;
}

void FrmBill_Sub::saveOrRemoveOnClosing()
{
    // A new bill that nothing was typed into goes again: 추가 and 닫기 leave no empty bill in the list.
    // The deletion itself makes sure that the stored row is still as it was made and that no item, nor
    // an item's log row, names it (items need the four locations, which a bill as made does not have).
    if (m_asMade && !m_removed && sameFields(headerRow(), *m_asMade)) {
        // Once this is true, SaveRecord and remarkRefused return at once, so nothing is written
        // for a bill that is gone.
        m_removed = BillRules::RemoveBillAsMade(*m_asMade);
        if (m_removed)
            return;
    }
    // Also reached when the untouched bill could not be removed; it then stays and is saved like
    // the others.
    SaveRecord();
}

void FrmBill_Sub::CloseWindow()
{
    // A remark the voucher cannot print keeps the window open on it.
    if (m_closing || remarkRefused())
        return;
    saveOrRemoveOnClosing();
    // Hiding the window takes the focus from its field. The flag stops fieldLeft from saving once
    // more, and closeEvent from repeating the work if accept brings one.
    m_closing = true;
    accept();
    m_closing = false;
}

void FrmBill_Sub::closeEvent(QCloseEvent* event)
{
    // The close box of the frame closes as 닫기 does: with one more save.
    if (!m_closing && isVisible()) {
        if (remarkRefused()) {
            // Ignoring the event keeps the window open, with the focus on the remark that was
            // refused.
            event->ignore();
            return;
        }
        saveOrRemoveOnClosing();
    }
    QDialog::closeEvent(event);
}

bool FrmBill_Sub::previewKey(QKeyEvent& event)
{
    // Ctrl or Alt with Esc goes on to the general key handling; Shift is not tested, so Shift+Esc
    // closes as well.
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && event.key() == Qt::Key_Escape) {
        // Esc leaves as 닫기 does; the field being left saves first.
        if (focusButton(btnClose))
            CloseWindow();
        return true;
    }
    return KeyPreview::previewKey(event);
}

// ---- Voucher --------------------------------------------------------------------------------------

VoucherPrint::Voucher FrmBill_Sub::VoucherData() const
{
    // The voucher is put together from what the window shows. Only the serials of the two sites
    // are read from the database; if that fails, the error is shown and the serial stays empty.
    VoucherPrint::Voucher v;
    v.copyKind = cmbCheck->currentText();
    const auto serialOf = [](qint64 siteCode) {
        try {
            const std::optional<SiteRow> site = SiteRepo::byKey(siteCode);
            return site ? site->site_serial : QString();
        } catch (const AppError& error) {
            ShowDBQueryFailure(error);
            return QString();
        }
    };
    v.outSiteSerial = serialOf(codeOf(OutSite));
    v.outSiteName = txtData[OutSite]->Text();
    v.outDate = mbDate[0]->Text();
    v.serial = txtData[Serial]->Text();
    v.inSiteSerial = serialOf(codeOf(InSite));
    v.inSiteName = txtData[InSite]->Text();
    v.remark = txtBigo->toPlainText();
    const SpreadGrid& grid = *m_spList;
    // The thousands commas are removed before reading, so "1,234" counts as 1234.
    const auto number = [&grid](int col, int row) {
        return DUTextFormat::LeadingValue(SpreadGetText(&grid, col, row).remove(QLatin1Char(',')));
    };
    for (int row = 1; row <= grid.MaxRows(); ++row) {
        VoucherPrint::Item item;
        // Columns 3 to 11 in the order of kItemColumns; the two hidden keys are not printed.
        item.prodCode = SpreadGetText(&grid, 3, row);
        item.name = SpreadGetText(&grid, 4, row);
        item.stand = SpreadGetText(&grid, 5, row);
        item.unit = SpreadGetText(&grid, 6, row);
        item.outCount = number(7, row);
        item.outQuality = number(8, row);
        item.inCount = number(9, row);
        item.inQuality = number(10, row);
        item.remark = SpreadGetText(&grid, 11, row);
        v.items.push_back(item);
    }
    return v;
}

void FrmBill_Sub::PrintVoucher()
{
    VoucherPrint::PrintVoucher(*this, VoucherData());
}

// ---- Item grid ------------------------------------------------------------------------------------

void FrmBill_Sub::RefreshList()
{
    WaitCursor wait;
    m_spList->setReDraw(false);
    m_spList->setMaxRows(0);
    // The fill takes one header text per column, so it gets the first ones; writeHeaders puts the
    // second row back afterwards.
    QStringList headers;
    for (const ItemColumn& c : kItemColumns)
        headers << QString::fromUtf8(c.first);
    try {
        FillGridRows(*m_spList, headers, [this](SpreadRowWriter& cells) {
            BillItemRepo::items(m_billKey, [&cells](const BillItemRow& item) {
                // The cells are appended in one run, eleven for each item, so itemCells must
                // return exactly one text per column or the following items shift.
                for (const QString& text : itemCells(item))
                    cells.append(text);
            });
        });
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        // A query that fails halfway leaves an empty grid rather than part of the items.
        m_spList->setMaxRows(0);
    }
    writeHeaders(*m_spList);
    m_spList->SetActiveCell(1, 1);
    m_spList->setReDraw(true);
}

// Reads one item again and rewrites its row without reloading the grid. An item that is not found
// leaves the row as it was.
void FrmBill_Sub::writeItemRow(int row, qint64 pmoveCode)
{
    try {
        if (const std::optional<BillItemRow> item = BillItemRepo::item(m_billKey, pmoveCode)) {
            const QStringList cells = itemCells(*item);
            for (int c = 0; c < cells.size(); ++c)
                m_spList->SetText(c + 1, row, cells.at(c));
        }
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
}

// Called back by the item window after a save. A new item gets a row at the end, while any other
// mode rewrites the active row.
void FrmBill_Sub::SyncUpdate(qint32 eUpdateMode, qint64 nPMoveCode)
{
    int row = m_spList->ActiveRow();
    if (eUpdateMode == UpdateModeNew) {
        const int activeCol = m_spList->ActiveCol();
        const int activeRow = m_spList->ActiveRow();
        m_spList->setMaxRows(m_spList->MaxRows() + 1);
        row = m_spList->MaxRows();
        // The selection stays where it was: with three rows and row 2 active, the new item goes
        // into row 4 and row 2 is active again. A grid that was empty starts at its first cell.
        if (activeRow >= 1)
            m_spList->SetActiveCell(activeCol, activeRow);
        else
            m_spList->SetActiveCell(1, 1);
    }
    if (row >= 1)
        writeItemRow(row, nPMoveCode);
}

// The item window lives on the stack until ExecDialog returns, and its saves arrive through
// SyncUpdate meanwhile. A new item gets its mode before the bill's data, an existing one the data
// before the mode with its key; keep both orders.
void FrmBill_Sub::openItem(qint32 mode, qint64 key)
{
    FrmBill_Sub_Sub item(this);
    const auto setData = [this, &item] {
        item.SetData(this, QStringLiteral("전표"), m_billKey, codeOf(OutClient), codeOf(OutSite), codeOf(InClient),
                     codeOf(InSite), mbDate[1]->Text());
    };
    if (mode == UpdateModeNew) {
        item.SetFormMode(UpdateModeNew, this, 0);
        setData();
    } else {
        setData();
        item.SetFormMode(UpdateModeEdit, this, key);
    }
    ExecDialog(item);
    m_spList->SetFocus();
}

void FrmBill_Sub::AddItem()
{
    // The rule about the four locations is held in the button's state, so testing it here covers a
    // call that does not come from a click.
    if (!btnAdd->isEnabled())
        return;
    openItem(UpdateModeNew, 0);
}

void FrmBill_Sub::EditItem()
{
    const qint64 key = GetSelCode(*m_spList, -2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
        m_spList->SetFocus();
        return;
    }
    openItem(UpdateModeEdit, key);
}

void FrmBill_Sub::RecDelete()
{
    const qint64 key = GetSelCode(*m_spList, -2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        m_spList->SetFocus();
        return;
    }
    if (MsgYesNo(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        m_spList->SetFocus();
        return;
    }
    // The row leaves the grid only after the stored item is deleted, so a failed deletion keeps it
    // visible.
    if (BillRules::DeleteItem(key))
        DeleteSheetRow(*m_spList, -2, true, true);
    m_spList->SetFocus();
}
