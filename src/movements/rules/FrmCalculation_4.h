#pragma once
#include <QHash>
#include <QString>
#include <optional>
#include <utility>

#include "movements/repo/MovementRepo.h"
#include "movements/rules/StockMatrix.h"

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
/// The matrix is the stock matrix of the batch change (StockMatrixOptions::batchChange): one row per
/// `client_site` location, hidden sites included, one column per goods group of the user's business
/// place whose name or alias contains the goods name, each cell the count plus grade as of the date.
/// Beside it the worker keeps, from the same read of the ledger by the same stock rule and as of the same
/// date, the count and grade of every product of exactly that name at every location: the change moves
/// those quantities, so a location is chosen and its quantities counted by one rule.
class FrmCalculation_4 {
public:
    /// The text every row of a change carries in `pmove_bigo`.
    static inline const QString kChangeRemark = QStringLiteral("일당, 월당, 사용료 변경");

    /// The base date ("YYYY-MM-DD") and the goods name of the run.
    void SetFormMode(const QString& sDate, const QString& sProdName);

    /// Builds the matrix and the stock beside it from the database. A refused read shows the database
    /// layer's query box; the run then writes nothing.
    void Refresh_Sheet();

    /// Writes the change, in one write transaction: for every goods column whose name equals the goods
    /// name (as the database compares texts; goods that only contain it are left alone), every location
    /// row whose cell holds stock (the hidden depot row included), and every product of that name and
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

    const StockMatrix& matrix() const { return m_matrix; }

    /// The count and grade of a product at a location as of the base date, for the products of exactly
    /// the goods name; nothing for a product and location no movement reaches.
    std::optional<MovementRepo::StockQty> stockOf(qint64 prodCode, StockLocation at) const;

private:
    bool namesTheGoods(const GoodsGroup& group) const;
    void writePairs(const QString& sDateEnd, const QString& sDateStart, double dPriceDay, double dPriceMonth,
                    const QString& sPriceMD, int& pairs);

    QString m_date;
    QString m_name;
    StockMatrix m_matrix;
    QHash<std::pair<qint64, quint64>, MovementRepo::StockQty> m_stock;
    bool m_readFailed = false;
};
