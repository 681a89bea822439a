#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/MappedBlocks.h"
#include "core/TextPool.h"
#include "db/TableDef.h"

class DBReadConnection;

/// One movement of the ledger as the fee runs read it: what the spans are built from
/// (calc/rules/EquipmentFees.h) and what the digests of the kept fee states are made of
/// (calc/rules/FeeStateDigest.h), the same whichever read or list it comes from. Its texts are as the
/// engine holds them (UTF-8), valid while the row being read or the list it was taken from is.
struct FeeMove {
    /// The kinds of move the fee runs read, in the order of the moves of one goods on one date.
    enum Kind : quint8 { StockIn = 0, VoucherItem = 1, StockOut = 2 };

    qint64 pmove_code = 0;
    qint64 prod_code = 0;
    quint8 kind = StockIn;
    qint64 out_site = 1;
    qint64 out_client = 1;
    qint64 in_site = 1;
    qint64 in_client = 1;
    /// Leaving count plus leaving second count; arriving count plus arriving second count.
    double out = 0;
    double in = 0;
    /// The fee basis ("월당", "일당", ...) and the prices a month and a day.
    QByteArrayView priceMd;
    double month = 0;
    double day = 0;
    QByteArrayView dateIn;
    QByteArrayView dateEnd;
};

/// Moves kept for the spans, each in 48 bytes: what repeats (goods, places, fee terms, texts) is kept once
/// in the list and named by its position there. A goods with a large share of the ledger (a tenth of ten
/// million moves) is held whole while its spans are built, so each byte of a move counts. Ordered for the
/// spans (sortForSpans), a goods' moves are found at once.
class FeeMoveList {
public:
    /// A place of a move (site and client), and its hash, as the list and the pass over the ledger
    /// (calc/rules/LedgerScan.h) keep each once.
    using Place = std::pair<qint64, qint64>;
    struct PlaceHash {
        size_t operator()(const Place& p) const
        {
            return size_t((quint64(p.first) * 0x9E3779B97F4A7C15ull) ^ (quint64(p.second) + 0x632BE59BD9B4E019ull));
        }
    };

    FeeMoveList();
    ~FeeMoveList();
    FeeMoveList(FeeMoveList&&) noexcept;
    FeeMoveList& operator=(FeeMoveList&&) noexcept;

    /// Makes room for `moves` moves ahead.
    void reserve(size_t moves);
    /// Adds a move, its texts copied into the list's own.
    void add(const FeeMove& move);
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    /// The move at `i`, its texts the list's own.
    FeeMove at(size_t i) const;
    /// Its date alone.
    QByteArrayView dateIn(size_t i) const { return m_texts->utf8[m_entries[i].dateIn]; }

    /// Orders the moves as the spans are built: goods (by code), date (byte by byte), stock-ins before
    /// voucher items before stock-outs, key.
    void sortForSpans();
    /// The positions of goods `code`'s moves, [first, last), in a list ordered for the spans.
    std::pair<size_t, size_t> ofGoods(qint64 code) const;
    /// The codes of the goods of the moves, ascending in a list ordered for the spans.
    const std::vector<qint64>& goodsCodes() const { return m_codes; }

private:
    friend class LedgerScan;
    /// A move: its goods and kind (goods << kKindBits | kind), places, fee terms and texts by position.
    struct Entry {
        qint64 pmove_code;
        double out;
        double in;
        quint32 dateIn;
        quint32 dateEnd;
        quint32 from;
        quint32 into;
        quint32 terms;
        quint32 goodsAndKind;
    };
    static_assert(sizeof(Entry) == 48);
    /// A move's fee terms: its basis (a text's position) and prices.
    struct Terms {
        quint32 priceMd = 0;
        double month = 0;
        double day = 0;
    };
    /// The list's texts, each kept once, by position; apart from the list, so that their pool stays with
    /// them when the list is moved.
    struct Texts {
        std::vector<QString> text;
        std::vector<QByteArray> utf8;
        TextPool pool{text, utf8};
    };
    /// What the list looks up while moves are added.
    struct Lookup;
    static constexpr int kKindBits = 2;

    Lookup& lookup();
    /// Orders the entries whose goods are numbered in the order of their codes.
    void sortEntries();

