/*
 * Lists the units of one goods group that have not moved yet, lets the user tick them and stocks
 * the ticked ones in at one location. The caller must run SetFormMode first, because Refresh_Sheet
 * reads the group and the insert uses the destination it stores. The grid itself holds the
 * selection: ToggleRow writes the tick column, and InsertUnitStockIn collects the ticked rows from
 * it. After the insert, ConfirmUnitStockIn passes the count to the caller and closes the dialog.
 */
#include "movements/windows/FrmProdMove_Simple_Sub.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <unordered_set>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/MessageService.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "movements/repo/QuickStockInRepo.h"
#include "movements/rules/UnitStockIn.h"
#include "shell/SearchWindow.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/SpreadCellAccess.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

using DUTextFormat::LeadingValue;

constexpr int kWidth = 10230;
constexpr int kHeight = 7080;
// Grid columns count from 1. These numbers must agree with the order of the column table in
// DesignSheet.
constexpr int kKeyCol = 1;
constexpr int kTickCol = 2;
constexpr int kGoodsCodeCol = 3;
constexpr int kNameCol = 4;
constexpr int kStandCol = 5;

}  // namespace

// The order matters: connectGrid and Form_Load both use the grid that buildControls creates.
FrmProdMove_Simple_Sub::FrmProdMove_Simple_Sub(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      KeyPreview(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("FrmProdMove_Simple_Sub"));
    setWindowTitle(QStringLiteral("물품 검색(고유장비)"));
    setModal(true);
    // Opened from the stock grid: the keys typed ahead (each of which ticks a row here) were meant for it.
    TakeOnlyKeysPressedAfterShown(*this);
    WindowParts::SetDialogSize(*this, kWidth, kHeight);
    buildControls();
    connectGrid();
    Form_Load();
}

FrmProdMove_Simple_Sub::~FrmProdMove_Simple_Sub() = default;

void FrmProdMove_Simple_Sub::buildControls()
{
    // The bars keep a margin of 60 on each side, hence the 120. The list bar starts at 585, which
    // is the top margin 60 plus the bar height 480 plus a gap of 45.
    const int inner = WindowParts::DialogInnerWidth(kWidth);
    const int barWidth = inner - 120;
    m_pnlTop = WindowParts::Bar(this, QStringLiteral("pnlTop"));
    WindowParts::Place(m_pnlTop, 60, 60, barWidth, 480);
    m_pnlList = WindowParts::Bar(this, QStringLiteral("pnlList"));
    const int listHeight = WindowParts::DialogInnerHeight(kHeight) - 585 - 60;
    WindowParts::Place(m_pnlList, 60, 585, barWidth, listHeight);

    m_spList = new SpreadGrid(m_pnlList);
    m_spList->setObjectName(QStringLiteral("spList"));
    WindowParts::Place(m_spList, 45, 45, barWidth - 105, listHeight - 105);

    // Five buttons with four gaps of 30 stand at the right, ending 90 before the edge of the bar.
    // The search box then fills the space up to 90 before the first button.
    const int buttonsLeft = barWidth - 90 - 5 * WindowParts::kButtonWidth - 4 * 30;
    m_label1 = new QLabel(QStringLiteral("검색(F3) :"), m_pnlTop);
    m_label1->setObjectName(QStringLiteral("Label1"));
    WindowParts::Place(m_label1, 120, 120, 1020, 255);
    m_txtinput = new QLineEdit(m_pnlTop);
    m_txtinput->setObjectName(QStringLiteral("txtinput"));
    // The box just displays the goods name. The query uses m_group, not this text.
    m_txtinput->setEnabled(false);
    WindowParts::Place(m_txtinput, 1170, 90, buttonsLeft - 90 - 1170, 315);

    const auto button = [this, buttonsLeft](int index, const char* name, const QString& caption) {
        chameleonButton* b = WindowParts::Button(m_pnlTop, QString::fromLatin1(name), caption);
        b->move(Twips::toPixelsX(buttonsLeft + index * (WindowParts::kButtonWidth + 30)), Twips::toPixelsY(52));
        // An auto-default button in a QDialog can be pressed by Enter, which in this dialog is
        // meant to toggle the active row.
        b->setAutoDefault(false);
        return b;
    };
    m_btnQuery = button(0, "btnQuery", QStringLiteral("조회 F5  "));
    m_btnSel = button(1, "btnSel", QStringLiteral("완료 &S   "));
    m_btnRecAdd = button(2, "btnRecAdd", QStringLiteral("추가 F2  "));
    m_btnRecEdit = button(3, "btnRecEdit", QStringLiteral("수정 &E   "));
    m_btnClose = button(4, "btnClose", QStringLiteral("닫기 &C   "));
    m_btnRecAdd->setEnabled(false);
    m_btnRecEdit->setEnabled(false);

    connect(m_btnQuery, &QPushButton::clicked, this, &FrmProdMove_Simple_Sub::Refresh_Sheet);
    connect(m_btnSel, &QPushButton::clicked, this, &FrmProdMove_Simple_Sub::ConfirmUnitStockIn);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmProdMove_Simple_Sub::connectGrid()
{
    // A single click toggles in the tick column alone, so the user can select a row elsewhere
    // without changing its tick.
    connect(m_spList, &SpreadGrid::Click, this, [this](int col, int row) {
        if (col == kTickCol)
            ToggleRow(row);
    });
    connect(m_spList, &SpreadGrid::DblClick, this, [this](int, int row) { ToggleRow(row); });
    // Enter types no character: it toggles here; every character key toggles as it is typed.
    connect(m_spList, &SpreadGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode == 13) {
            // The key code is passed by reference. Setting it to 0 tells the grid that the key has
            // been used up.
            keyCode = 0;
            ToggleRow(m_spList->ActiveRow());
        }
    });
    connect(m_spList, &SpreadGrid::KeyPress, this, [this](int& keyAscii) {
        keyAscii = 0;
        ToggleRow(m_spList->ActiveRow());
    });
    ConnectSearchGridServices(*this, *m_spList);
}

