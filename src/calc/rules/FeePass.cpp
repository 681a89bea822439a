#include "calc/rules/FeePass.h"

#include <QDataStream>
#include <QHash>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "calc/repo/FeeMoveRepo.h"
#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeState.h"
#include "calc/rules/FeeStateLedgers.h"
#include "calc/rules/LedgerScan.h"
#include "core/AppError.h"
#include "core/FreeMemory.h"
#include "core/RecordSpill.h"
#include "core/WorkerThreads.h"
#include "db/DBErrors.h"
#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"

namespace FeeRuns {

namespace {

/// A state reached for a goods that is to keep one: its goods, its bytes, its tag and the digest of the
/// goods' ledger before its date.
struct NewState {
    qint64 code;
    QByteArray bytes;
    FeeDigest tag;
    FeeDigest ledger;
};

/// The digest of a goods' ledger before a date.
using GoodsLedger = std::pair<qint64, FeeDigest>;

/// What the work on some goods gives: for each span handed to a run, the run, the goods (its position
/// in the goods list) and the run's fees in the order of its periods; the states reached for goods
/// that are to keep one; and the digests of the ledgers of the kept states believed, before the date the
/// run keeps states at and before the earlier date it goes on from.
struct Output {
    struct Record {
        quint32 run;
        quint32 goods;
    };
    std::vector<Record> records;
    std::vector<double> fees;
    std::vector<NewState> states;
    std::vector<GoodsLedger> believed;
    std::vector<GoodsLedger> believedEarlier;
};

/// An output as bytes, to be kept between the runs of one report (DBReadRuns::kept), and back.
template <class T>
void putRaw(QByteArray& to, const std::vector<T>& items)
{
    const auto count = quint32(items.size());
    to.append(reinterpret_cast<const char*>(&count), sizeof count);
    to.append(reinterpret_cast<const char*>(items.data()), qsizetype(items.size() * sizeof(T)));
}

template <class T>
bool takeRaw(QByteArrayView& from, std::vector<T>& items)
{
    quint32 count = 0;
    if (from.size() < qsizetype(sizeof count))
        return false;
    memcpy(&count, from.data(), sizeof count);
    from = from.sliced(sizeof count);
    if (quint64(from.size()) < quint64(count) * sizeof(T))
        return false;
    items.resize(count);
    // An empty list has no memory to copy into: its data() may be null, which memcpy must never be given.
    if (count == 0)
        return true;
    memcpy(items.data(), from.data(), count * sizeof(T));
    from = from.sliced(qsizetype(count * sizeof(T)));
    return true;
}

struct PackedLedger {
    qint64 code;
    FeeDigest digest;
};

void putLedgers(QByteArray& to, const std::vector<GoodsLedger>& ledgers)
{
    std::vector<PackedLedger> packed;
    packed.reserve(ledgers.size());
    for (const auto& [code, digest] : ledgers)
        packed.push_back({code, digest});
    putRaw(to, packed);
}

bool takeLedgers(QByteArrayView& from, std::vector<GoodsLedger>& ledgers)
{
    std::vector<PackedLedger> packed;
    if (!takeRaw(from, packed))
        return false;
    for (const PackedLedger& l : packed)
        ledgers.emplace_back(l.code, l.digest);
    return true;
}

struct PackedState {
    qint64 code;
    FeeDigest tag;
    FeeDigest ledger;
    quint32 bytes;
};

QByteArray packOutput(const Output& out)
{
    QByteArray packed;
    putRaw(packed, out.records);
    putRaw(packed, out.fees);
    std::vector<PackedState> states;
    for (const NewState& state : out.states)
        states.push_back({state.code, state.tag, state.ledger, quint32(state.bytes.size())});
    putRaw(packed, states);
    for (const NewState& state : out.states)
        packed.append(state.bytes);
    putLedgers(packed, out.believed);
    putLedgers(packed, out.believedEarlier);
    return packed;
}

std::optional<Output> unpackOutput(QByteArrayView from)
{
    Output out;
    std::vector<PackedState> states;
    if (!takeRaw(from, out.records) || !takeRaw(from, out.fees) || !takeRaw(from, states))
        return std::nullopt;
    for (const PackedState& state : states) {
        if (from.size() < qsizetype(state.bytes))
            return std::nullopt;
        out.states.push_back({state.code, from.first(state.bytes).toByteArray(), state.tag, state.ledger});
        from = from.sliced(state.bytes);
    }
    if (!takeLedgers(from, out.believed) || !takeLedgers(from, out.believedEarlier) || !from.isEmpty())
        return std::nullopt;
    return out;
}

/// What a pass keeps from one run of a report to the next (DBReadRuns::kept): what it read, the goods of each
/// part, each goods' stamp before its moves were read (GoodsChangeRepo), and every part's output in order.
struct KeptPass {
    /// What the pass read (its parts' statements, on every thread) and the marks before it.
    DBReadRuns::ReadBasis basis;
    struct Part {
        std::vector<FeeStateRepo::Goods> goods;
        /// Each goods' stamp before its moves were read.
        std::vector<qint64> stamps;
    };
    std::vector<Part> parts;
    std::shared_ptr<RecordSpill> outputs;
};

bool sameGoods(const std::vector<FeeStateRepo::Goods>& a, const FeeStateRepo::Goods* b, size_t count)
{
    if (a.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (a[i].code != b[i].code || a[i].className != b[i].className || a[i].classless != b[i].classless)
            return false;
    return true;
}

/// The bytes of the outputs kept in memory before they go to a temporary file, encrypted.
constexpr qsizetype kKeptInMemory = 16 << 20;

/// The moves of one goods in a list ordered for the spans, [first, last).
struct MoveRange {
    const FeeMoveList* list = nullptr;
    size_t first = 0;
    size_t last = 0;
};

MoveRange movesOf(const FeeMoveList& list, qint64 code)
{
    const auto [first, last] = list.ofGoods(code);
    return {&list, first, last};
}

/// Builds the spans of goods item after goods item and hands them to the runs of each end date as the
/// read of the whole ledger would: a run of a group takes the goods' spans as they stand when the
/// goods' moves pass the group's end date (or at the goods' last move). One per thread.
class GoodsWork {
public:
    GoodsWork(const std::vector<EndGroup>& groups, const std::vector<Run>& runs, const QString& keepFrom,
              const QByteArray& stateDate)
        : m_groups(groups), m_runs(runs), m_builder(keepFrom,
                                                    [this](std::vector<FeeSpan>& spans) {
                                                        if (m_lending)
                                                            m_lent = std::move(spans);
                                                    }),
          m_stateDate(stateDate), m_pending(groups.size(), 0)
    {
    }

    /// One goods item (its position in the goods list), from its state at a date (its open spans there)
    /// or from none, with its moves from that date on in order (in up to two ranges, one after the
    /// other). With keepState, the state it reaches at the state date is packed into the output with its
    /// tag, the digest of the goods' ledger before the state date being `ledger` (that before the start's
    /// date; none without a start) and the moves from the start on before the state date.
    void goods(quint32 index, const FeeStateRepo::Goods& g, std::optional<FeeState> start, const FeeDigest& ledger,
               const MoveRange& first, const MoveRange& second, bool keepState, Output& out)
    {
        m_goods = &g;
        m_index = index;
        m_ledger = start ? ledger : FeeDigest();
        m_movedBefore = start && start->movedBefore;
        m_builder.resume(g.code, start ? std::move(start->openSpans) : std::vector<FeeSpan>());
        // Every run takes the moves before the state's date: after them every group holds the goods.
        std::fill(m_pending.begin(), m_pending.end(), char(m_movedBefore ? 1 : 0));
        m_kept = !keepState;
        add(first, out);
        add(second, out);
        if (!m_kept)
            putState(out);
        handPending(nullptr, out);
    }

private:
    /// Adds the moves of a range of the goods in work.
    void add(const MoveRange& range, Output& out)
    {
        for (size_t i = range.first; i < range.last; ++i) {
            const FeeMove move = range.list->at(i);
            const QByteArrayView date = move.dateIn;
            const bool before = date < QByteArrayView(m_stateDate);
            if (!m_kept) {
                if (before) {
                    m_ledger += MoveDigest(move);
                } else {
                    putState(out);
                    m_kept = true;
                }
            }
            m_takers.clear();
            for (size_t t = 0; t < m_groups.size(); ++t)
                if (date <= QByteArrayView(m_groups[t].endUtf8))
                    m_takers.push_back(t);
            if (m_takers.empty())
                continue;
            handPending(&m_takers, out);
            for (size_t t : m_takers)
                m_pending[t] = 1;
            m_movedBefore = m_movedBefore || before;
            m_builder.add(move, m_goods->className);
        }
    }

    /// Puts the state of the goods in work before the move about to be added into the output, tagged.
    void putState(Output& out)
    {
        QByteArray bytes = packState();
        const FeeDigest tag = StateTag(m_goods->code, m_stateDate, m_ledger, bytes);
        out.states.push_back({m_goods->code, std::move(bytes), tag, m_ledger});
    }

    /// The state of the goods in work before the move about to be added. Before the state's date, which
    /// is not after the keep date, the builder lets every span go as it closes, so its spans are the
    /// open ones: they are lent to the state and taken back rather than copied (a goods with a large
    /// share of the ledger has hundreds of thousands).
    QByteArray packState()
    {
        const std::vector<FeeSpan>& spans = m_builder.current();
        if (std::any_of(spans.begin(), spans.end(), [](const FeeSpan& s) { return !s.returned.isEmpty(); }))
            return FeeState{m_builder.openSpans(), m_movedBefore}.pack();
        m_lending = true;
        m_builder.resume(m_goods->code, {});
        m_lending = false;
        FeeState state{std::move(m_lent), m_movedBefore};
        m_lent.clear();
        const QByteArray bytes = state.pack();
        m_builder.resume(m_goods->code, std::move(state.openSpans));
        return bytes;
    }

    /// Hands the builder's spans to the groups that took moves of the goods and have not had them,
    /// but for those still taking.
    void handPending(const std::vector<size_t>* stillTaking, Output& out)
    {
        for (size_t t = 0; t < m_groups.size(); ++t) {
            if (!m_pending[t] || (stillTaking && std::find(stillTaking->begin(), stillTaking->end(), t) != stillTaking->end()))
                continue;
            m_pending[t] = 0;
            hand(m_groups[t], m_builder.current(), out);
        }
    }

    /// A run takes the spans of its classes that its own keep date keeps, each with its fee per period.
    void hand(const EndGroup& group, const std::vector<FeeSpan>& spans, Output& out) const
    {
        if (spans.empty())
            return;
        for (quint32 r : group.runs) {
            const Run& run = m_runs[r];
            if (!run.classNames.isEmpty() && (m_goods->classless || !run.classNames.contains(m_goods->className)))
                continue;
            for (const FeeSpan& span : spans) {
                if (!span.returned.isEmpty() && span.returned < run.keepFrom)
                    continue;
                out.records.push_back({r, m_index});
                for (const SharedFeeSpans::Period& p : run.periods)
                    out.fees.push_back(SpanFee(span, p.from, p.to).value_or(0));
            }
        }
    }

    const std::vector<EndGroup>& m_groups;
    const std::vector<Run>& m_runs;
    FeeSpanBuilder m_builder;
    QByteArray m_stateDate;
    std::vector<char> m_pending;
    std::vector<size_t> m_takers;
    const FeeStateRepo::Goods* m_goods = nullptr;
    quint32 m_index = 0;
    /// The goods in work had a move before the state's date; its state was packed (or is not kept).
    bool m_movedBefore = false;
    /// The digest of the goods' ledger before the state's date as far as its moves were added.
    FeeDigest m_ledger;
    bool m_kept = false;
    /// The builder's spans while they are lent to a state (packState).
    bool m_lending = false;
    std::vector<FeeSpan> m_lent;
};

/// Hands the outputs of the goods' work to the runs' sinks on the calling thread, in order.
class Replay {
public:
    Replay(const std::vector<SharedFeeSpans::FeeSink>& sinks, const std::vector<Run>& runs,
           const std::vector<FeeStateRepo::Goods>& goods)
        : m_sinks(sinks), m_runs(runs), m_goods(goods)
    {
    }
    void operator()(const Output& out) const
    {
        size_t fee = 0;
        for (const Output::Record& r : out.records) {
            const FeeStateRepo::Goods& g = m_goods[r.goods];
            m_sinks[r.run](g.code, g.className, out.fees.data() + fee);
            fee += m_runs[r.run].periods.size();
        }
    }

private:
    const std::vector<SharedFeeSpans::FeeSink>& m_sinks;
    const std::vector<Run>& m_runs;
    const std::vector<FeeStateRepo::Goods>& m_goods;
};

/// The goods of one part of the work.
constexpr size_t kPartGoods = 64;
/// The goods that start from their first move are read in passes over the ledger when they are one in
/// kScanShare of the goods or more, each pass holding about kScanBytes of moves packed (kScanBytesPerMove
/// each, as a rule: ten million moves in two passes, so that what a pass holds leaves room for the spans
/// of a goods with a large share of the ledger).
constexpr size_t kScanShare = 4;
constexpr double kScanBytes = 96.0 * (1 << 20);
constexpr double kScanBytesPerMove = 12;
/// The goods with a state are read in passes over the ledger too when those whose ledger's digest is not
/// known are many and one in kDigestScanShare of the register's goods or more: the digests of their states
/// want every move of them before the state's date, which the goods index fetches row by row.
constexpr size_t kDigestScanShare = 8;

/// The whole pass: the goods, the end groups, the runs and their sinks, and how the goods start.
class Pass {
public:
    Pass(std::vector<EndGroup> groups, std::vector<Run> runs, std::vector<SharedFeeSpans::FeeSink> sinks, QString keepFrom,
         SharedFeeSpans::Progress progress, bool handOnLater)
        : m_groups(std::move(groups)), m_runs(std::move(runs)), m_sinks(std::move(sinks)), m_keepFrom(std::move(keepFrom)),
          m_progress(std::move(progress)), m_handOnLater(handOnLater)
    {
    }

    /// What the read left to be done after the report's other reads (handOnLater): the parts kept by the
    /// run before handed on, the states and outputs kept; nothing when it left nothing.
    bool leftToHandOn() const { return bool(m_handOn); }
    void handOnLeft()
    {
        const std::function<void()> handOn = std::move(m_handOn);
        m_handOn = nullptr;
        handOn();
        finish();
    }

    /// Every movement up to the latest end date read at once, each goods from its first move; nothing
    /// kept. For dates the states do not serve, or a database without them.
    void onWholeLedger(const QStringList& classNames, const QString& endDate)
    {
        FeeMoveList moves = FeeMoveRepo::readPacked(classNames, endDate);
        moves.sortForSpans();
        // The goods and their classes, read after their moves: every goods a move was read of is there.
        m_goods = FeeStateRepo::goods(classNames);
        GoodsWork work(m_groups, m_runs, m_keepFrom, QByteArray());
        const Replay replay(m_sinks, m_runs, m_goods);
        Output out;
        for (size_t g = 0; g < m_goods.size(); ++g) {
            const MoveRange range = movesOf(moves, m_goods[g].code);
            if (range.first == range.last)
                continue;
            work.goods(quint32(g), m_goods[g], std::nullopt, FeeDigest(), range, MoveRange{}, false, out);
            replay(out);
            out.records.clear();
            out.fees.clear();
        }
    }

    /// From the states kept at the first day of the year of the earliest keep date: the goods are worked
    /// on in parts by several threads, every goods starting from its state (or from an earlier kept
    /// state's date, or from its first move when it has none or its state's tag fails). Each part reads
    /// its goods' moves from that day (or that earlier date) to the latest end date through the goods
    /// index, and the digests of the ledger its states are checked against; or, when the run's goods
    /// are many, passes over the ledger read every goods' moves from its state's date on (all of them
    /// for a goods without a state) and digest those before it, so that no goods' moves are fetched row
    /// by row. Where this process knows the digests of the goods' ledgers before those dates as they stand
    /// (nothing was committed since it read or counted them, calc/rules/FeeStateLedgers.h), the states'
    /// tags are checked against those, and the goods' moves before the dates are not read at all.
    void fromStates(const QStringList& classNames, const QString& endDate)
    {
        m_stateDate = m_keepFrom.left(4) + QStringLiteral("-01-01");
        m_mark = DBCommitMarkNow();
        m_goods = FeeStateRepo::goods(classNames);
        m_wholeRegister = classNames.isEmpty();
        const QHash<qint64, QString> latest = FeeStateRepo::latestDates(m_stateDate);
        // An earlier date kept for many goods (the year before, when a new year began) is worth reading
        // its moves for all goods; goods with no state or an older one read their own moves.
        QHash<QString, qsizetype> earlier;
        for (const FeeStateRepo::Goods& g : m_goods) {
            const QString date = latest.value(g.code);
            if (!date.isEmpty() && date != m_stateDate)
                ++earlier[date];
        }
        for (auto e = earlier.constBegin(); e != earlier.constEnd(); ++e) {
            const bool recent = e.key().left(4).toInt() >= m_stateDate.left(4).toInt() - 3;
            if (recent && e.value() * 10 >= qsizetype(m_goods.size())
                && (m_baseDate.isEmpty() || e.value() > earlier.value(m_baseDate)))
                m_baseDate = e.key();
        }
        m_readFrom = m_baseDate.isEmpty() ? m_stateDate : m_baseDate;
        m_start.resize(m_goods.size());
        for (size_t i = 0; i < m_goods.size(); ++i) {
            const QString date = latest.value(m_goods[i].code);
            m_start[i] =
                date == m_stateDate ? Start::Kept : (!m_baseDate.isEmpty() && date == m_baseDate ? Start::Earlier : Start::First);
        }

        m_endDate = endDate;
        m_stateUtf8 = m_stateDate.toUtf8();
        m_baseUtf8 = m_baseDate.toUtf8();
        // A read that ends before the state's date does not reach the state.
        m_keepsStates = m_endDate.toUtf8() >= m_stateUtf8;
        m_known = FeeStateLedgers::at(m_stateDate, m_mark);
        if (!m_baseDate.isEmpty())
            m_knownEarlier = FeeStateLedgers::at(m_baseDate, m_mark);

        const size_t parts = (m_goods.size() + kPartGoods - 1) / kPartGoods;
        m_outputs.assign(parts, std::nullopt);
        keepParts(classNames, endDate, parts);
        // What the parts read, on whatever thread, is what the pass kept read.
        const ReadTables::Recording recording = m_basis.recording();
        // From the parts kept by the run before, only those whose goods changed are read again, each
        // through the goods index.
        const bool fromKept = m_kept && m_kept->outputs;
        if (!fromKept && DBReadRuns::current() == DBReadRuns::Run::Settling)
            DBReadRuns::noteReadAgain(qint64(m_goods.size()));
        const std::vector<std::pair<size_t, size_t>> rounds =
            fromKept ? std::vector<std::pair<size_t, size_t>>() : scanRounds(parts);
        // Inside a write transaction the reads must see what it wrote: they stay on the program's connection.
        int threads = DBInWriteTransaction() ? 1 : SharedFeeSpans::threads();
        threads = int(std::min<size_t>(size_t(threads), std::max<size_t>(parts, 1)));
        std::vector<std::unique_ptr<DBReadConnection>> connections;
        if (threads > 1)
            connections = FeeMoveRepo::readConnections(threads);
        LedgerScan scan(connections, [this] { stepProgress(); });
        m_progressTotal = qint64(parts + rounds.size() * size_t(scan.pieces()));
        if (m_progress)
            m_progress(0, m_progressTotal);
        if (fromKept)
            runKept(parts, connections);
        else if (rounds.empty())
            runParts(0, parts, connections);
        else
            tableGoodsByCode();
        for (const auto& [from, to] : rounds) {
            // Every goods of these parts takes its moves from one pass; those before its state's date are
            // digested there instead (or let go, where their digest is known).
            std::vector<qint64> codes;
            std::vector<QByteArray> digestBefore;
            std::vector<char> digestKnown;
            for (size_t g = from * kPartGoods; g < std::min(m_goods.size(), to * kPartGoods); ++g) {
                codes.push_back(m_goods[g].code);
                digestBefore.push_back(startDate(g));
                digestKnown.push_back(knownLedger(g) ? 1 : 0);
            }
            // The round's parts hold the moves as they stood when its pass began, or later.
            if (!m_newParts.empty()) {
                const qint64 stamp = DBReadRuns::ReadBasis::stampNow();
                for (size_t p = from; p < to; ++p)
                    m_newParts[p].stamps.assign(m_newParts[p].goods.size(), stamp);
            }
            scan.read(
                from, kPartGoods, std::move(codes), m_endDate, [this](qint64 code) { return goodsInScan(code); },
                std::move(digestBefore), std::move(digestKnown));
            m_scan = &scan;
            runParts(from, to, connections);
            m_scan = nullptr;
            // What the round's threads let go lies free in their heaps: handed back to the system before
            // the next pass reads, so that the next round does not stand on top of it.
            ReturnFreeMemory();
        }
        if (!m_handOn)
            finish();
    }

    /// What the pass keeps once it has handed everything on: the parts' outputs for the next run, and,
    /// after the report's last read, the states reached.
    void finish()
    {
        if (m_kept) {
            m_kept->basis = m_basis;
            m_kept->parts = std::move(m_newParts);
            m_kept->outputs = m_newOutputs->ok() ? std::move(m_newOutputs) : nullptr;
        }
        // Kept once the run has read everything: a write never stands between its reads. Each waits
        // with its tag before its bytes. The digests of the ledgers that the run read or counted are
        // remembered at a mark where they hold: that of the run's start when nothing has been committed
        // since, or the one right after the states' write when nothing else was.
        DBAfterReads([date = m_stateDate, earlierDate = m_baseDate, states = std::move(m_waiting), mark = m_mark,
                      ledgers = std::move(m_ledgers), earlier = std::move(m_ledgersEarlier)]() mutable {
            try {
                std::optional<DBCommitMark> holds;
                if (!states->empty())
                    FeeStateRepo::store(
                        date,
                        [&states](const auto& each) {
                            return states->read([&each](qint64 code, QByteArrayView record) {
                                if (record.size() >= FeeDigest::kBytes)
                                    each(code, record.sliced(FeeDigest::kBytes), record.first(FeeDigest::kBytes));
                            });
                        },
                        mark, &holds);
                // Inside a transaction of the caller's, what it wrote may yet be rolled back.
                if (!holds && !DBInTransaction() && DBCommitMarkNow() == mark)
                    holds = mark;
                if (!holds)
                    return;
                FeeStateLedgers::remember(date, *holds, std::move(ledgers));
                if (!earlierDate.isEmpty() && !earlier.empty())
                    FeeStateLedgers::remember(earlierDate, *holds, std::move(earlier));
            } catch (...) {
                // Remembered only to go faster: the next run reads the ledger.
            }
        });
    }

private:
    enum class Start : quint8 { Kept, Earlier, First };

    /// The date of the state a goods starts from (UTF-8), empty for one that starts from its first move.
    const QByteArray& startDate(size_t goods) const
    {
        static const QByteArray none;
        switch (m_start[goods]) {
        case Start::Kept: return m_stateUtf8;
        case Start::Earlier: return m_baseUtf8;
        case Start::First: break;
        }
        return none;
    }

    /// The digest of a goods' ledger before the date of the state it starts from, when this process knows
    /// it as the ledger stands.
    std::optional<FeeDigest> knownLedger(size_t goods) const
    {
        const FeeStateLedgers::Known* known = nullptr;
        switch (m_start[goods]) {
        case Start::Kept: known = m_known.get(); break;
        case Start::Earlier: known = m_knownEarlier.get(); break;
        case Start::First: break;
        }
        return known ? known->of(m_goods[goods].code) : std::nullopt;
    }

    /// The position of a goods of the pass, -1 for a code the run does not take: looked up for every move
    /// of a pass over the ledger, in a table by code where the codes lie close together.
    int goodsInScan(qint64 code) const
    {
        if (!m_goodsByCode.empty()) {
            if (code < m_goods.front().code)
                return -1;
            const quint64 at = quint64(code) - quint64(m_goods.front().code);
            return at < m_goodsByCode.size() ? m_goodsByCode[size_t(at)] : -1;
        }
        const auto g = std::lower_bound(m_goods.begin(), m_goods.end(), code,
                                        [](const FeeStateRepo::Goods& goods, qint64 c) { return goods.code < c; });
        if (g == m_goods.end() || g->code != code)
            return -1;
        return int(g - m_goods.begin());
    }

    /// Makes the table of goodsInScan when the codes span at most a few times their number.
    void tableGoodsByCode()
    {
        if (m_goods.empty())
            return;
        // Without sign: codes far apart do not overflow.
        const quint64 span = quint64(m_goods.back().code) - quint64(m_goods.front().code);
        if (span >= quint64(4 * m_goods.size() + 1024))
            return;
        m_goodsByCode.assign(size_t(span) + 1, -1);
        for (size_t i = 0; i < m_goods.size(); ++i)
            m_goodsByCode[size_t(quint64(m_goods[i].code) - quint64(m_goods.front().code))] = qint32(i);
    }

    /// The parts whose goods are taken from passes over the ledger, in rounds of parts whose kept moves
    /// fit kScanBytes; none when the goods index reads their moves for less: the goods that start from
    /// their first move are few, and so are the goods with a state whose ledger's digest is not known
    /// (or they are a small share of the register): each move of theirs before the state's date would be
    /// fetched for its digest row by row.
    std::vector<std::pair<size_t, size_t>> scanRounds(size_t parts) const
    {
        const auto first = size_t(std::count(m_start.begin(), m_start.end(), Start::First));
        const size_t others = m_goods.size() - first;
        size_t unknown = 0;
        for (size_t g = 0; g < m_goods.size(); ++g)
            if (m_start[g] != Start::First && !knownLedger(g))
                ++unknown;
        const bool firstMany = first >= kPartGoods && first * kScanShare >= m_goods.size();
        const bool othersMany =
            unknown >= kPartGoods && (m_wholeRegister || m_goods.size() * kDigestScanShare >= size_t(FeeStateRepo::goodsCount()));
        if (!firstMany && !othersMany)
            return {};
        const auto [firstKey, lastKey] = FeeMoveRepo::keyRange();
        const double keys = lastKey < firstKey ? 0 : double(lastKey) - double(firstKey) + 1;
        // A pass keeps every move of the goods that start from their first move, and those of the others
        // from the date they start from on: the share of the ledger dated from it.
        double kept = double(first);
        if (others > 0 && keys > 0)
            kept += double(others) * std::min(1.0, double(FeeMoveRepo::movesDatedFrom(m_readFrom)) / keys);
        const double moves = keys * kept / double(m_goods.size());
        const auto rounds = std::clamp<size_t>(size_t(moves * kScanBytesPerMove / kScanBytes) + 1, 1, parts);
        std::vector<std::pair<size_t, size_t>> list;
        for (size_t r = 0; r < rounds; ++r)
            list.emplace_back(parts * r / rounds, parts * (r + 1) / rounds);
        return list;
    }

    void stepProgress()
    {
        if (m_progress)
            m_progress(++m_progressDone, m_progressTotal);
    }

    /// The parts from `from` to before `to`, on the connections' threads (none: on the calling thread).
    void runParts(size_t from, size_t to, std::vector<std::unique_ptr<DBReadConnection>>& connections)
    {
        if (connections.empty())
            runAlone(from, to);
        else
            runOnThreads(from, to, connections);
    }

    /// A kept state believed: its bytes, the most spans its goods can have open and the digest of its
    /// goods' ledger before its date.
    struct Believed {
        QByteArray bytes;
        quint64 mostSpans = FeeState::kAnySpans;
        FeeDigest ledger;
    };

    /// The work on one part of the goods, on a connection (the program's own when null).
    Output part(size_t index, DBReadConnection* connection)
    {
        const size_t first = index * kPartGoods;
        const size_t last = std::min(m_goods.size(), first + kPartGoods);
        if (!m_newParts.empty() && !m_scan)
            m_newParts[index].stamps.assign(last - first, DBReadRuns::ReadBasis::stampNow(connection));
        return goodsOfPart(index, first, last, connection);
    }

    /// The work on the goods from `first` to before `last` (of part `index`, or one goods of it when read
    /// again without a pass over the ledger).
    Output goodsOfPart(size_t index, size_t first, size_t last, DBReadConnection* connection)
    {
        Output out;
        // From a pass over the ledger every goods' moves from its start's date on, and the digests of
        // those before it.
        const FeeMoveList scanned = m_scan ? m_scan->take(index) : FeeMoveList();
        bool anyState = false;
        for (size_t i = first; i < last; ++i)
            anyState = anyState || m_start[i] != Start::First;
        // Each kept state whose tag holds, and the goods' ledger digest before its date.
        QHash<qint64, Believed> kept;
        QHash<qint64, Believed> earlier;
        QStringList dates{m_stateDate};
        if (!m_baseDate.isEmpty())
            dates.append(m_baseDate);
        // Those this process knows as the ledger stands, else those of the pass over the ledger (none
        // other is believed), or those read here through the goods index.
        LedgerDigestOf known;
        if (m_scan || m_known || m_knownEarlier)
            known = [this](qint64 code, const QString& date) -> std::optional<FeeDigest> {
                const int g = goodsInScan(code);
                if (g < 0 || startDate(size_t(g)).isEmpty() || date.toUtf8() != startDate(size_t(g)))
                    return std::nullopt;
                if (const std::optional<FeeDigest> ledger = knownLedger(size_t(g)))
                    return ledger;
                return m_scan ? std::optional<FeeDigest>(m_scan->ledgerDigest(size_t(g))) : std::nullopt;
            };
        if (anyState)
            ReadKeptStates(
                connection, m_goods[first].code, m_goods[last - 1].code, dates,
                [&](const KeptFeeState& k) {
                    (k.date == m_stateDate ? kept : earlier).insert(k.code, {k.bytes.toByteArray(), k.mostSpans, k.ledger});
                },
                KeptStateTrust::Tagged, known, m_scan ? UnknownLedger::Distrusted : UnknownLedger::Read);
        std::vector<std::optional<FeeState>> starts(last - first);
        std::vector<FeeDigest> ledgers(last - first);
        for (size_t i = first; i < last; ++i) {
            if (m_start[i] == Start::First)
                continue;
            const FeeStateRepo::Goods& g = m_goods[i];
            const bool fromKept = m_start[i] == Start::Kept;
            const Believed b = (fromKept ? kept : earlier).value(g.code);
            starts[i - first] = FeeState::unpack(b.bytes, g.code, g.className, fromKept ? m_stateDate : m_baseDate, b.mostSpans);
            ledgers[i - first] = b.ledger;
            if (starts[i - first])
                (fromKept ? out.believed : out.believedEarlier).emplace_back(g.code, b.ledger);
        }
        // The goods without a start read their own moves before the date their other moves begin (that
        // of their state in a pass over the ledger, which gives a goods without one all of its moves): a
        // run of such goods side by side in one read (a statement per goods costs more than the moves of
        // most goods).
        FeeMoveRepo::PackedReader own(connection);
        size_t runFrom = last;
        QString runBefore;
        const auto readRun = [&](size_t end) {
            if (runFrom == last)
                return;
            if (end - runFrom == 1)
                own.ofGoods(m_goods[runFrom].code, runBefore);
            else
                own.ofGoodsBefore(m_goods[runFrom].code, m_goods[end - 1].code, runBefore);
            runFrom = last;
        };
        for (size_t i = first; i < last; ++i) {
            const bool reads = !starts[i - first] && !(m_scan && m_start[i] == Start::First);
            const QString before = m_scan ? QString::fromUtf8(startDate(i)) : m_readFrom;
            if (runFrom != last && (!reads || before != runBefore))
                readRun(i);
            if (reads && runFrom == last) {
                runFrom = i;
                runBefore = before;
            }
        }
        readRun(last);
        FeeMoveList& ownMoves = own.moves();
        ownMoves.sortForSpans();
        GoodsWork work(m_groups, m_runs, m_keepFrom, m_stateUtf8);
        if (m_scan) {
            for (size_t i = first; i < last; ++i) {
                const FeeStateRepo::Goods& g = m_goods[i];
                const bool fromKept = starts[i - first] && m_start[i] == Start::Kept;
                const MoveRange history = starts[i - first] ? MoveRange{} : movesOf(ownMoves, g.code);
                work.goods(quint32(i), g, std::move(starts[i - first]), ledgers[i - first], history, movesOf(scanned, g.code),
                           !fromKept && m_keepsStates, out);
            }
            return out;
        }
        // The part's moves of the period, read through the goods index: memory follows the part.
        FeeMoveRepo::PackedReader period(connection);
        period.ofGoodsDated(m_goods[first].code, m_goods[last - 1].code, m_readFrom, m_endDate);
        FeeMoveList& periodMoves = period.moves();
        periodMoves.sortForSpans();
        for (size_t i = first; i < last; ++i) {
            const FeeStateRepo::Goods& g = m_goods[i];
            MoveRange moves = movesOf(periodMoves, g.code);
            const bool fromKept = starts[i - first] && m_start[i] == Start::Kept;
            if (fromKept) {
                // The period's read may begin before the state's date: the state holds those moves.
                while (moves.first != moves.last && periodMoves.dateIn(moves.first) < QByteArrayView(m_stateUtf8))
                    ++moves.first;
            }
            const MoveRange history = starts[i - first] ? MoveRange{} : movesOf(ownMoves, g.code);
            work.goods(quint32(i), g, std::move(starts[i - first]), ledgers[i - first], history, moves,
                       !fromKept && m_keepsStates, out);
        }
        return out;
    }

    void runAlone(size_t from, size_t to)
    {
        const Replay replay(m_sinks, m_runs, m_goods);
        for (size_t p = from; p < to; ++p) {
            Output out = part(p, nullptr);
            replay(out);
            keep(p, out);
            stepProgress();
        }
    }

    /// The parts are taken by the threads in order, at most a few ahead of the replay on the calling
    /// thread. A part that fails (anything thrown, memory running out too) stops the others and fails the
    /// pass.
    void runOnThreads(size_t from, size_t parts, std::vector<std::unique_ptr<DBReadConnection>>& connections)
    {
        std::mutex mutex;
        std::condition_variable changed;
        size_t next = from;
        size_t replayed = from;
        bool stop = false;
        const size_t ahead = connections.size();
        const auto worker = [&](int thread) {
            DBReadConnection* connection = connections[size_t(thread)].get();
            std::unique_lock lock(mutex);
            for (;;) {
                changed.wait(lock, [&] { return stop || next >= parts || next < replayed + ahead; });
                if (stop || next >= parts)
                    return;
                const size_t index = next++;
                lock.unlock();
                std::optional<Output> out;
                StopAllOnFailure(mutex, changed, stop, [&] { out = part(index, connection); });
                lock.lock();
                m_outputs[index] = std::move(out);
                changed.notify_all();
            }
        };
        const auto replayInOrder = [&] {
            const Replay replay(m_sinks, m_runs, m_goods);
            StopAllOnFailure(mutex, changed, stop, [&] {
                for (size_t p = from; p < parts; ++p) {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || m_outputs[p].has_value(); });
                    if (stop)
                        return;
                    Output out = std::move(*m_outputs[p]);
                    m_outputs[p].reset();
                    replayed = p + 1;
                    changed.notify_all();
                    lock.unlock();
                    replay(out);
                    keep(p, out);
                    stepProgress();
                }
            });
        };
        WorkerThreads::instance().run(int(connections.size()), worker, replayInOrder);
    }

