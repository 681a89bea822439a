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
#include "db/TableDef.h"

class DBReadConnection;

/// One movement of the ledger as the equipment-fee calculator reads it.
struct FeeMove {
    qint64 pmove_code = 0;
    qint64 prod_code = 0;
    QString prod_classname;
    QString pmove_check;
    qint64 out_site = 1;
    qint64 out_client = 1;
    qint64 in_site = 1;
    qint64 in_client = 1;
    double outCount = 0;
    double outQuality = 0;
    double inCount = 0;
    double inQuality = 0;
    QString pmove_price_md;
    double pmove_price_month = 0;
    double pmove_price_day = 0;
    QString pmove_date_in;
    QString pmove_date_end;
};

/// A move as the span builder reads it, with its texts as the engine holds them (UTF-8, valid while the
/// list it comes from is): what the digests of the kept fee states are made of (calc/rules/FeeStateDigest.h),
/// the same from every list the fee runs read.
struct FeeMoveFields {
    qint64 pmove_code = 0;
    /// 0 a stock-in, 1 a voucher item, 2 a stock-out.
    quint8 kind = 0;
    qint64 out_site = 1;
    qint64 out_client = 1;
    qint64 in_site = 1;
    qint64 in_client = 1;
    /// Leaving count plus leaving second count; arriving count plus arriving second count.
    double out = 0;
    double in = 0;
    QByteArrayView priceMd;
    double month = 0;
    double day = 0;
    QByteArrayView dateIn;
    QByteArrayView dateEnd;
};

/// The moves forEachMove hands on, in the ledger's stored order and packed for a report's one read of
/// the ledger: every text that repeats (fee bases, dates, class names) is kept once in `texts`, each move
/// names it by its position there.
struct PackedFeeMoves {
    struct Move {
        qint64 pmove_code = 0;
        qint64 prod_code = 0;
        qint64 out_site = 1;
        qint64 out_client = 1;
        qint64 in_site = 1;
        qint64 in_client = 1;
        /// Leaving count plus leaving second count; arriving count plus arriving second count.
        double out = 0;
        double in = 0;
        double pmove_price_month = 0;
        double pmove_price_day = 0;
        quint32 dateIn = 0;
        quint32 dateEnd = 0;
        quint32 className = 0;
        quint32 priceMd = 0;
        /// 0 a stock-in, 1 a voucher item, 2 a stock-out: the order of the moves of one goods on one date.
        quint8 kind = 0;
        /// The goods has no class at all (its class reads "").
        bool classNull = false;
    };
    std::vector<Move, LargeListAllocator<Move>> moves;
    /// The distinct texts, and each as the engine holds it (UTF-8), by which the engine orders them.
    std::vector<QString> texts;
    std::vector<QByteArray> utf8;

    /// Orders the moves as the spans are built: goods, date (byte by byte), stock-ins before voucher
    /// items before stock-outs, key.
    void sortForSpans();
    /// A move as the span builder takes it; its goods' class is left as `into` holds it.
    void fill(const Move& m, FeeMove& into) const;
    /// A move's fields, its texts as held here.
    FeeMoveFields fields(const Move& m) const
    {
        return {m.pmove_code, m.kind,          m.out_site,          m.out_client,      m.in_site,      m.in_client,    m.out,
                m.in,         utf8[m.priceMd], m.pmove_price_month, m.pmove_price_day, utf8[m.dateIn], utf8[m.dateEnd]};
    }
    /// The kind of movement of a move's kind (Move::kind).
    static const QString& kindText(quint8 kind);
};

/// Orders moves as the spans are built: by goods (`goodsOf` a move, ascending), date (`rank` of its text,
/// the texts' order by their bytes), stock-ins before voucher items before stock-outs, key.
template <class Moves, class GoodsOf>
void SortMovesForSpans(Moves& moves, const std::vector<quint32>& rank, GoodsOf goodsOf)
{
    using Move = typename Moves::value_type;
    std::sort(moves.begin(), moves.end(), [&rank, &goodsOf](const Move& a, const Move& b) {
        if (goodsOf(a) != goodsOf(b))
            return goodsOf(a) < goodsOf(b);
        if (a.dateIn != b.dateIn)
            return rank[a.dateIn] < rank[b.dateIn];
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.pmove_code < b.pmove_code;
    });
}

/// The equipment-fee calculator's read of the movement ledger `product_move` joined with `product`.
/// Failures throw DBQueryError and show nothing (the repository convention of db/modMDB_Func.h).
namespace FeeMoveRepo {

/// Every stock-in, stock-out and voucher item (row 1 and the built-in goods left out) dated up to the
/// end date (an empty date included), of the goods of the classes given (empty: every class), handed
/// to `each` in the order the spans are built: by goods, date, stock-ins before voucher items before
/// stock-outs, then key. Streamed: nothing of the ledger is kept here.
void forEachMove(const QStringList& classNames, const QString& endDate, const std::function<void(const FeeMove&)>& each);

/// The same moves, unordered and packed. Throws DBQueryError when the read fails.
PackedFeeMoves readPacked(const QStringList& classNames, const QString& endDate);

/// Reads stock-ins, stock-outs and voucher items (row 1 left out) of the goods asked for (never the
/// built-in goods) into one packed list, unordered, their texts kept once across the reads; the goods' classes are left
/// to the caller (className 0, classNull false). Each read throws DBQueryError when it fails.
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
    void takeFirst(std::function<bool(qint64 prodCode, const FeeMoveFields& move)> take);
    /// Hands each move read on to `each` instead of keeping it, from the next read on (its texts are
    /// kept all the same: moves().texts holds them by the move's positions).
    void handOn(std::function<void(const PackedFeeMoves::Move&)> each);
    PackedFeeMoves& moves();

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
