/*
 * Lays out stock movements as a cross table with goods down the side and dates across the top, so
 * the columns are known only after the read. runReport resets the grid with PrepareSheet, runs
 * InOutSummary and passes a result with dates to ShowResult, which adds the date columns, a total
 * and, in the Out view, a remainder. The selected view and the period checkbox live in the
 * settings; InitFilter must have made their controls before afterLoad restores them.
 */
#include "reports/windows/FrmReport_2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>
#include <vector>

#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "reports/repo/InOutSummaryRepo.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/SiteClientLookup.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {
constexpr int kFilterTop = 90;
constexpr int kFilterHeight = 300;
constexpr int kHeader1 = Spread::kHeader;
constexpr int kHeader2 = Spread::kHeader + 1;
constexpr int kHeader3 = Spread::kHeader + 2;
// Columns 1 and 2 hold the goods name and its "규    격", so dates start at 3.
constexpr int kFirstDateCol = 3;

/// A number as plain text: no exponent, no trailing zeros.
QString plain(double value)
{
    // Six decimals are kept at most: 2.5 gives "2.5" and 0.1234567 gives "0.123457".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

/// The quantities of a result on their way into the grid, column by column: a whole number is written as
/// it is (a negative zero as 0) with the others of its column at once, any other number through its text
/// as it comes, so that every cell holds what its plain text reads back as.
class QuantityColumns {
public:
    // Grid columns count from 1, so one more slot than columns is made and the highest column is a
    // valid index; slot 0 stays empty here.
    QuantityColumns(SpreadGrid& grid, int columns) : m_grid(grid), m_rows(size_t(columns) + 1), m_values(size_t(columns) + 1) {}

    void add(int col, int row, double value)
    {
        // The finite test is needed because infinity equals its own truncation and would pass as a
        // whole number.
        if (std::isfinite(value) && value == std::trunc(value)) {
            m_rows[size_t(col)].push_back(row);
            // The comparison with 0 is also true for negative zero, which is thereby replaced by a
            // plain 0.
            m_values[size_t(col)].push_back(value == 0 ? 0.0 : value);
        } else {
            m_grid.SetText(col, row, plain(value));
        }
    }
    // Whole numbers stay in the buffers until this is called; nothing flushes them on destruction.
    void write()
    {
        for (size_t col = 0; col < m_rows.size(); ++col)
            m_grid.sheet().setNumbers(int(col), 0, m_rows[col], m_values[col]);
    }

private:
    // Only a reference is held, so the grid must outlive this object.
    SpreadGrid& m_grid;
    // Parallel to m_values: entry i of a column's rows names the row of entry i of its values.
    std::vector<std::vector<int>> m_rows;
    std::vector<std::vector<double>> m_values;
};

QString config()
{
    return QStringLiteral("Config");
}
}  // namespace