    /// In a run of DBReadOneState (outside a write transaction, whose own writes no stamp tells of), what
    /// the run before kept for the same pass, and the goods of this run's parts to keep with their outputs.
    void keepParts(const QStringList& classNames, const QString& endDate, size_t parts)
    {
        if (DBReadRuns::current() == DBReadRuns::Run::None || DBInWriteTransaction())
            return;
        QByteArray key;
        {
            QDataStream out(&key, QIODevice::WriteOnly);
            out << classNames << endDate << m_keepFrom << quint32(m_groups.size());
            for (const EndGroup& g : m_groups)
                out << g.endDate << QList<quint32>(g.runs.begin(), g.runs.end());
            for (const Run& r : m_runs) {
                out << r.classNames << r.keepFrom << quint32(r.periods.size());
                for (const SharedFeeSpans::Period& period : r.periods)
                    out << period.from << period.to;
            }
        }
        m_kept = DBReadRuns::kept<KeptPass>(key);
        // The parts kept are taken goods by goods only where nothing else the pass read was written since;
        // then this run reads on their basis (and adds to what it read).
        if (m_kept->outputs && m_kept->basis.holds(true)) {
            m_basis = m_kept->basis;
        } else {
            m_kept->outputs.reset();
            m_kept->parts.clear();
            m_basis = DBReadRuns::ReadBasis::before();
        }
        m_newParts.assign(parts, {});
        for (size_t p = 0; p < parts; ++p) {
            const size_t first = p * kPartGoods;
            const size_t last = std::min(m_goods.size(), first + kPartGoods);
            m_newParts[p].goods.assign(m_goods.begin() + qsizetype(first), m_goods.begin() + qsizetype(last));
        }
        m_newOutputs = std::make_shared<RecordSpill>(kKeptInMemory);
    }