    std::vector<Entry, LargeListAllocator<Entry>> m_entries;
    std::vector<qint64> m_codes;
    std::vector<Place> m_places;
    std::vector<Terms> m_terms;
    std::unique_ptr<Texts> m_texts;
    /// Once ordered for the spans: where the moves of the goods at each position of m_codes begin, and the
    /// end of the last.
    std::vector<size_t> m_goodsStart;
    std::unique_ptr<Lookup> m_lookup;
};

/// The equipment-fee calculator's read of the movement ledger `product_move` joined with `product`.
/// Failures throw DBQueryError and show nothing (the repository convention of db/modMDB_Func.h).
namespace FeeMoveRepo {

/// Every stock-in, stock-out and voucher item (row 1 and the built-in goods left out) dated up to the
/// end date (an empty date included), of the goods of the classes given (empty: every class), handed
/// to `each` with its goods' class (UTF-8, empty for a goods without one) in the order the spans are built:
/// by goods, date, stock-ins before voucher items before stock-outs, then key. Streamed: nothing of the
/// ledger is kept here.
void forEachMove(const QStringList& classNames, const QString& endDate,
                 const std::function<void(const FeeMove& move, QByteArrayView className)>& each);

/// The same moves, unordered and packed. Throws DBQueryError when the read fails.
FeeMoveList readPacked(const QStringList& classNames, const QString& endDate);

/// Reads stock-ins, stock-outs and voucher items (row 1 left out) of the goods asked for (never the
/// built-in goods) into one packed list, unordered. Each read throws DBQueryError when it fails.
class PackedReader {
public:
    /// Reads on the connection given (for a thread of its own), the program's own when null.
    explicit PackedReader(DBReadConnection* connection = nullptr);
    ~PackedReader();
    PackedReader(const PackedReader&) = delete;
    PackedReader& operator=(const PackedReader&) = delete;

    /// The moves of one goods dated before `before` (byte by byte; an empty or missing date comes
    /// first), through the goods index.
    void ofGoods(qint64 prodCode, const QString& before);
    /// The same for the goods with codes from `firstCode` to `lastCode`, in one read.
    void ofGoodsBefore(qint64 firstCode, qint64 lastCode, const QString& before);
    /// The moves of the goods with codes from `firstCode` to `lastCode` dated from `from` to `to`, both
    /// included (byte by byte), through the goods index: the part of a period of a range of goods.
    void ofGoodsDated(qint64 firstCode, qint64 lastCode, const QString& from, const QString& to);
    /// The moves with keys from `firstKey` to `lastKey` of the goods with codes from `firstCode` to
    /// `lastCode` dated up to `to` (byte by byte; an empty or missing date included), in the ledger's
    /// stored order without an index: a piece of one pass over the whole ledger, which reads every page
    /// of it once where the goods index would fetch row after row.
    void ofKeys(qint64 firstKey, qint64 lastKey, qint64 firstCode, qint64 lastCode, const QString& to);
    /// Keeps only the moves of the goods that `keep` takes, from the next read on.
    void onlyGoods(std::function<bool(qint64 prodCode)> keep);
    /// Hands each move read (of the goods kept) first to `take`, from the next read on, as the row
    /// holds it: one it gives true for goes no further (it is neither kept nor handed on). For a read
    /// that only looks at many of its moves, which need not be packed then.
    void takeFirst(std::function<bool(const FeeMove& move)> take);
    /// Hands each move read (of the goods kept, not taken first) on to `each` as the row holds it,
    /// instead of keeping it, from the next read on.
    void handOn(std::function<void(const FeeMove& move)> each);
    /// The moves kept.
    FeeMoveList& moves();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

/// How many stock-ins and voucher items (row 1 left out) of the goods are dated before `before` (byte by
/// byte; an empty or missing date comes first): the most spans it can have open at that date. Counted in
/// the goods index, on the connection given (the program's own when null).
qint64 openingMovesBefore(DBReadConnection* connection, qint64 prodCode, const QString& before);

/// How many rows of the ledger are dated on or after `from` (byte by byte), counted in the date index.
qint64 movesDatedFrom(const QString& from);

/// The smallest and the largest key of the ledger (0 and -1 when it has no movement).
std::pair<qint64, qint64> keyRange();

/// Up to `count` read connections of their own (db/modMDB_Func.h) for the reads of other threads; none
/// when the open database has no file of its own to read.
std::vector<std::unique_ptr<DBReadConnection>> readConnections(int count);

/// The statement forEachMove runs, for the benchmark's query plan.
BoundStatement movesStatement(const QStringList& classNames, const QString& endDate);

}  // namespace FeeMoveRepo
