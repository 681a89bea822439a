#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "calc/repo/FeeMoveRepo.h"
#include "movements/rows/StockLocation.h"

/// The equipment usage fees over a period: the spans during which a quantity of a goods item stood at a
/// charged location, and their fees. Shared by the equipment-fee calculator and the performance figures.
///
/// Spans are built from the ledger in date order per goods item (on one date stock-ins, then voucher
/// items, then stock-outs, then by key): a stock-in or a voucher item opens a span at its destination
/// with its own fee terms; a voucher item or a stock-out closes, first in, first out, the open spans
/// of its goods at its source whose start is on or before its date, splitting the last one it takes
/// only in part; what is left of it is dropped. Purchases and sales open and close nothing. Spans are
/// opened only at charged locations: never at (1, 1), where stock-outs lead, nor at the company's own
/// depot (site 2 with client 2 or 7). A voucher item brings its sent counts (at the depot (2, 7) the
/// voucher entry fills the received counts, but no span stands there).

/// One span of a quantity of goods at a location.
struct FeeSpan {
    qint64 pmove_code = 0;
    qint64 prod_code = 0;
    QString prod_classname;
    StockLocation at{SiteCode(1), ClientCode(1)};
    double quantity = 0;
    QString pmove_price_md;
    double pmove_price_month = 0;
    double pmove_price_day = 0;
    /// The date of the movement that opened the span.
    QString start;
    /// The date of the movement that closed it; "" while open.
    QString returned;
    QString pmove_date_end;
};

/// True for a location whose spans earn usage fees: not (1, 1), not the depot (2, 2) or (2, 7).
bool IsChargedLocation(StockLocation at);

/// The spans of one pass over the ledger: moves up to endDate of the classes given (empty: all). Closed
/// spans that ended before keepFrom are let go while reading (they earn nothing from keepFrom on), so
/// the memory follows the open spans and those of the period, not the ledger. Throws AppError when the
/// read fails.
std::vector<FeeSpan> BuildFeeSpans(const QStringList& classNames, const QString& keepFrom, const QString& endDate);

/// Adds one movement to spans being built; BuildFeeSpans runs it over the ledger, tests over a list.
class FeeSpanBuilder {
public:
    /// Takes the kept spans of one goods item, in order, when the builder moves on from it.
    using GoodsSink = std::function<void(std::vector<FeeSpan>& spans)>;
    explicit FeeSpanBuilder(QString keepFrom) : m_keepFrom(std::move(keepFrom)) {}
    /// A builder that hands each goods item's spans on instead of keeping them: finish() then gives nothing.
    FeeSpanBuilder(QString keepFrom, GoodsSink sink) : m_keepFrom(std::move(keepFrom)), m_sink(std::move(sink)) {}
    void add(const FeeMove& move);
    /// Goes on with a goods item from the spans it had open at a date (openSpans() of a builder that
    /// took all its earlier moves) instead of from none: its moves from that date on then build what
    /// the builder that took every move of it builds, but for the spans closed before that date.
    void resume(qint64 prodCode, std::vector<FeeSpan> openSpans);
    /// The spans of the goods of the last move added, as they stand after it (the kept ones, in order).
    const std::vector<FeeSpan>& current() const { return m_current; }
    /// Those of them still open (no return date), in order.
    std::vector<FeeSpan> openSpans() const;
    /// Every kept span, the open ones included; the builder is spent.
    std::vector<FeeSpan> finish();

private:
    void flushGoods();
    QString m_keepFrom;
    GoodsSink m_sink;
    qint64 m_goods = -1;
    /// The spans of the current goods in the order they were opened.
    std::vector<FeeSpan> m_current;
    std::vector<FeeSpan> m_done;
};

/// Billable months of a span within one period: in one calendar month 1 from 5 days on, else 0;
/// over several, the first and the last month count 1 from 5 days on, every month between counts 1.
/// An end before the start counts 0.
int CountFeeMonths(const QDate& start, const QDate& end);
/// Billable days: in one calendar month its real days; over several, the first and the last month
/// their days up to 30, every month between 30. An end before the start counts 0.
int CountFeeDays(const QDate& start, const QDate& end);

/// The fee of a span within the period from periodStart to periodEnd: the span runs from the later of
/// its start and periodStart to the earliest of its return date, its fee end date and periodEnd;
/// "월당" months × month price × quantity, "일당" days × day price × quantity, no basis or "미적용" 0;
/// nullopt (read 0) for any other basis. Never negative for non-negative prices and quantities.
std::optional<double> SpanFee(const FeeSpan& span, const QString& periodStart, const QString& periodEnd);
