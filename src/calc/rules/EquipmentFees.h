#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "calc/repo/FeeMoveRepo.h"
#include "core/TextPool.h"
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
///
/// The cost of a movement does not grow with the spans its goods item has (a common item of a centre,
/// clamps or pipes, carries a large share of the ledger and has hundreds of thousands of spans): the
/// open spans are also kept per location, oldest first, so that a movement out reads those of its
/// source only, and the rest of a split span is linked in right after it instead of moved into the
/// middle of a list. The spans are put in their order when they are asked for (current(), the sink).
class FeeSpanBuilder {
public:
    /// Takes the kept spans of one goods item, in order, when the builder moves on from it.
    using GoodsSink = std::function<void(std::vector<FeeSpan>& spans)>;
    explicit FeeSpanBuilder(QString keepFrom) : m_keepFrom(std::move(keepFrom)) {}
    /// A builder that hands each goods item's spans on instead of keeping them: finish() then gives nothing.
    FeeSpanBuilder(QString keepFrom, GoodsSink sink) : m_keepFrom(std::move(keepFrom)), m_sink(std::move(sink)) {}
    /// Adds a move of goods of the class given (what its spans show as theirs).
    void add(const FeeMove& move, const QString& className);
    /// Goes on with a goods item from the spans it had open at a date (openSpans() of a builder that
    /// took all its earlier moves) instead of from none: its moves from that date on then build what
    /// the builder that took every move of it builds, but for the spans closed before that date.
    void resume(qint64 prodCode, std::vector<FeeSpan> openSpans);
    /// The spans of the goods of the last move added, as they stand after it (the kept ones, in order);
    /// valid until the next call.
    const std::vector<FeeSpan>& current();
    /// Those of them still open (no return date), in order.
    std::vector<FeeSpan> openSpans() const;
    /// Every kept span, the open ones included; the builder is spent.
    std::vector<FeeSpan> finish();

private:
    /// The open spans at one location, by their places in m_spans, in the order of the goods' spans;
    /// kGone marks one closed since, which is dropped when such marks outnumber the rest.
    struct Queue {
        std::vector<quint32> spans;
        /// Every entry before it is gone.
        size_t head = 0;
        size_t gone = 0;
    };
    struct LocationHash {
        size_t operator()(const StockLocation& at) const noexcept;
    };
    static constexpr quint32 kNone = ~quint32(0);
    static constexpr quint32 kGone = ~quint32(0);

    void flushGoods();
    /// Starts a goods item over: no spans, nothing indexed.
    void clearGoods();
    /// Takes `q` back from the open spans of a location dated on or before `date`, oldest first; true
    /// when it took from any.
    bool takeBack(Queue& queue, const QString& date, double q);
    /// Puts a span in a free place of m_spans and links it in after `after` (kNone: first); its place.
    quint32 place(FeeSpan&& span, quint32 after);
    /// Unlinks a span and frees its place.
    void letGo(quint32 slot);
    /// Lets go the spans closed before keepFrom, after a move that closed some.
    void letGoClosed();
    Queue& queueAt(const StockLocation& at);
    /// Puts m_spans in the spans' order, without free places, and the queues' entries with them.
    void putInOrder();
    /// Links the spans of m_spans in the order they stand in.
    void indexInOrder();

    QString m_keepFrom;
    GoodsSink m_sink;
    /// The texts of the moves as the spans hold them, each kept once.
    std::unique_ptr<TextPool> m_texts = std::make_unique<TextPool>();
    qint64 m_goods = -1;
    /// The spans of the current goods, linked in their order: the order they were opened in, the rest
    /// of a split span right after it. Places of spans let go are reused.
    std::vector<FeeSpan> m_spans;
    std::vector<quint32> m_next;
    std::vector<quint32> m_previous;
    quint32 m_first = kNone;
    quint32 m_last = kNone;
    std::vector<quint32> m_free;
    /// m_spans holds the spans in their order, without free places.
    bool m_inOrder = true;
    std::unordered_map<StockLocation, quint32, LocationHash> m_queueOf;
    std::vector<Queue> m_queues;
    /// The spans a move out dated before keepFrom closes, let go with the move.
    std::vector<quint32> m_closing;
    /// Spans were resumed closed before keepFrom: they go with the first that a move lets go.
    bool m_resumedClosed = false;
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