    /// What becomes of each part kept by the run before: taken as it is (its goods the same, and none of them
    /// stamped since it was read), taken but for some goods read again on their own, or read again whole.
    struct Reuse {
        enum Kind : quint8 { Whole, SomeGoods, None };
        std::vector<Kind> parts;
        /// The goods (positions in the goods list) read again on their own, ascending.
        std::vector<size_t> goods;
    };
    Reuse reusable(size_t parts) const
    {
        Reuse reuse;
        reuse.parts.assign(parts, Reuse::None);
        const std::vector<KeptPass::Part>& old = m_kept->parts;
        std::optional<qint64> lowest;
        for (size_t p = 0; p < std::min(parts, old.size()); ++p) {
            const size_t first = p * kPartGoods;
            const size_t count = std::min(m_goods.size(), first + kPartGoods) - first;
            if (sameGoods(old[p].goods, m_goods.data() + first, count) && old[p].stamps.size() == count) {
                reuse.parts[p] = Reuse::Whole;
                for (const qint64 stamp : old[p].stamps)
                    lowest = std::min(lowest.value_or(stamp), stamp);
            }
        }
        if (!lowest)
            return reuse;
        const QHash<qint64, qint64> changed = DBReadRuns::ReadBasis::goodsStampedSince(*lowest);
        for (size_t p = 0; p < parts; ++p) {
            if (reuse.parts[p] != Reuse::Whole)
                continue;
            std::vector<size_t> goods;
            for (size_t i = 0; i < old[p].goods.size(); ++i)
                if (changed.value(old[p].goods[i].code, 0) > old[p].stamps[i])
                    goods.push_back(p * kPartGoods + i);
            // A part with many goods changed is read again whole: one read of its goods costs less.
            if (goods.size() * 4 > old[p].goods.size()) {
                reuse.parts[p] = Reuse::None;
            } else if (!goods.empty()) {
                reuse.parts[p] = Reuse::SomeGoods;
                reuse.goods.insert(reuse.goods.end(), goods.begin(), goods.end());
            }
        }
        return reuse;
    }

