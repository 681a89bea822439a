#pragma once
#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "movements/repo/MovementRepo.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rows/StockMatrixOptions.h"

/// What a run of ExecuteChange did.
struct FeeChangeResult {
    /// The pairs were written and committed (also when there was nothing to write).
    bool saved = false;
    /// The out/in pairs written.
    int pairs = 0;
};

/// The worker of the batch change of fee terms (caption "물품 정보 변경을 위해 이용할 계산 Form"). It is
/// never shown, so it is a plain object: the change makes one per run, gives it the expiry date and the
/// goods name (SetFormMode), lets it lay out the stock of those goods (Refresh_Sheet) and has it write
/// the change (ExecuteChange).
///
/// Its matrix is that of the batch change (StockMatrixOptions::batchChange; BuildStockMatrix makes the
/// same one for showing): one row per `client_site` location, hidden sites included, by client code then
/// site code; one column per goods group of the user's business place whose name or alias contains the
/// goods name; each cell the count plus grade as of the date, of every business place's products of the
/// group. The worker keeps it per product from one read of the ledger by the stock rule (vouchers counted
/// at (2, 7)): the change moves those same quantities, so one rule chooses a location and counts what
/// leaves it.
class FrmCalculation_4 {
public:
    /// The text every row of a change carries in `pmove_bigo`.
    static inline const QString kChangeRemark = QStringLiteral("일당, 월당, 사용료 변경");

    /// The base date ("YYYY-MM-DD") and the goods name of the run.
    void SetFormMode(const QString& sDate, const QString& sProdName);

    /// Builds the matrix from the database. A refused read shows the database layer's query box; the
    /// run then writes nothing.
    void Refresh_Sheet();

    /// Writes the change, in one write transaction that first reads the matrix again, so that the
    /// quantities moved are those of the ledger the pairs are written to: for every goods column whose name equals the goods
    /// name (as the database compares texts; goods that only contain it are left alone), every location
    /// row whose cell holds stock (the depot's row included), and every product of that name and
    /// standard of any business place in ascending code, whose count c and grade g there as of the base
    /// date (each rounded to a whole number, halves to even) add up to more than 0: an out-move "출고"
    /// of c and g from the location to (1, 1) dated sDateEnd, then an in-move "입고" of c and g from
    /// (1, 1) back to it dated sDateStart, both with the new fees and basis, `pmove_bigo` "일당, 월당,
    /// 사용료 변경", the logged-in user and one database time. No log rows.
    ///
    /// The first statement that fails or writes no row rolls everything back; then the database
    /// layer's box (when the database refused) and "수정된 내용이 없거나, 자료저장을 실패하였습니다." show
    /// and nothing stays written.
    FeeChangeResult ExecuteChange(const QString& sDateEnd, const QString& sDateStart, double dPriceDay, double dPriceMonth,
                                  const QString& sPriceMD);

    const std::vector<GoodsGroup>& columns() const { return m_columns; }
    const std::vector<StockMatrixRepo::LocationRow>& rows() const { return m_rows; }
    /// The count plus grade of a cell; nothing for a cell that no movement reaches.
    std::optional<double> cell(int row, int column) const;
    /// The count and grade of a product of a column at a location as of the base date; nothing for a
    /// product and location no movement reaches.
    std::optional<MovementRepo::StockQty> stockOf(qint64 prodCode, StockLocation at) const;

private:
    /// Reads the columns, the locations and the stock of the run. Throws AppError when a read is refused.
    void readMatrix();
    bool namesTheGoods(const GoodsGroup& group) const;
    void writePairs(const QString& sDateEnd, const QString& sDateStart, double dPriceDay, double dPriceMonth,
                    const QString& sPriceMD, int& pairs);

    QString m_date;
    QString m_name;
    std::vector<GoodsGroup> m_columns;
    std::vector<StockMatrixRepo::LocationRow> m_rows;
    /// The products of each column, of every business place.
    std::vector<std::vector<qint64>> m_columnProducts;
    QHash<std::pair<qint64, quint64>, MovementRepo::StockQty> m_stock;
    bool m_readFailed = false;
};