FrmReport_2::FrmReport_2(QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_2"), QStringLiteral("입,출고 집계표"), ButtonCaptions::Padded, parent)
{
}

const QString& FrmReport_2::notChosenText()
{
    static const QString text = QStringLiteral("현장이나 거래처가 정상적으로 입력되지 않았습니다.");
    return text;
}

const QString& FrmReport_2::noViewText()
{
    static const QString text = QStringLiteral("투입, 환수가 선택되지 않았습니다.");
    return text;
}

const QString& FrmReport_2::noResultText()
{
    static const QString text = QStringLiteral("검색된 결과가 없습니다.");
    return text;
}

const QString& FrmReport_2::viewKey()
{
    static const QString key = QStringLiteral("투입환수");
    return key;
}

// The flag sits in the section "Config" instead of one named after the window, so the window's
// name goes into the key to keep it apart.
QString FrmReport_2::disregardKey() const
{
    return objectName().toUpper() + QStringLiteral("_CHKDISREGARD");
}

void FrmReport_2::DesignSheet(SpreadGrid& grid)
{
    ReportSheetStyle style;
    style.bandedRows = false;
    DesignReportSheet(grid, {{QStringLiteral("품    명"), 14}, {QStringLiteral("규    격"), 10}}, style);
    // The two goods columns stay in view while the dates scroll sideways.
    grid.setFrozenColCount(2);
}

void FrmReport_2::InitReportSheet()
{
    DesignSheet(spList());
}

void FrmReport_2::InitFilter()
{
    // The controls and their signal connections are made once; a repeated call would otherwise add
    // a second set.
    if (!m_txtName) {
        addSiteClientLookup(QStringLiteral(" 현 장 명"), QStringLiteral(" 거 래 처"), 1140, 4500, 2205);
        auto* label = new QLabel(QStringLiteral("상품명:"), pnlTop(0));
        label->setObjectName(QStringLiteral("lblInput_2"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        WindowParts::Place(label, 60, kFilterTop, 900, kFilterHeight);
        m_txtName = new DUText(pnlTop(0));
        m_txtName->setObjectName(QStringLiteral("txtInput_2"));
        WindowParts::Place(m_txtName, 1140, kFilterTop, 2205, kFilterHeight);
        auto* group = new QButtonGroup(this);
        const QString captions[2] = {QStringLiteral("투입"), QStringLiteral("환수")};
        // The index doubles as the button id, and that id is what the toggle signal delivers and
        // optSelect_Click stores.
        for (int i = 0; i < 2; ++i) {
            m_optSelect[i] = new QRadioButton(captions[i], pnlTop(0));
            m_optSelect[i]->setObjectName(QStringLiteral("optSelect_%1").arg(i));
            WindowParts::Place(m_optSelect[i], 3450 + i * 1000, kFilterTop, 900, kFilterHeight);
            group->addButton(m_optSelect[i], i);
        }
        // A change of view signals twice, once for the button going off and once for the one going
        // on; only the latter is saved.
        connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
            if (on)
                optSelect_Click(id);
        });
        m_chkDisregard = new QCheckBox(QStringLiteral("기간무시"), pnlTop(0));
        m_chkDisregard->setObjectName(QStringLiteral("chkDisregard"));
        WindowParts::Place(m_chkDisregard, 5550, kFilterTop, 1200, kFilterHeight);
        m_chkDisregard->hide();
        connect(m_chkDisregard, &QCheckBox::toggled, this, [this](bool on) {
            SaveSetting(g_sAppTitle, config(), disregardKey(), on ? QStringLiteral("1") : QStringLiteral("0"));
        });
    }
    lookup()->clear();
    m_txtName->setText(QString());
    // Both views off until the load restores the saved one.
    for (QRadioButton* option : m_optSelect) {
        // An exclusive group does not let its checked button be switched off, so both kinds of
        // exclusivity are lifted for the moment. The resulting signals carry on = false, so this
        // reset leaves the stored view untouched.
        option->setAutoExclusive(false);
        option->group()->setExclusive(false);
        option->setChecked(false);
        option->group()->setExclusive(true);
        option->setAutoExclusive(true);
    }
}

void FrmReport_2::afterLoad()
{
    // A missing setting defaults to "1", and everything except "0" counts as on.
    const bool disregard = GetSetting(g_sAppTitle, config(), disregardKey(), QStringLiteral("1")) != QLatin1String("0");
    m_chkDisregard->setChecked(disregard);
    // Saved explicitly because toggled is emitted only when the state changes; a box already in
    // the wanted state would leave the setting unwritten.
    SaveSetting(g_sAppTitle, config(), disregardKey(), disregard ? QStringLiteral("1") : QStringLiteral("0"));
    // A stored value other than "1" (edited by hand) opens the "투입" view.
    const QString stored = GetSetting(g_sAppTitle, objectName(), viewKey(), QStringLiteral("0"));
    const int index = stored == QLatin1String("1") ? 1 : 0;
    m_optSelect[index]->setChecked(true);
    // setChecked signals only a change, so this direct call makes sure the index is stored,
    // replacing a missing or odd value by 0.
    optSelect_Click(index);
}

void FrmReport_2::optSelect_Click(int index)
{
    SaveSetting(g_sAppTitle, objectName(), viewKey(), QString::number(index));
}

bool FrmReport_2::queryRefused()
{
    // Codes 0 and 1 count as not chosen, for the site and the partner alike.
    if (lookup()->siteCode() < 2 || lookup()->clientCode() < 2) {
        MsgPlain(notChosenText());
        lookup()->siteBox()->setFocus();
        return true;
    }
    // Both buttons can be off, since InitFilter clears them until afterLoad checks one.
    if (!m_optSelect[0]->isChecked() && !m_optSelect[1]->isChecked()) {
        MsgPlain(noViewText());
        return true;
    }
    return false;
}

void FrmReport_2::PrepareSheet(SpreadGrid& grid, InOutSummary::View view)
{
    // Dropping to no rows and two columns removes the date columns of the previous query, whose
    // number may differ from the next one.
    grid.setMaxRows(0);
    grid.setMaxCols(2);
    grid.setFrozenColCount(2);
    // The Out view needs a third header row, because each date splits into a "사용가" and a "불량"
    // column.
    const int headerRows = view == InOutSummary::View::In ? 2 : 3;
    grid.setColHeaderRows(headerRows);
    for (int h = 0; h < headerRows; ++h) {
        grid.SetText(1, kHeader1 + h, QStringLiteral("품    명"));
        grid.SetText(2, kHeader1 + h, QStringLiteral("규    격"));
    }
    // Column 0, the row header, is merged over the header rows as well.
    grid.AddCellSpan(0, kHeader1, 1, headerRows);
    grid.AddCellSpan(1, kHeader1, 1, headerRows);
    grid.AddCellSpan(2, kHeader1, 1, headerRows);
}

void FrmReport_2::runReport()
{
    SpreadGrid& grid = spList();
    const InOutSummary::View view = m_optSelect[1]->isChecked() ? InOutSummary::View::Out : InOutSummary::View::In;
    // Header layout of the view, before anything is read.
    PrepareSheet(grid, view);

    InOutSummaryRepo ledger;
    const InOutSummary::Query query{StockLocation(SiteCode(lookup()->siteCode()), ClientCode(lookup()->clientCode())), view,
                                    m_txtName->Text()};
    const InOutSummary::Result result = InOutSummary::run(query, ledger);
    // Without dates the grid keeps the headers just prepared and no rows; the message appears only
    // while the window is visible.
    if (result.dates.isEmpty()) {
        if (isVisible())
            ShowFloatMsg(noResultText());
        return;
    }
    ShowResult(grid, result, view);
}

void FrmReport_2::ShowResult(SpreadGrid& grid, const InOutSummary::Result& result, InOutSummary::View view)
{
    const bool in = view == InOutSummary::View::In;
    const int n = int(result.dates.size());
    // Three dates in the In view take columns 3 to 5 with the total in 6, which is also the last.
    // In the Out view they take 3 to 8, with the total in 9 and the remainder in 10.
    const int dateCols = in ? n : 2 * n;
    const int totalCol = kFirstDateCol + dateCols;
    const int lastCol = in ? totalCol : totalCol + 1;
    grid.setMaxCols(lastCol);
    const int headerRows = in ? 2 : 3;

    grid.SetText(kFirstDateCol, kHeader1, in ? QStringLiteral("투 입 일 자") : QStringLiteral("환 수 일 자"));
    grid.AddCellSpan(kFirstDateCol, kHeader1, dateCols, 1);
    for (int k = 0; k < n; ++k) {
        const QString date = result.dates.at(k).isEmpty() ? QStringLiteral(" ") : result.dates.at(k);
        if (in) {
            grid.SetText(kFirstDateCol + k, kHeader2, date);
        } else {
            // Two columns per date: the second date (k = 1) starts at column 5, and its heading
            // spans 5 and 6.
            const int c = kFirstDateCol + 2 * k;
            grid.SetText(c, kHeader2, date);
            grid.SetText(c + 1, kHeader2, date);
            grid.AddCellSpan(c, kHeader2, 2, 1);
            grid.SetText(c, kHeader3, QStringLiteral("사용가"));
            grid.SetText(c + 1, kHeader3, QStringLiteral("불량"));
        }
    }
    grid.SetText(totalCol, kHeader1, in ? QStringLiteral("투 입 계") : QStringLiteral("환 수 계"));
    grid.AddCellSpan(totalCol, kHeader1, 1, headerRows);
    if (!in) {
        grid.SetText(lastCol, kHeader1, QStringLiteral("잔    량"));
        grid.AddCellSpan(lastCol, kHeader1, 1, headerRows);
    }
    for (int c = kFirstDateCol; c <= lastCol; ++c)
        grid.setColWidth(c, in ? 10 : 7);

    // Dates without rows still leave a complete header.
    if (result.rows.empty())
        return;
    const int rows = int(result.rows.size());
    grid.setMaxRows(rows);
    // Number cells from column 3 on, negative values red, any size: set on the whole columns, which
    // hold the rows 1 to the last and nothing else.
    grid.setCol(kFirstDateCol);
    grid.setCol2(lastCol);
    grid.setRow(Spread::kAll);
    grid.setCellType(Spread::CellTypeNumber);
    grid.setTypeNumberDecPlaces(0);
    grid.setTypeNumberShowSep(true);
    grid.setTypeNumberMin(-1e300);
    grid.setTypeNumberMax(1e300);
    grid.setTypeNegRed(true);
    // R without a number means the formula's own row, so one text serves all rows. With three
    // dates in the Out view it is SUM(RC3: RC8), which leaves out the total itself and the
    // remainder.
    const QString formula = QStringLiteral("SUM(RC%1: RC%2)").arg(kFirstDateCol).arg(totalCol - 1);
    // Sized by lastCol, the highest column passed to add, so the remainder has a slot too.
    QuantityColumns quantities(grid, lastCol);
    for (int r = 1; r <= rows; ++r) {
        const InOutSummary::Row& row = result.rows[size_t(r - 1)];
        grid.SetText(1, r, row.name);
        grid.SetText(2, r, row.stand);
        // Only filled cells are visited, and cell.column counts from 0 at the first date column;
        // other date cells stay empty instead of showing 0.
        for (const InOutSummary::RowCells::Cell& cell : row.cells.filled())
            quantities.add(kFirstDateCol + cell.column, r, cell.value);
        grid.setCol(totalCol);
        grid.setRow(r);
        grid.setFormula(formula);
        // The remainder column exists only in the Out view, and a row without a remainder value
        // leaves its cell empty.
        if (!in && row.remain)
            quantities.add(lastCol, r, *row.remain);
    }
    // Hands over the collected whole numbers; without this call only fractional quantities would
    // appear.
    quantities.write();
}

// Keeps the earlier position where it still exists and falls back to 1 for column and row
// separately: column 9, row 4 in a grid of 6 columns and 10 rows becomes column 1, row 4. An empty
// grid is left alone.
void FrmReport_2::placeActiveCell(int keptCol, int keptRow)
{
    SpreadGrid& grid = spList();
    if (grid.MaxRows() < 1)
        return;
    const int col = keptCol >= 1 && keptCol <= grid.MaxCols() ? keptCol : 1;
    if (keptRow >= 1 && keptRow <= grid.MaxRows())
        grid.SetActiveCell(col, keptRow);
    else
        grid.SetActiveCell(col, 1);
}
