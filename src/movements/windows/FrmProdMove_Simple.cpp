/*
 * Shows stock by goods group and location, and lets a double-click stock one cell in. RefreshList
 * builds the matrix from the two filters and notes how many location rows it has. StockIn turns
 * the clicked cell into a location and a goods group, then opens the unit picker or the entry
 * dialog. The picker reports a count, which is added to the cell, while after the entry dialog the
 * stock is read again. Both ways end in writeTargetCell and rely on the target cell and row count
 * kept since the last query and double-click.
 */
#include "movements/windows/FrmProdMove_Simple.h"

#include <QComboBox>
#include <QLabel>
#include <memory>
#include <utility>

#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "movements/repo/MovementRepo.h"
#include "movements/repo/QuickStockInRepo.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rules/StockMatrix.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "movements/windows/StockMatrixSheet.h"
#include "shell/WindowParts.h"
#include "ui/DialogService.h"
#include "ui/FrmProgress.h"
#include "ui/SSPanel.h"

namespace {

const QString kName = QStringLiteral("FrmProdMove_Simple");
// StockIn compares the kind read from the database with this text, so it must match the stored
// value exactly.
const QString kUniqueEquipment = QStringLiteral("고유장비");

// Supplies the base class with its definition while the window is still being constructed, so it
// must not depend on any member.
ListWindowDef quickStockIn()
{
    ListWindowDef def;
    def.name = kName;
    def.caption = QStringLiteral("물품 간편 입고");
    def.refreshOnLoad = false;
    return def;
}

QLabel* caption(QWidget* bar, const QString& text, int left, int width)
{
    auto* label = new QLabel(text, bar);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(label, left, 90, width, 300);
    return label;
}

/// The progress window while the cells are filled, captioned with the window's caption.
class ProgressWindow final : public StockMatrixProgressSink {
public:
    explicit ProgressWindow(QString title) : m_title(std::move(title)) {}
    void progressStart(int total) override { FrmProgress::instance().SetFormMode(m_title, total); }
    void progressStep() override { FrmProgress::instance().ProgInc(); }
    void progressSteps(int count) override { FrmProgress::instance().ProgInc(count); }
    void progressEnd() override { FrmProgress::Unload(); }

private:
    QString m_title;
};

}  // namespace

// The filters are built here because designSheet fills cmbSelect and so needs the combo box to
// exist.
FrmProdMove_Simple::FrmProdMove_Simple(QWidget* parent) : ListWindow(quickStockIn(), parent)
{
    buildFilters();
    connect(&spList(), &SpreadGrid::DblClick, this, &FrmProdMove_Simple::StockIn);
}

void FrmProdMove_Simple::buildFilters()
{
    SSPanel* top = pnlTop(0);
    QLabel* label0 = caption(top, QStringLiteral("물품분류 : "), 60, 1000);
    label0->setObjectName(QStringLiteral("Label_0"));
    cmbSelect = new QComboBox(top);
    cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    WindowParts::Place(cmbSelect, 1120, 75, 2400, 330);

    SSPanel* second = pnlTop(1);
    QLabel* label1 = caption(second, QStringLiteral("물품명 : "), 60, 1000);
    label1->setObjectName(QStringLiteral("Label_1"));
    txtInput = new DUText(second);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    WindowParts::Place(txtInput, 1120, 75, 3000, 330);

    // Tab goes from the goods class to the goods name and then into the grid.
    setTabOrder(cmbSelect, txtInput);
    setTabOrder(txtInput, &spList());
}

void FrmProdMove_Simple::designSheet()
{
    StockMatrixSheet::DesignSheet(spList());
    LoadClassCombo();
    InitFilter();
}

void FrmProdMove_Simple::LoadClassCombo()
{
    cmbSelect->clear();
    // The entry for all classes goes in before the read, so a failed query still leaves a usable
    // choice for InitFilter to select.
    cmbSelect->addItem(kAllGoodsClasses);
    try {
        cmbSelect->addItems(StockMatrixRepo::goodsClasses(g_nOfficeCode));
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
}

void FrmProdMove_Simple::InitFilter()
{
    const int index = cmbSelect->findText(kAllGoodsClasses, Qt::MatchExactly);
    if (index >= 0)
        cmbSelect->setCurrentIndex(index);
}

StockMatrixFilter FrmProdMove_Simple::Filter() const
{
    StockMatrixFilter filter;
    filter.nameContains = txtInput->Text();
    filter.className = cmbSelect->currentText();
    filter.officeCode = g_nOfficeCode;
    return filter;
}

// Drawing stays off from the clearing of the grid until the new cells are in place.
void FrmProdMove_Simple::RefreshList()
{
    SpreadGrid& grid = spList();
    WaitCursor wait;
    grid.setReDraw(false);
    StockMatrixSheet::ClearSheet(grid);
    ProgressWindow progress(windowTitle());
    StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::quickStockIn(), Filter(), &progress);
    // The count must be taken before the matrix is moved into ShowMatrix. StockIn uses it to tell
    // location rows from totals, and writeTargetCell to find the totals.
    m_locationRows = matrix.rowCount();
    // The grid keeps the cells; the matrix gives each column's back as it is written.
    StockMatrixSheet::ShowMatrix(grid, std::move(matrix));
    // The old target may now belong to other goods or another location. With 0 in both,
    // ProductIn_One does nothing until the next accepted double-click.
    m_targetCol = 0;
    m_targetRow = 0;
    grid.SetActiveCell(1, 1);
    grid.setReDraw(true);
    // The emptied grid is on screen before the message shows.
    if (m_locationRows == 0 && isVisible() && !loading())
        ShowFloatMsg(QStringLiteral("검색된 결과가 없습니다."), 500, 1);
}

