#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "calc/repo/FeeMoveRepo.h"
#include "calc/rules/FeeStateDigest.h"

class DBReadConnection;

/// One pass over the movement ledger in its stored order, for a run that needs the whole history of many
/// goods (which the goods index would fetch row after row, each from a page of its own): the ledger's
/// keys are split into pieces that the program's worker threads read side by side, each on a read
/// connection of its own, and every move read is packed into about a dozen bytes with the part of the
/// run its goods belongs to, until the run takes the part's moves: what repeats (places, fee terms,
/// texts) is named by its position in a list of the thread, a goods' fee terms in a list of the goods.
class LedgerScan {
public:
    /// The pieces read by `connections` (none: the program's connection alone, on the calling thread).
    /// `pieceDone` is called on the calling thread as each piece has been read.
    LedgerScan(std::vector<std::unique_ptr<DBReadConnection>>& connections, std::function<void()> pieceDone);
    ~LedgerScan();

    /// How many pieces each pass is split into.
    int pieces() const { return m_pieces; }

    /// One pass: the moves dated up to `to` (as FeeMoveRepo::PackedReader reads them) of the goods that
    /// `goodsOf` finds (its position in the goods list of the run, -1 for one the pass does not take)
    /// among `codes`, the codes of the goods of the parts from `firstPart` on, ascending, `partGoods` to a
    /// part (the last one fewer; at most kMostPartGoods): goods i of the list belongs to part i / partGoods. What an earlier pass
    /// read and was not taken goes. Where `digestBefore` gives a goods of the list a date (UTF-8; none
    /// when empty or not given), its moves dated before it are not kept but summed into the digest of its
    /// ledger before that date (calc/rules/FeeStateDigest.h, ledgerDigest), or only let go where
    /// `digestKnown` marks the goods (its caller knows that digest). Throws what a piece's read threw
    /// (DBQueryError, or std::bad_alloc when memory ran out), once every piece has stopped.
    void read(size_t firstPart, size_t partGoods, std::vector<qint64> codes, const QString& to,
              const std::function<int(qint64 prodCode)>& goodsOf, std::vector<QByteArray> digestBefore = {},
              std::vector<char> digestKnown = {});

    /// The digest of the moves dated before its date in `digestBefore` of the goods at `goods` in the goods
    /// list of the run (one of the last pass's parts).
    FeeDigest ledgerDigest(size_t goods) const
    {
        const size_t at = goods - m_firstPart * m_partGoods;
        return goods >= m_firstPart * m_partGoods && at < m_digests.size() ? m_digests[at] : FeeDigest();
    }

    /// The moves the last pass read for a part, ordered for the spans, every goods of the part among the
    /// list's goods; they are let go here. Safe on several threads at once for different parts.
    FeeMoveList take(size_t part);

    /// The most goods of a part.
    static constexpr size_t kMostPartGoods = 65536;

    /// The keys from `firstKey` to `lastKey` split into `pieces` runs of consecutive keys whose sizes
    /// differ by one at most: the first and last key of run `piece`, nullopt when it has none (more
    /// pieces than keys) or the range is empty. Every key the engine allows, negative ones and the
    /// whole range of 64 bits included.
    static std::optional<std::pair<qint64, qint64>> keysOfPiece(qint64 firstKey, qint64 lastKey, int piece, int pieces);

private:
    struct Slabs;
    struct Thread;
    /// Sums the digests the threads made.
    void sumDigests();
    std::vector<std::unique_ptr<DBReadConnection>>& m_connections;
    std::function<void()> m_pieceDone;
    int m_pieces = 1;
    size_t m_firstPart = 0;
    size_t m_partGoods = 1;
    /// The codes of the goods of the pass's parts.
    std::vector<qint64> m_codes;
    std::vector<QByteArray> m_digestBefore;
    std::vector<char> m_digestKnown;
    std::vector<FeeDigest> m_digests;
    std::unique_ptr<Slabs> m_slabs;
    std::vector<std::unique_ptr<Thread>> m_threads;
};