    /// The output of a part kept, with the goods read again on their own in their places: their records,
    /// fees, states and ledgers replace what the part held of them.
    Output spliced(size_t part, const Output& old, std::map<size_t, Output>& fresh) const
    {
        const size_t first = part * kPartGoods;
        const size_t last = std::min(m_goods.size(), first + kPartGoods);
        Output out;
        size_t oldRecord = 0;
        size_t oldFee = 0;
        for (size_t g = first; g < last; ++g) {
            const auto own = fresh.find(g);
            // The old records of the goods, in order (every goods' records follow each other).
            const size_t from = oldRecord;
            size_t fees = 0;
            while (oldRecord < old.records.size() && old.records[oldRecord].goods == g) {
                fees += m_runs[old.records[oldRecord].run].periods.size();
                ++oldRecord;
            }
            const Output& source = own == fresh.end() ? old : own->second;
            if (own == fresh.end()) {
                out.records.insert(out.records.end(), old.records.begin() + qsizetype(from),
                                   old.records.begin() + qsizetype(oldRecord));
                out.fees.insert(out.fees.end(), old.fees.begin() + qsizetype(oldFee),
                                old.fees.begin() + qsizetype(oldFee + fees));
            } else {
                out.records.insert(out.records.end(), source.records.begin(), source.records.end());
                out.fees.insert(out.fees.end(), source.fees.begin(), source.fees.end());
            }
            oldFee += fees;
            const qint64 code = m_goods[g].code;
            for (const NewState& state : source.states)
                if (state.code == code)
                    out.states.push_back(state);
            for (const GoodsLedger& ledger : source.believed)
                if (ledger.first == code)
                    out.believed.push_back(ledger);
            for (const GoodsLedger& ledger : source.believedEarlier)
                if (ledger.first == code)
                    out.believedEarlier.push_back(ledger);
        }
        return out;
    }