void FrmProdMove_Simple_Sub::Form_Load()
{
    SetFormStyle(this, true);
    DesignSheet();
    m_txtinput->clear();
    WindowParts::CentreOnScreen(*this);
    LoadFormIni(*this, false, QString());
    // The position is recorded after the window has been centred and its saved settings loaded, so
    // that done compares against where the dialog really opened.
    m_position.record(*this);
}

void FrmProdMove_Simple_Sub::DesignSheet()
{
    const struct {
        const char16_t* header;
        double width;
    } columns[] = {{u"물품 code", 8}, {u"선택", 3.75}, {u"물품CODE", 23}, {u"물 품 명", 23}, {u"규    격", 23}};
    m_spList->setMaxCols(5);
    for (int c = 1; c <= 5; ++c) {
        // Row 0 is the header row. The table counts from 0 and the columns from 1, hence c - 1.
        m_spList->SetText(c, 0, QString::fromUtf16(columns[c - 1].header));
        m_spList->setColWidth(c, columns[c - 1].width);
    }
    CommonSpreadDesign(*m_spList, true, true, true, true, true);
    SetNumberCell(*m_spList, kTickCol, 0, true, -1, false, true);
    // The hidden column still carries the product key of each row, which RemoveMovedUnits and
    // InsertUnitStockIn read back.
    SetColHidden(*m_spList, kKeyCol, true);
}

// A null frmTemp keeps the caller set before. Note the argument order: the client comes before the
// site here, but StockLocation takes the site first.
void FrmProdMove_Simple_Sub::SetFormMode(QWidget* frmTemp, const QString& sName, const QString& sStand, ClientCode nClientCode,
                                         SiteCode nSiteCode)
{
    if (frmTemp)
        m_caller = frmTemp;
    m_txtinput->setText(sName);
    m_group = {sName, sStand};
    m_at = StockLocation(nSiteCode, nClientCode);
}

int FrmProdMove_Simple_Sub::MaxRows() const
{
    return m_spList->MaxRows();
}

