#include "reports/windows/FrmReport_3.h"

#include <QComboBox>
#include <QLabel>
#include <utility>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/FreeMemory.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rules/StockMatrix.h"
#include "movements/windows/StockMatrixSheet.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {
constexpr int kFilterTop = 90;
constexpr int kFilterHeight = 300;

/// The matrix's progress through the frame's progress window, titled with the window's name.
class FrameProgress final : public StockMatrixProgressSink {
public:
    FrameProgress(ReportProgress& progress, const QString& title) : m_progress(progress), m_title(title) {}
    void progressStart(int total) override { m_progress.start(m_title, total); }
    void progressStep() override { m_progress.step(); }
    void progressSteps(int count) override { m_progress.steps(count); }
    void progressEnd() override { m_progress.finish(); }

private:
    ReportProgress& m_progress;
    QString m_title;
};

QLabel* label(QWidget* bar, const char* name, const QString& text, int left, int width)
{
    auto* l = new QLabel(text, bar);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(l, left, kFilterTop, width, kFilterHeight);
    return l;
}
}  // namespace

FrmReport_3::FrmReport_3(QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_3"), QStringLiteral("재고 현황 - 물품"), ButtonCaptions::Padded, parent)
{
}

const QString& FrmReport_3::noResultText()
{
    static const QString text = QStringLiteral("검색된 결과가 없습니다.");
    return text;
}

void FrmReport_3::InitReportSheet()
{
    SpreadGrid& grid = spList();
    StockMatrixSheet::DesignSheet(grid);
    grid.SetText(1, Spread::kHeader, QStringLiteral("품    명"));
    grid.SetText(1, Spread::kHeader + 1, QStringLiteral("규    격"));
}

void FrmReport_3::InitFilter()
{
    if (!m_mbDate) {
        label(pnlTop(0), "lblDate", QStringLiteral("기준일자 :"), 60, 1000);
        m_mbDate = new DUDateAdv(pnlTop(0));
        m_mbDate->setObjectName(QStringLiteral("mbDate"));
        WindowParts::Place(m_mbDate, 1140, kFilterTop, 1680, kFilterHeight);
        label(pnlTop(0), "lblSelect", QStringLiteral("물품분류 : "), 2940, 1100);
        m_cmbSelect = new QComboBox(pnlTop(0));
        m_cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
        m_cmbSelect->setEditable(false);
        WindowParts::Place(m_cmbSelect, 4140, kFilterTop, 1800, kFilterHeight);
        label(pnlTop(1), "lblInput", QStringLiteral("물품명 : "), 60, 1000);
        m_txtInput = new DUText(pnlTop(1));
        m_txtInput->setObjectName(QStringLiteral("txtInput"));
        WindowParts::Place(m_txtInput, 1140, kFilterTop, 2205, kFilterHeight);
    }
    LoadClassCombo();
    m_mbDate->ToDay();
    SelectComboText(kAllGoodsClasses);
}

void FrmReport_3::LoadClassCombo()
{
    m_cmbSelect->clear();
    m_cmbSelect->addItem(kAllGoodsClasses);
    try {
        m_cmbSelect->addItems(StockMatrixRepo::goodsClasses(g_nOfficeCode));
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
}

void FrmReport_3::SelectComboText(const QString& text)
{
    if (text.isEmpty())
        return;
    const int index = m_cmbSelect->findText(text, Qt::MatchExactly);
    if (index >= 0)
        m_cmbSelect->setCurrentIndex(index);
}

int FrmReport_3::ShowStock(SpreadGrid& grid, const StockMatrixFilter& filter, StockMatrixProgressSink* progress)
{
    StockMatrixSheet::ClearSheet(grid);
    // The cells of the last query (over a hundred megabytes at a large centre) lie free in the heap once
    // the grid is emptied, and the new matrix is not made in them: handed back first, so that a query made
    // again does not stand on top of them.
    ReturnFreeMemory();
    StockMatrix matrix = BuildStockMatrixOrThrow(StockMatrixOptions::stockReport(), filter, progress);
    const int rows = matrix.rowCount();
    // The cells go into the grid column by column, each column's given back as it is written.
    StockMatrixSheet::ShowMatrix(grid, std::move(matrix));
    return rows;
}

void FrmReport_3::runReport()
{
    StockMatrixFilter filter;
    filter.nameContains = m_txtInput->Text();
    filter.className = m_cmbSelect->currentText();
    filter.officeCode = g_nOfficeCode;
    // An empty date box counts every movement, as a reference date later than any would.
    const QString date = m_mbDate->Text();
    if (!date.trimmed().isEmpty())
        filter.referenceDate = date;
    FrameProgress progress(this->progress(), objectName());
    if (ShowStock(spList(), filter, &progress) == 0 && isVisible())
        ShowFloatMsg(noResultText());
}