void FrmProdMove_Simple::SyncUpdate(qint32, qint64)
{
}

// With 12 location rows, for example, row 12 is accepted and row 13, the first total, is ignored.
void FrmProdMove_Simple::StockIn(int col, int row)
{
    // The rows under the locations are the totals: recognised by their place, not their colour.
    if (row < 1 || row > m_locationRows || col < StockMatrixSheet::kFirstGoodsCol || col > spList().MaxCols())
        return;
    const std::optional<StockLocation> at = StockMatrixSheet::LocationOfRow(spList(), row);
    const std::optional<GoodsGroup> group = StockMatrixSheet::GroupOfColumn(spList(), col);
    if (!at || !group)
        return;
    // The target is set before a dialog opens, because the picker calls ProductIn_One while it is
    // still running.
    m_targetCol = col;
    m_targetRow = row;

    QStringList kinds;
    try {
        kinds = QuickStockInRepo::uniqueKinds(*group);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return;
    }
    if (kinds.isEmpty()) {
        MsgPlain(QStringLiteral("장비가 존재하지 않습니다."));
        return;
    }
    // The group must have exactly one kind, since the kind decides which dialog opens. Mixed kinds
    // are refused rather than guessed.
    if (kinds.size() > 1) {
        MsgPlain(QStringLiteral("고유장비 여부가 명확하지 않습니다."));
        return;
    }
    if (kinds.first() == kUniqueEquipment)
        OpenUnitPicker(*group, *at);
    else
        OpenStockEntry(*group, *at);
}

void FrmProdMove_Simple::OpenUnitPicker(const GoodsGroup& group, StockLocation at)
{
    // The list is filled before the picker is shown, so its own floating message stays silent and
    // an empty list is reported here instead. The cell is updated through ProductIn_One, not after
    // ExecDialog.
    FrmProdMove_Simple_Sub picker(this);
    picker.SetFormMode(this, group.name, group.stand, ClientCode(at.client()), SiteCode(at.site()));
    picker.Refresh_Sheet();
    if (picker.MaxRows() < 1) {
        MsgPlain(QStringLiteral("검색된 자료가 존재하지 않습니다."));
        return;
    }
    ExecDialog(picker);
    spList().SetFocus();
}

void FrmProdMove_Simple::OpenStockEntry(const GoodsGroup& group, StockLocation at)
{
    std::vector<qint64> products;
    try {
        products = QuickStockInRepo::productsOf(group);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return;
    }
    // The entry dialog takes a single product key, so a group that does not lead to exactly one
    // product stops here.
    if (products.size() != 1) {
        MsgPlain(QStringLiteral("동일한 물품명과 규격을 가진 서로 다른 물품이 존재합니다."));
        return;
    }
    const qint64 prodCode = products.front();
    {
        // The inner block destroys the dialog before the stock is read again.
        std::unique_ptr<FrmProdMove_Sub> entry(new FrmProdMove_Sub(this));
        entry->SetFormMode_ADD(this, ClientCode(at.client()), SiteCode(at.site()), prodCode);
        ExecDialog(*entry);
    }
    // The usable count, without the grade; a failed read leaves the cell as it was.
    try {
        // The read runs however the dialog was closed. It gives the whole stock at the location,
        // so it replaces the cell value instead of being added to it.
        writeTargetCell(MovementRepo::stockAt(at, prodCode).count);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    spList().SetFocus();
}

void FrmProdMove_Simple::ProductIn_One(qint32 nCount)
{
    if (m_targetRow < 1 || m_targetCol < StockMatrixSheet::kFirstGoodsCol)
        return;
    // A cell showing 3 becomes 5 when the picker reports 2. A count of 0 writes the same value
    // back.
    writeTargetCell(spList().sheet().value(m_targetCol, m_targetRow).toDouble() + nCount);
}

void FrmProdMove_Simple::writeTargetCell(double count)
{
    // The cell is written before the totals, so that they are worked out with the new count.
    spList().sheet().setValue(m_targetCol, m_targetRow, count);
    // The totals follow the cell at once, not only at the next query.
    StockMatrixSheet::RewriteTotals(spList(), m_targetCol, m_locationRows, StockMatrixOptions::quickStockIn().depotGroup);
}