    /// The parts from the outputs kept by the run before, but for the goods that changed: those are read
    /// again first (on the connections' threads; a part with many of them whole, the others on their own),
    /// then every part is handed on in order.
    void runKept(size_t parts, std::vector<std::unique_ptr<DBReadConnection>>& connections)
    {
        Reuse reuse = reusable(parts);
        // What is read again: a part whole (its index), or one goods (parts + its position).
        std::vector<size_t> work;
        qint64 readAgain = qint64(reuse.goods.size());
        for (size_t p = 0; p < parts; ++p) {
            if (reuse.parts[p] == Reuse::None) {
                work.push_back(p);
                readAgain += qint64(std::min(m_goods.size(), (p + 1) * kPartGoods) - p * kPartGoods);
            }
        }
        DBReadRuns::noteReadAgain(readAgain);
        for (const size_t g : reuse.goods)
            work.push_back(parts + g);
        std::vector<std::optional<Output>> read(work.size());
        std::vector<qint64> readStamps(work.size(), 0);
        const auto readOne = [&](size_t i, DBReadConnection* connection) {
            if (work[i] < parts) {
                read[i] = part(work[i], connection);
                return;
            }
            const size_t g = work[i] - parts;
            readStamps[i] = DBReadRuns::ReadBasis::stampNow(connection);
            read[i] = goodsOfPart(g / kPartGoods, g, g + 1, connection);
        };
        if (connections.empty() || work.size() < 2) {
            for (size_t i = 0; i < work.size(); ++i)
                readOne(i, nullptr);
        } else {
            std::mutex mutex;
            std::condition_variable changed;
            size_t next = 0;
            bool stop = false;
            const auto worker = [&](int thread) {
                DBReadConnection* connection = connections[size_t(thread)].get();
                for (;;) {
                    size_t i = 0;
                    {
                        const std::lock_guard lock(mutex);
                        if (stop || next >= work.size())
                            return;
                        i = next++;
                    }
                    StopAllOnFailure(mutex, changed, stop, [&] { readOne(i, connection); });
                }
            };
            WorkerThreads::instance().run(int(std::min(connections.size(), work.size())), worker, [] {});
        }
        // The goods read on their own by part, and the parts read whole, in order; a part kept keeps the
        // stamps of its goods but for those read again.
        for (size_t p = 0; p < parts; ++p)
            if (reuse.parts[p] != Reuse::None)
                m_newParts[p].stamps = m_kept->parts[p].stamps;
        // Every goods changed is read again: the parts are handed on from what was read, at once or once the
        // report has read everything else (handOnLater), the file let go.
        if (!m_handOnLater) {
            handOnKept(parts, reuse, work, read, readStamps);
            return;
        }
        m_handOn = [this, parts, reuse = std::move(reuse), work = std::move(work), read = std::move(read),
                    readStamps = std::move(readStamps)]() mutable { handOnKept(parts, reuse, work, read, readStamps); };
    }

