#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "calc/repo/FeeMoveRepo.h"

class DBReadConnection;

/// One pass over the movement ledger in its stored order, for a run that needs the whole history of many
/// goods (which the goods index would fetch row after row, each from a page of its own): the ledger's
/// keys are split into pieces that the program's worker threads read side by side, each on a read
/// connection of its own, and the pieces' moves are merged into one list ordered for the spans.
class LedgerScan {
public:
    /// The pieces read by `connections` (none: the program's connection alone, on the calling thread).
    /// `pieceDone` is called on the calling thread as each piece has been read.
    LedgerScan(std::vector<std::unique_ptr<DBReadConnection>>& connections, std::function<void()> pieceDone);

    /// How many pieces each pass is split into.
    int pieces() const { return m_pieces; }

    /// The moves (as FeeMoveRepo::PackedReader reads them) of the goods with codes from `firstCode` to
    /// `lastCode` that `keep` takes, dated up to `to`, ordered for the spans. Throws what a piece's read
    /// threw (DBQueryError, or std::bad_alloc when memory ran out), once every piece has stopped.
    PackedFeeMoves read(qint64 firstCode, qint64 lastCode, const QString& to, const std::function<bool(qint64)>& keep);

private:
    std::vector<std::unique_ptr<DBReadConnection>>& m_connections;
    std::function<void()> m_pieceDone;
    int m_pieces = 1;
};
