/*
 * Sets equipment fees against depreciation and other costs for a period, two grid rows to an item.
 * Twelve columns are fixed at load; a query cuts the grid back to them, runs FeeComparison, and
 * adds a column per cost kind found and a note column. The lines are turned into text cells in
 * exactly that column order and appended. Joining and numbering the pairs comes last, as it relies
 * on the final row count and on the lines arriving in twos.
 */
#include "reports/windows/FrmReport_8.h"

#include <QComboBox>
#include <QLabel>

#include "calc/repo/PerformanceRepo.h"
#include "calc/rules/CalcBasics.h"
#include "controls/DUText.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "reports/rules/FeeComparison.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

// The cost-kind columns start right after these, at column 13, and the query cuts the grid back to
// this count.
constexpr int kFixedCols = 12;
// The low and high bytes are 224 and the middle one 255, which gives a pale green.
constexpr quint32 kTotalsColour = 224 + 256 * 255 + 65536 * 224;

/// The columns joined across an item's pair, and across the totals pair (without the name).
const int kJoinedCols[] = {1, 2, 3, 4, 5, 6, 7, 11};

}  // namespace

FrmReport_8::FrmReport_8(EquipmentFeesFactory makeFees, QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_8"), QStringLiteral("장비사용료 손익대비표"), ButtonCaptions::Plain, parent),
      m_makeFees(std::move(makeFees))
{
}

const QString& FrmReport_8::noGoodsText()
{
    static const QString text = QStringLiteral("검색된 결과가 없습니다.");
    return text;
}

void FrmReport_8::InitReportSheet()
{
    const auto number = [](const char* header, double width, int decimals) {
        return ReportColumn{QString::fromUtf8(header), width, ReportCellKind::Number, decimals};
    };
    DesignReportSheet(spList(), {{QStringLiteral("물품 code"), 6, ReportCellKind::Text, 0, true},
                                 {QStringLiteral("물 품 명"), 14},
                                 {QStringLiteral("규    격"), 10},
                                 {QStringLiteral("구 입 일"), 11},
                                 {QStringLiteral("차량번호"), 10},
                                 number("구 입 가", 11, 0),
                                 number("잔 존 가", 11, 0),
                                 number("월상각액", 11, 2),
                                 number("미상각잔액", 11, 2),
                                 number("장비사용료", 11, 0),
                                 {QStringLiteral("상각계수"), 9},
                                 number("감가상각비", 11, 0)});
    SpreadGrid& grid = spList();
    // The second header row must exist before the loop writes to it. Columns 10 and 12 carry
    // "연간누계" there, while each other column has one header cell over both rows.
    grid.setColHeaderRows(2);
    for (int c = 1; c <= kFixedCols; ++c) {
        if (c == 10 || c == 12)
            grid.SetText(c, Spread::kHeader + 1, QStringLiteral("연간누계"));
        else
            grid.AddCellSpan(c, Spread::kHeader, 1, 2);
    }
}

void FrmReport_8::InitFilter()
{
    if (!m_period) {
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
        auto* label = new QLabel(QStringLiteral("물품분류 :"), pnlTop(1));
        label->setObjectName(QStringLiteral("lblCheck"));
        WindowParts::Place(label, 120, 150, 900, 240);
        m_cmbCheck = new QComboBox(pnlTop(1));
        m_cmbCheck->setObjectName(QStringLiteral("cmbCheck"));
        m_cmbCheck->setEditable(false);
        WindowParts::Place(m_cmbCheck, 1020, 90, 1485, 300);
        auto* name = new QLabel(QStringLiteral("물품명 :"), pnlTop(1));
        name->setObjectName(QStringLiteral("lblSelect"));
        WindowParts::Place(name, 2880, 150, 700, 240);
        m_txtSelect = new DUText(pnlTop(1));
        m_txtSelect->setObjectName(QStringLiteral("txtSelect"));
        WindowParts::Place(m_txtSelect, 3600, 60, 1815, 345);
    }
    m_period->fill();
    // The class list is read anew on each call, with the entry for all classes first. If the read
    // fails, the failure is shown and that entry remains alone, so index 0 can still be selected.
    m_cmbCheck->clear();
    m_cmbCheck->addItem(Calc::kAllClasses);
    try {
        m_cmbCheck->addItems(PerformanceRepo::goodsClasses());
    } catch (const AppError& error) {
        Calc::ShowCalcFailure(error);
    }
    m_cmbCheck->setCurrentIndex(0);
}

void FrmReport_8::runReport()
{
    SpreadGrid& grid = spList();
    // Everything the last query added is taken off first: its rows, the joined row headers of its
    // pairs and its cost columns, since the next result may have other kinds.
    grid.setMaxRows(0);
    grid.ClearRowHeaderSpans();
    grid.setMaxCols(kFixedCols);
    const QString classFilter = m_cmbCheck->currentText();
    const FeeComparison::Result result =
        FeeComparison::run(m_period->year(), m_period->month(), classFilter, m_txtSelect->Text(), m_makeFees, progress(), windowTitle());
    // The method goes on after the message, so the header of the note column is built for an empty
    // result too.
    if (result.noGoods)
        ShowFloatMsg(noGoodsText(), 500);

    // The cost-kind columns and the note column.
    const int kinds = int(result.kinds.size());
    // With three cost kinds the costs take columns 13 to 15 and the note column is 12 + 3 + 1 =
    // 16.
    const int note = kFixedCols + kinds + 1;
    grid.setMaxCols(note);
    for (int i = 0; i < kinds; ++i) {
        const int c = kFixedCols + 1 + i;
        grid.SetText(c, Spread::kHeader, result.kinds.at(i));
        grid.SetText(c, Spread::kHeader + 1, QStringLiteral("연간누계"));
        grid.setCol(c);
        grid.setColTag(result.kinds.at(i));
        grid.setColWidth(c, 11);
        // Row -1 addresses the whole column. The grid has no rows at this point, so the number
        // format has to belong to the column for the appended rows to take it.
        grid.setRow(-1);
        grid.setCellType(Spread::CellTypeNumber);
        grid.setTypeNumberDecPlaces(0);
        grid.setTypeNumberShowSep(true);
        // The lower limit is negative so that costs below zero can be shown, in red.
        grid.setTypeNumberMin(-999999999999.0);
        grid.setTypeNumberMax(999999999999.0);
        grid.setTypeNegRed(true);
    }
    grid.SetText(note, Spread::kHeader, QStringLiteral("비    고"));
    grid.SetText(note, Spread::kHeader + 1, QString());
    grid.AddCellSpan(note, Spread::kHeader, 1, 2);
    grid.setColWidth(note, 10);

    ReportTable table;
    for (const FeeComparison::Line& line : result.lines) {
        ReportRow row;
        // Code 0 marks a totals line. It fills only the name, the fee and the depreciation, with
        // empty cells between them so that the fee still lands in column 10 and the depreciation
        // in column 12.
        const bool total = line.code == 0;
        if (total) {
            row.cells << QString() << line.name << QString() << QString() << QString() << QString() << QString() << QString()
                      << QString() << ReportNumberText(line.fee) << QString() << ReportNumberText(line.depreciation);
            row.backColor = kTotalsColour;
            row.hasBackColor = true;
        } else {
            // The text in column 11 is the same for each goods line and does not come from the
            // result.
            row.cells << QString::number(line.code) << line.name << line.stand << line.buyDate << line.carNumber
                      << ReportNumberText(line.price) << ReportNumberText(line.bookValue) << ReportNumberText(line.monthly)
                      << ReportNumberText(line.balance) << ReportNumberText(line.fee) << QStringLiteral("5년정액법")
                      << ReportNumberText(line.depreciation);
        }
        // The costs follow from column 13 on, so they must come in the order of result.kinds. A
        // missing cost still adds an empty cell, or the later ones would move one column to the
        // left.
        for (const auto& cost : line.costs)
            row.cells << (cost ? ReportNumberText(*cost) : QString());
        table.rows.push_back(row);
    }
    AppendReportRows(grid, table);

    // Pairs: joined goods cells, the pair's number in its joined row header.
    for (int r = 1, n = 1; r + 1 <= grid.MaxRows(); r += 2, ++n) {
        // The pair that ends on the last row is the totals: with 6 rows the pairs start at rows 1,
        // 3 and 5, and 5 + 1 = 6 marks the third. Its two names stay apart in column 2.
        const bool totals = r + 1 == grid.MaxRows();
        for (int c : kJoinedCols)
            if (!(totals && c == 2))
                grid.AddCellSpan(c, r, 1, 2);
        grid.AddCellSpan(note, r, 1, 2);
        // The number counts pairs and not rows, so the pair at rows 3 and 4 shows 2.
        grid.SetText(0, r, QString::number(n));
        grid.SetText(0, r + 1, QString());
        grid.AddRowHeaderSpan(0, r, 1, 2);
    }
    grid.setCol(2);
    grid.setColMerge(1);
}