    /// The parts kept by the run before handed on in order, with the parts and goods read again in their
    /// places (runKept).
    void handOnKept(size_t parts, const Reuse& reuse, const std::vector<size_t>& work, std::vector<std::optional<Output>>& read,
                    const std::vector<qint64>& readStamps)
    {
        std::vector<std::map<size_t, Output>> freshGoods(parts);
        std::vector<std::pair<size_t, Output*>> wholeParts;
        for (size_t i = 0; i < work.size(); ++i) {
            if (work[i] < parts) {
                wholeParts.emplace_back(work[i], &*read[i]);
                continue;
            }
            const size_t g = work[i] - parts;
            freshGoods[g / kPartGoods].emplace(g, std::move(*read[i]));
            m_newParts[g / kPartGoods].stamps[g % kPartGoods] = readStamps[i];
        }
        const Replay replay(m_sinks, m_runs, m_goods);
        size_t next = 0;
        size_t nextWhole = 0;
        const auto handOn = [&](size_t p, const Output& out) {
            replay(out);
            keep(p, out);
            stepProgress();
        };
        const auto handOnWholeBefore = [&](size_t end) {
            for (; nextWhole < wholeParts.size() && wholeParts[nextWhole].first < end; ++nextWhole)
                handOn(wholeParts[nextWhole].first, *wholeParts[nextWhole].second);
        };
        bool whole = true;
        const bool readBack = m_kept->outputs->read([&](qint64 key, QByteArrayView bytes) {
            const auto p = size_t(key);
            if (!whole || p >= parts || reuse.parts[p] == Reuse::None || p < next)
                return;
            handOnWholeBefore(p);
            std::optional<Output> out = unpackOutput(bytes);
            if (!out) {
                whole = false;
                return;
            }
            handOn(p, reuse.parts[p] == Reuse::SomeGoods ? spliced(p, *out, freshGoods[p]) : *out);
            next = p + 1;
        });
        // Every part kept was handed back: those that were not are no longer to be read in their order.
        for (size_t p = 0; p < parts && whole; ++p)
            whole = reuse.parts[p] == Reuse::None || p < next;
        if (!readBack || !whole)
            throw AppError(DBError::kFileAccess,
                           QStringLiteral("보고서를 만드는 중에 임시 파일을 다시 읽지 못했습니다. 다시 실행하십시오."),
                           AppError::Words::Own);
        handOnWholeBefore(parts);
    }

