#pragma once
#include "reports/windows/ReportWindow.h"

class DUDateAdv;
class DUText;
class QComboBox;
class SpreadGrid;
class StockMatrixProgressSink;
struct StockMatrixFilter;

/// "재고 현황 - 물품": the stock of every goods name and standard at every location on a reference date,
/// the shared stock matrix (movements/rules/StockMatrix.h, its stock-report preset) on the report frame.
///
/// Filters: the reference date mbDate "기준일자 :" (today at load), the class list cmbSelect "물품분류 : "
/// ("모두보기" and the classes of the user's business place) and the goods-name text txtInput
/// "물품명 : " (name or alias contains it, literally). A query rebuilds the matrix: the goods columns of
/// the user's business place, the locations of sites not hidden, the movements up to the reference date
/// of every place, the totals "현 장 계", "중기사업소" and "합    계"; the row of (2, 2) hidden (it counts in
/// "현 장 계") and the visible rows numbered. No location shows "검색된 결과가 없습니다.". A read the
/// database refuses leaves no matrix (the frame's failure rule).
class FrmReport_3 final : public ReportWindow {
    Q_OBJECT
public:
    explicit FrmReport_3(QWidget* parent = nullptr);

    static const QString& noResultText();

    /// A query's work on the grid (set up for a matrix): empties it, hands what its cells held back to the
    /// system, then makes the matrix of the filter and shows it. Gives the matrix's location rows. Throws
    /// the AppError of a read the database refused (the grid then stays empty).
    static int ShowStock(SpreadGrid& grid, const StockMatrixFilter& filter, StockMatrixProgressSink* progress);

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    void LoadClassCombo();
    void SelectComboText(const QString& text);

    DUDateAdv* m_mbDate = nullptr;
    QComboBox* m_cmbSelect = nullptr;
    DUText* m_txtInput = nullptr;
};