// Every row is dropped and written again, so ticks do not survive. After a failed read the method
// carries on with an empty list, so that drawing is switched on again.
void FrmProdMove_Simple_Sub::Refresh_Sheet()
{
    WaitCursor wait;
    m_spList->setReDraw(false);
    m_spList->setMaxRows(0);
    std::vector<QuickStockInRepo::Unit> units;
    try {
        units = QuickStockInRepo::units(m_group);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    if (!units.empty()) {
        m_spList->setMaxRows(int(units.size()));
        int row = 0;
        for (const QuickStockInRepo::Unit& unit : units) {
            ++row;
            m_spList->SetText(kKeyCol, row, QString::number(unit.prodCode));
            m_spList->SetText(kGoodsCodeCol, row, unit.goodsCode);
            m_spList->SetText(kNameCol, row, unit.name);
            m_spList->SetText(kStandCol, row, unit.stand);
        }
        // The units query also returns units that have already moved, so those rows are taken out
        // before the grid is drawn.
        RemoveMovedUnits();
    }
    m_spList->SetActiveCell(1, 1);
    m_spList->setReDraw(true);
    // The emptied grid is on screen before the message shows.
    if (units.empty() && isVisible())
        ShowFloatMsg(QStringLiteral("검색된 결과가 없습니다."), 500, 1);
}

// With keys 11, 12 and 13 listed and 12 moved, row 2 is deleted, 13 slides up into it and the row
// count goes from 3 to 2. A moved key that is not listed changes nothing.
void FrmProdMove_Simple_Sub::RemoveMovedUnits()
{
    std::vector<qint64> moved;
    try {
        moved = QuickStockInRepo::movedUnits(m_group);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return;
    }
    for (const qint64 code : moved) {
        for (int row = 1; row <= m_spList->MaxRows(); ++row) {
            if (qint64(LeadingValue(SpreadGetText(m_spList, kKeyCol, row))) == code) {
                m_spList->DeleteRows(row, 1);
                // DeleteRows shifts the rows up but leaves the row count alone, so the count is
                // lowered separately. Otherwise a blank row would remain at the end.
                m_spList->setMaxRows(m_spList->MaxRows() - 1);
                break;
            }
        }
    }
}

bool FrmProdMove_Simple_Sub::isTicked(int row) const
{
    return LeadingValue(SpreadGetText(m_spList, kTickCol, row)) == 1;
}

void FrmProdMove_Simple_Sub::ToggleRow(int row)
{
    // The key handlers pass the active row unchecked, so this test also covers an empty grid and
    // the header row.
    if (row < 1 || row > m_spList->MaxRows())
        return;
    // An empty cell counts as 0 and becomes 1, and a ticked cell gives (1 + 1) % 2 = 0.
    const int tick = (int(LeadingValue(SpreadGetText(m_spList, kTickCol, row))) + 1) % 2;
    m_spList->SetText(kTickCol, row, QString::number(tick));
}

// The names are read before the question, and a failed read ends here with nothing written.
// Answering No leaves the picker open with its ticks.
void FrmProdMove_Simple_Sub::ConfirmUnitStockIn()
{
    QString site;
    QString client;
    try {
        client = QuickStockInRepo::clientName(m_at.client());
        site = QuickStockInRepo::siteName(m_at.site());
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return;
    }
    const QString question =
        QStringLiteral("현장 : ") + site + QStringLiteral("\r\n협력업체 : ") + client
        + QStringLiteral("\r\n\r\n위 현장으로 선택한 장비를 입고하시겠습니까?\r\n\r\n(입고 시 취소가 불가능합니다.)");
    if (messageService().showMessage({question, g_sAppTitle, MsgIcon::None, MsgButtons::YesNo, vbYes}) != vbYes)
        return;
    const qint32 count = InsertUnitStockIn();
    // The caller is kept as a QWidget, so the cast finds out whether it also implements
    // UnitStockInTarget. A caller that was destroyed meanwhile reads as null from the QPointer and
    // is skipped.
    if (auto* target = dynamic_cast<UnitStockInTarget*>(m_caller.data()))
        target->ProductIn_One(count);
    // The dialog closes even when the count is 0, since any failures have already been shown.
    accept();
}

qint32 FrmProdMove_Simple_Sub::InsertUnitStockIn()
{
    // The two lists run in parallel: the same index gives a unit's key and the goods code used in
    // its message.
    std::vector<qint64> units;
    std::vector<QString> goodsCodes;
    for (int row = 1; row <= m_spList->MaxRows(); ++row) {
        if (!isTicked(row))
            continue;
        units.push_back(qint64(LeadingValue(SpreadGetText(m_spList, kKeyCol, row))));
        goodsCodes.push_back(SpreadGetText(m_spList, kGoodsCodeCol, row));
    }
    const UnitStockIn::Outcome outcome = UnitStockIn::InsertUnits(units, m_at);
    // The messages come after the commit, so that no other PC waits for the write lock while they show.
    const auto refused = [&](size_t index) {
        MsgPlain(goodsCodes[index] + QStringLiteral("물품의 입고가 정상적으로 이루어지지 않았습니다."));
    };
    // A failed transaction means that no unit was stocked in, so every ticked unit is reported and
    // the caller gets 0.
    if (outcome.transactionError) {
        ShowDBExecuteFailure(*outcome.transactionError);
        for (size_t i = 0; i < units.size(); ++i)
            refused(i);
        return 0;
    }
    for (const UnitStockIn::Failure& failure : outcome.failed) {
        ShowDBExecuteFailure(failure.error);
        // A failure names the product key, so its index is looked up to find the goods code. With
        // units 11, 12 and 13, a failure of 12 gives index 1. This relies on InsertUnits reporting
        // only keys it was given.
        const auto at = std::find(units.begin(), units.end(), failure.prodCode);
        refused(size_t(at - units.begin()));
    }
    return outcome.inserted;
}

bool FrmProdMove_Simple_Sub::previewKey(QKeyEvent& event)
{
    // Combinations with Ctrl or Alt are left to Qt, so that Alt+S and Alt+C still reach their
    // buttons.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_F5:
        m_btnQuery->setFocus();
        Refresh_Sheet();
        return true;
    // Returning true marks the key as handled. Otherwise QDialog would reject the dialog on
    // Escape.
    case Qt::Key_Escape: return true;  // the picker closes by its buttons and its close box only
    default: return false;
    }
}

// Both accept and reject end here, so the position is saved however the dialog closes. It must be
// read before QDialog::done hides the window.
void FrmProdMove_Simple_Sub::done(int result)
{
    if (isVisible())
        m_position.saveIfChanged(*this);
    QDialog::done(result);
}