    /// Adds a part's states to those to be kept, and the digests of its ledgers to those to remember; and
    /// the part's output to those kept for the next run.
    void keep(size_t part, const Output& out)
    {
        if (m_newOutputs)
            m_newOutputs->add(qint64(part), packOutput(out));
        for (const NewState& state : out.states) {
            m_waiting->add(state.code, state.tag.bytes() + state.bytes);
            m_ledgers.emplace_back(state.code, state.ledger);
        }
        m_ledgers.insert(m_ledgers.end(), out.believed.begin(), out.believed.end());
        m_ledgersEarlier.insert(m_ledgersEarlier.end(), out.believedEarlier.begin(), out.believedEarlier.end());
    }

    std::vector<EndGroup> m_groups;
    std::vector<Run> m_runs;
    std::vector<SharedFeeSpans::FeeSink> m_sinks;
    QString m_keepFrom;
    std::vector<FeeStateRepo::Goods> m_goods;
    QString m_stateDate;
    QString m_baseDate;
    QString m_readFrom;
    QString m_endDate;
    QByteArray m_stateUtf8;
    QByteArray m_baseUtf8;
    /// The run takes every goods of the register (no class chosen).
    bool m_wholeRegister = false;
    std::vector<Start> m_start;
    std::vector<std::optional<Output>> m_outputs;
    DBCommitMark m_mark;
    /// The states to be kept once the report has read everything: those of a large ledger (several
    /// kilobytes a goods) wait in a temporary file, encrypted.
    std::shared_ptr<RecordSpill> m_waiting = std::make_shared<RecordSpill>(SharedFeeSpans::statesInMemory());
    /// The read reaches the state's date: the goods without a state believed keep the one they reach.
    bool m_keepsStates = false;
    /// What this process knows of the goods' ledgers before the state's date and the earlier one.
    std::shared_ptr<const FeeStateLedgers::Known> m_known;
    std::shared_ptr<const FeeStateLedgers::Known> m_knownEarlier;
    /// The digests of the goods' ledgers before the state's date (of the states believed and kept) and
    /// before the earlier one (of the states believed there).
    std::vector<GoodsLedger> m_ledgers;
    std::vector<GoodsLedger> m_ledgersEarlier;
    /// The pass over the ledger that read the moves of the round in work, if any.
    LedgerScan* m_scan = nullptr;
    std::vector<qint32> m_goodsByCode;
    /// What the runs of the report keep for this pass, and what this run keeps for the next (none outside
    /// the runs of DBReadOneState).
    std::shared_ptr<KeptPass> m_kept;
    DBReadRuns::ReadBasis m_basis;
    std::vector<KeptPass::Part> m_newParts;
    std::shared_ptr<RecordSpill> m_newOutputs;
    SharedFeeSpans::Progress m_progress;
    /// The parts kept by the run before are handed on after the report's other reads (handOnLeft).
    bool m_handOnLater = false;
    std::function<void()> m_handOn;
    qint64 m_progressDone = 0;
    qint64 m_progressTotal = 0;
};

}  // namespace

std::function<void()> RunPass(std::vector<EndGroup> groups, std::vector<Run> runs, std::vector<SharedFeeSpans::FeeSink> sinks,
                              const QString& keepFrom, SharedFeeSpans::Progress progress, const QStringList& classNames,
                              const QString& endDate, bool fromStates, bool handOnLater)
{
    auto pass =
        std::make_shared<Pass>(std::move(groups), std::move(runs), std::move(sinks), keepFrom, std::move(progress), handOnLater);
    if (fromStates)
        pass->fromStates(classNames, endDate);
    else
        pass->onWholeLedger(classNames, endDate);
    if (pass->leftToHandOn())
        return [pass] {
            pass->handOnLeft();
            ReturnFreeMemory();
        };
    pass.reset();
    // What the pass's threads let go lies free in their heaps: handed back before the report goes on.
    ReturnFreeMemory();
    return {};
}

}  // namespace FeeRuns
