/*
 * Moves the stock of one named goods out of each location and straight back in under new fee
 * terms, so the quantities stay put while the ledger gains rows with the new prices. SetFormMode
 * must come first, because both reads filter by its date and name. Refresh_Sheet fills the matrix
 * and records whether that read failed; ExecuteChange refuses to run after a failure, otherwise
 * reads the matrix again inside its transaction and lets writePairs build the moves from it. Stock
 * is kept per product and location, and cells are summed from it on demand.
 */
#include "movements/rules/FrmCalculation_4.h"

#include <cmath>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "db/OptionValues.h"
#include "db/modMDB_Func.h"
#include "movements/repo/FeeTermChangeRepo.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rows/MovementKind.h"

namespace {

const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

/// A text as the database's NOCASE comparison sees it: A to Z folded, nothing else changed.
QString asciiFolded(const QString& text)
{
    // Only the 26 ASCII letters change, so "ABC가" becomes "abc가". A full Unicode lowercase would
    // also equate accented capitals that NOCASE keeps apart, and would match goods the database
    // treats as different.
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

/// The hash key of a goods group: name and standard folded, apart by a character no name holds.
QString groupKey(const GoodsGroup& group)
{
    // Without the separator, name "ab" with standard "c" and name "a" with standard "bc" would
    // share one key and merge their columns.
    return asciiFolded(group.name) + QChar(0x1F) + asciiFolded(group.stand);
}

// Packs a location into one hash key, site in the upper 32 bits and client in the lower: site 2
// with client 7 gives 8589934599. The quint32 cast keeps a negative client from spreading its sign
// bits over the site half.
quint64 locationKey(StockLocation at)
{
    return (quint64(at.site()) << 32) ^ quint64(quint32(at.client()));
}

/// Thrown inside the transaction when a statement wrote no row: the run is undone.
struct NothingWritten {};

}  // namespace

void FrmCalculation_4::SetFormMode(const QString& sDate, const QString& sProdName)
{
    m_date = sDate;
    m_name = sProdName;
}

bool FrmCalculation_4::namesTheGoods(const GoodsGroup& group) const
{
    // The matrix filter matches names that merely contain the text, so this narrows to equality
    // before anything is written: "abc" accepts "ABC" but not "abc-2".
    return asciiFolded(group.name) == asciiFolded(m_name);
}

void FrmCalculation_4::Refresh_Sheet()
{
    m_readFailed = false;
    try {
        readMatrix();
    } catch (const AppError& error) {
        // A read that broke off midway may have left partial sums, which must not pass for real
        // stock.
        m_stock.clear();
        m_readFailed = true;
        ShowDBQueryFailure(error);
    }
}

void FrmCalculation_4::readMatrix()
{
    const StockMatrixOptions options = StockMatrixOptions::batchChange();
    StockMatrixFilter filter;
    filter.nameContains = m_name;
    filter.officeCode = g_nOfficeCode;
    filter.referenceDate = m_date;
    m_columns.clear();
    m_rows.clear();
    m_columnProducts.clear();
    m_stock.clear();
    m_columns = StockMatrixRepo::goodsGroups(filter);
    m_rows = StockMatrixRepo::locations(options.includeHiddenSites, options.rowOrder);
    m_columnProducts.resize(m_columns.size());
    if (m_columns.empty() || m_rows.empty())
        return;
    // Looks up a product's column by folded name and standard, so differences in ASCII case
    // between the two reads still land in the same column.
    QHash<QString, int> columnByGroup;
    for (int c = 0; c < int(m_columns.size()); ++c)
        columnByGroup.insert(groupKey(m_columns[size_t(c)]), c);
    QHash<qint64, bool> counted;
    for (const StockMatrixRepo::GroupProduct& product : StockMatrixRepo::filteredProducts(filter)) {
        const auto column = columnByGroup.constFind(groupKey(product.group));
        if (column == columnByGroup.constEnd())
            continue;
        m_columnProducts[size_t(*column)].push_back(product.prodCode);
        counted.insert(product.prodCode, true);
    }
    // The ledger read may report products outside the columns; those are dropped, so m_stock holds
    // only products listed in m_columnProducts.
    StockMatrixRepo::readStockSums(filter, options.voucherArrivalDepot, [&](const StockMatrixRepo::StockSum& sum) {
        if (!counted.contains(sum.prodCode))
            return;
        // The first sum for a key creates a zero entry and later ones add to it. An entry
        // therefore exists even when movements cancel out to 0, which is how stockOf tells "zero"
        // from "no movement".
        MovementRepo::StockQty& stock = m_stock[{sum.prodCode, locationKey(sum.at)}];
        stock.count += sum.count;
        stock.grade += sum.grade;
    });
}

std::optional<double> FrmCalculation_4::cell(int row, int column) const
{
    const StockLocation at = m_rows[size_t(row)].at;
    // Stays empty until one product has an entry: entries of 5 and -5 give 0, while no entries at
    // all give nothing. Both indexes must be in range, as they are not checked.
    std::optional<double> total;
    for (const qint64 code : m_columnProducts[size_t(column)]) {
        if (const std::optional<MovementRepo::StockQty> stock = stockOf(code, at))
            total = total.value_or(0) + stock->total();
    }
    return total;
}

std::optional<MovementRepo::StockQty> FrmCalculation_4::stockOf(qint64 prodCode, StockLocation at) const
{
    const auto it = m_stock.constFind({prodCode, locationKey(at)});
    if (it == m_stock.constEnd())
        return std::nullopt;
    return *it;
}

void FrmCalculation_4::writePairs(const QString& sDateEnd, const QString& sDateStart, double dPriceDay, double dPriceMonth,
                                  const QString& sPriceMD, int& pairs)
{
    // Fields common to all rows of the run are set once; the single GetDBNow call gives both
    // halves of each pair the same stamp.
    MovementRow pattern;
    pattern.billm_code = 1;
    pattern.pmove_price_day = dPriceDay;
    pattern.pmove_price_month = dPriceMonth;
    pattern.pmove_price_md = sPriceMD;
    pattern.pmove_bigo = kChangeRemark;
    pattern.audit.insEmp = pattern.audit.editEmp = g_nUserCode;
    pattern.audit.insDate = pattern.audit.editDate = GetDBNow();

    std::vector<MovementRow> moves;
    for (int column = 0; column < int(m_columns.size()); ++column) {
        const GoodsGroup& group = m_columns[size_t(column)];
        if (!namesTheGoods(group))
            continue;
        const std::vector<qint64> codes = FeeTermChangeRepo::codesOfGroup(group);
        for (int row = 0; row < int(m_rows.size()); ++row) {
            // The cell's total decides for the whole location: products at 5 and -5 sum to 0, so
            // neither is moved.
            if (cell(row, column).value_or(0) <= 0)
                continue;
            const StockLocation at = m_rows[size_t(row)].at;
            for (const qint64 code : codes) {
                // A code without an entry counts as zero and is skipped below.
                const MovementRepo::StockQty stock = stockOf(code, at).value_or(MovementRepo::StockQty{});
                // Whole units, halves to even (the default rounding of the floating-point unit).
                const double count = std::nearbyint(stock.count);
                const double grade = std::nearbyint(stock.grade);
                // Tested after rounding: a count of 0.5 and a grade of 0.5 both round to 0, so no
                // pair is written.
                if (count + grade <= 0)
                    continue;
                MovementRow out = pattern;
                out.pmove_check = MovementKind::kOut;
                out.setSource(at);
                out.setDestination(StockLocation::none());
                out.prod_code = code;
                out.pmove_out_count = count;
                out.pmove_out_quality = grade;
                out.pmove_date_access = out.pmove_date_in = sDateEnd;
                MovementRow in = pattern;
                in.pmove_check = MovementKind::kIn;
                in.setSource(StockLocation::none());
                in.setDestination(at);
                in.prod_code = code;
                in.pmove_in_count = count;
                in.pmove_in_quality = grade;
                in.pmove_date_access = in.pmove_date_in = sDateStart;
                moves.push_back(std::move(out));
                moves.push_back(std::move(in));
            }
        }
    }
    // A result of 0 or more abandons the run. Throwing leaves ExecuteChange before its commit, so
    // rows already inserted are rolled back too.
    if (FeeTermChangeRepo::insertStamped(moves) >= 0)
        throw NothingWritten{};
    pairs = int(moves.size() / 2);
}

FeeChangeResult FrmCalculation_4::ExecuteChange(const QString& sDateEnd, const QString& sDateStart, double dPriceDay,
                                                double dPriceMonth, const QString& sPriceMD)
{
    if (m_readFailed) {
        MsgInfo(kSaveFailed);
        return {};
    }
    // Declared outside the try so the error outlives the transaction and can be shown once the
    // lock is released.
    std::optional<AppError> refused;
    bool readRefused = false;
    try {
        DBTransaction transaction;
        // The stock is read again under the write lock: another PC's save since Refresh_Sheet (5 of 10
        // units taken out) is counted, and none can come between this read and the pairs it decides.
        try {
            readMatrix();
        } catch (const AppError&) {
            // Marks the failure as a read, which selects the query box rather than the execute
            // box, then rethrows so that the transaction unwinds.
            readRefused = true;
            throw;
        }
        int pairs = 0;
        writePairs(sDateEnd, sDateStart, dPriceDay, dPriceMonth, sPriceMD, pairs);
        transaction.commit();
        return {true, pairs};
    } catch (const NothingWritten&) {
    } catch (const AppError& error) {
        refused = error;
    }
    // The transaction has ended (rolled back): the messages no longer hold other PCs at the lock.
    if (refused && readRefused)
        ShowDBQueryFailure(*refused);
    else if (refused)
        ShowDBExecuteFailure(*refused);
    MsgInfo(kSaveFailed);
    return {};
}
