#pragma once
#include <optional>

#include "movements/rows/GoodsGroup.h"
#include "movements/rows/StockLocation.h"
#include "movements/rows/StockMatrixOptions.h"
#include "movements/windows/FrmProdMove_Simple_Sub.h"
#include "shell/ListWindow.h"

class DUText;
class QComboBox;

/// The quick stock-in window "물품 간편 입고": the stock matrix (goods groups of the user's business
/// place by the locations of sites that are not hidden, then "현 장 계", "중기사업소" (the depot rows
/// (2, 2) and (2, 7)) and "합    계"), filtered by the goods class `cmbSelect` and the goods name
/// `txtInput` at the next 조회. The grid stays empty until the first 조회.
///
/// A double-click on a stock cell stocks the goods group in at the row's location: ordinary goods
/// through the stock entry dialog (prefilled), unique equipment through the unit picker. Afterwards the
/// clicked cell shows the new stock and the three totals of its column follow it; the other cells keep
/// their values until the next 조회. The window itself writes nothing. 추가, 수정 and 삭제 are disabled.
class FrmProdMove_Simple final : public ListWindow, public UnitStockInTarget {
    Q_OBJECT
public:
    explicit FrmProdMove_Simple(QWidget* parent = nullptr);

    /// Rebuilds the matrix from the filters as they stand; no location row shows "검색된 결과가
    /// 없습니다." (the totals are still added).
    void RefreshList() override;
    /// The entry dialog tells this window nothing: the clicked cell is rewritten when it closes.
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override;
    /// The unit picker's count: added to the clicked cell (an empty cell counts 0); the column's totals
    /// follow.
    void ProductIn_One(qint32 nCount) override;

    /// The double-click on a cell: a stock-in of the column's goods group at the row's location. A
    /// total row, a header or a location column does nothing.
    void StockIn(int col, int row);

    /// The filters as the controls hold them now.
    StockMatrixFilter Filter() const;

protected:
    void designSheet() override;

private:
    void buildFilters();
    void LoadClassCombo();
    void InitFilter();
    void OpenUnitPicker(const GoodsGroup& group, StockLocation at);
    void OpenStockEntry(const GoodsGroup& group, StockLocation at);
    /// Writes the clicked cell and the totals of its column.
    void writeTargetCell(double count);

    QComboBox* cmbSelect = nullptr;
    DUText* txtInput = nullptr;
    /// The location rows of the last query (the rows above the totals).
    int m_locationRows = 0;
    /// The cell of the last accepted double-click.
    int m_targetCol = 0;
    int m_targetRow = 0;
};
