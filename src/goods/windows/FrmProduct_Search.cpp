/*
 * Shows the goods that match a search text and hands the chosen one back to the window that asked.
 * PickerGrid supplies the rows by wrapping a RowGridSource and writes the two header rows again
 * after each fill, while designSheet sets up the header spans and hides the stock columns.
 * ChoiceValue reads the chosen row from the grid cells and offers it first to the callers that
 * take a standard, then to those that take only code and name.
 */
#include "goods/windows/FrmProduct_Search.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/AppError.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/SpreadCellAccess.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"

namespace {

using Grid = RowGridSource<ProductRow>;

const QString kAllClasses = QStringLiteral("모두보기");

/// The callers handed code, name and standard.
const CallerNames& standAnswers()
{
    static const CallerNames names{QStringLiteral("FrmProdMove_Sub"), QStringLiteral("FrmBill_Sub_Sub"),
                                   QStringLiteral("FrmProdBS_Sub")};
    return names;
}

/// The callers handed code and name.
const CallerNames& nameAnswers()
{
    static const CallerNames names{QStringLiteral("FrmRepair_Sub"), QStringLiteral("FrmProdInfo_Sub"),
                                   QStringLiteral("FrmProdInfo_Admin")};
    return names;
}

/// The two header rows: the stock counts under their places, every other header over both rows.
void writeHeaders(SpreadGrid& grid)
{
    const QString places[3] = {QStringLiteral("반출현장"), QStringLiteral("반입현장"), QStringLiteral("본    사")};
    const QString counts[2] = {QStringLiteral("수량"), QStringLiteral("등급")};
    // Two columns belong to each place: column 9 gives (9-7)/2 = 1, the second place, and (9-7)%2
    // = 0, the quantity; column 12 gives 2 and 1, the third place and its grade.
    for (int c = 7; c <= 12; ++c) {
        grid.SetText(c, Spread::kHeader, places[(c - 7) / 2]);
        grid.SetText(c, Spread::kHeader + 1, counts[(c - 7) % 2]);
    }
}

/// The picker's rows under its two header rows, which a query's fill would reset to one.
class PickerGrid final : public GridSource {
public:
    // The window is still under construction when its pointer arrives here, so it may only be
    // stored; it is first used when a query runs.
    explicit PickerGrid(const FrmProduct_Search* window)
        : m_rows(
            {{QStringLiteral("물품 code"), 8, Grid::field(&ProductRow::prod_code)},
             {QStringLiteral("물품CORD"), 12, Grid::field(&ProductRow::prod_prodcode)},
             {QStringLiteral("물 품 명"), 22, Grid::field(&ProductRow::prod_name)},
             {QStringLiteral("형식 및 규격"), 18, Grid::field(&ProductRow::prod_stand)},
             {QStringLiteral("단위"), 6, Grid::field(&ProductRow::prod_unit)},
             {QStringLiteral("차량번호"), 12, Grid::field(&ProductRow::prod_car_number)},
             {QStringLiteral("반출현장"), 7, empty()},
             {QStringLiteral("반출현장"), 7, empty()},
             {QStringLiteral("반입현장"), 7, empty()},
             {QStringLiteral("반입현장"), 7, empty()},
             {QStringLiteral("본    사"), 7, empty()},
             {QStringLiteral("본    사"), 7, empty()},
             {QStringLiteral("고유장비"), 9, Grid::field(&ProductRow::prod_check_one)}},
            [window](const Grid::Each& each) {
                // Business place and search text are read at each fill, so a new query needs no
                // new grid source.
                for (const ProductRow& row : ProductRepo::search(g_nOfficeCode, window->searchText()))
                    each(row);
            },
            &ProductRepo::byKey)
    {
    }

    int columnCount() const override { return m_rows.columnCount(); }
    QString header(int col) const override { return m_rows.header(col); }
    double width(int col) const override { return m_rows.width(col); }
    int fill(SpreadGrid& grid) const override
    {
        const int rows = m_rows.fill(grid);
        writeHeaders(grid);
        return rows;
    }
    // A single refreshed row leaves the headers alone, so they are not written again.
    bool fillRow(SpreadGrid& grid, int row, qint64 key) const override { return m_rows.fillRow(grid, row, key); }

private:
    // The stock columns have no value in ProductRow. Their blank cells keep the numbering, so the
    // unique-equipment flag stays in column 13.
    static std::function<QString(const ProductRow&)> empty()
    {
        return [](const ProductRow&) { return QString(); };
    }

    Grid m_rows;
};

SearchWindowDef pickerDef(const FrmProduct_Search* window)
{
    SearchWindowDef def;
    def.name = QStringLiteral("FrmProduct_Search");
    def.caption = QStringLiteral("물품검색");
    def.grid = std::make_shared<PickerGrid>(window);
    def.width = 10230;
    def.height = 7080;
    return def;
}

}  // namespace

FrmProduct_Search::FrmProduct_Search(QWidget* parent) : SearchWindow(pickerDef(this), parent)
{
    // The class list stands before the search box in the top bar.
    SSPanel* bar = pnlTop();
    auto* classLabel = new QLabel(QStringLiteral("물품분류 :"), bar);
    classLabel->setObjectName(QStringLiteral("lblCheck"));
    WindowParts::Place(classLabel, 120, 120, 930, 255);
    cmbCheck = new QComboBox(bar);
    cmbCheck->setObjectName(QStringLiteral("cmbCheck"));
    WindowParts::Place(cmbCheck, 1080, 75, 1800, 330);
    // The box moves right and shrinks by the same amount, which keeps its right edge: with a shift
    // of 200, x 100 and width 500 become x 300 and width 300, ending at 600 both times.
    const QRect input = txtinput()->geometry();
    const int shift = Twips::toPixelsX(3000);
    label1()->move(label1()->x() + shift, label1()->y());
    txtinput()->setGeometry(input.x() + shift, input.y(), input.width() - shift, input.height());
    setTabOrder(cmbCheck, txtinput());
    // Called from this constructor because virtual calls made in the base constructor would not
    // reach designSheet and the other overrides here.
    Form_Load();
    fillClassCombo();
}

void FrmProduct_Search::designSheet()
{
    SpreadGrid& grid = spList();
    SearchWindow::designSheet();
    // The second header row must exist before writeHeaders fills it.
    grid.setColHeaderRows(2);
    writeHeaders(grid);
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        if (c < 7 || c > 12)
            grid.AddCellSpan(c, Spread::kHeader, 1, 2);
    }
    // Columns 7, 9 and 11 each stretch their place name over the column to their right.
    for (int c = 7; c <= 11; c += 2)
        grid.AddCellSpan(c, Spread::kHeader, 2, 1);
    for (int c = 7; c <= 12; ++c)
        SetColHidden(grid, c, true);
}

void FrmProduct_Search::fillClassCombo()
{
    cmbCheck->clear();
    cmbCheck->addItem(kAllClasses);
    // A failed query is reported and leaves the combo with its first entry, so the picker still
    // opens.
    try {
        cmbCheck->addItems(ProductRepo::classNames(std::nullopt));
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    cmbCheck->setCurrentIndex(0);
}

void FrmProduct_Search::SetFormMode(QWidget* frmTemp, const QString& sInput, qint64 nInSiteCode, qint64 nInClientCode,
                                    qint64 nOutSiteCode, qint64 nOutClientCode)
{
    SearchWindow::SetFormMode(frmTemp, sInput);
    // The order is fixed by locationCodes(): both destination codes first, then both source codes.
    m_locations = {nInSiteCode, nInClientCode, nOutSiteCode, nOutClientCode};
}

void FrmProduct_Search::ChoiceValue(int nRow)
{
    const int row = nRow == -1 ? spList().ActiveRow() : nRow;
    // Code 0 means no goods in the row; name and standard then stay empty, but the answer is still
    // offered and the picker closes.
    const qint64 code = GetSelCode(spList(), row);
    const QString name = code ? SpreadGetText(&spList(), 3, row) : QString();
    const QString stand = code ? SpreadGetText(&spList(), 4, row) : QString();
    // The second list is tried only when the first does not serve the caller. No name stands in
    // both, so a caller gets one answer at most.
    if (!CallInputData(Caller(), standAnswers(), this, code, name, stand))
        CallInputData(Caller(), nameAnswers(), this, code, name);
    accept();
}
