#include "calc/rules/LedgerScan.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "core/WorkerThreads.h"
#include "db/modMDB_Func.h"

namespace {

/// Pieces per thread: a thread that finishes early takes another while the slowest reads its last.
constexpr int kPiecesPerThread = 4;

}  // namespace

LedgerScan::LedgerScan(std::vector<std::unique_ptr<DBReadConnection>>& connections, std::function<void()> pieceDone)
    : m_connections(connections), m_pieceDone(std::move(pieceDone)),
      m_pieces(connections.empty() ? 1 : int(connections.size()) * kPiecesPerThread)
{
}

PackedFeeMoves LedgerScan::read(qint64 firstCode, qint64 lastCode, const QString& to, const std::function<bool(qint64)>& keep)
{
    const auto [firstKey, lastKey] = FeeMoveRepo::keyRange();
    const qint64 span = lastKey - firstKey + 1;
    const auto readPiece = [&](int piece, DBReadConnection* connection) {
        FeeMoveRepo::PackedReader reader(connection);
        reader.onlyGoods(keep);
        const qint64 from = firstKey + span * piece / m_pieces;
        const qint64 until = firstKey + span * (piece + 1) / m_pieces - 1;
        if (from <= until)
            reader.ofKeys(from, until, firstCode, lastCode, to);
        return std::move(reader.moves());
    };
    std::vector<std::optional<PackedFeeMoves>> pieces(static_cast<size_t>(m_pieces));
    if (m_connections.empty()) {
        for (int piece = 0; piece < m_pieces; ++piece) {
            pieces[size_t(piece)] = readPiece(piece, nullptr);
            m_pieceDone();
        }
    } else {
        std::mutex mutex;
        std::condition_variable changed;
        int next = 0;
        int done = 0;
        bool stop = false;
        const auto worker = [&](int thread) {
            for (;;) {
                int piece = 0;
                {
                    const std::lock_guard lock(mutex);
                    if (stop || next == m_pieces)
                        return;
                    piece = next++;
                }
                std::optional<PackedFeeMoves> moves;
                try {
                    moves = readPiece(piece, m_connections[size_t(thread)].get());
                } catch (...) {
                    const std::lock_guard lock(mutex);
                    stop = true;
                    changed.notify_all();
                    throw;
                }
                const std::lock_guard lock(mutex);
                pieces[size_t(piece)] = std::move(moves);
                ++done;
                changed.notify_all();
            }
        };
        const auto reportPieces = [&] {
            int reported = 0;
            std::unique_lock lock(mutex);
            while (reported < m_pieces) {
                changed.wait(lock, [&] { return stop || done > reported; });
                if (stop)
                    return;
                const int now = done;
                lock.unlock();
                try {
                    for (; reported < now; ++reported)
                        m_pieceDone();
                } catch (...) {
                    lock.lock();
                    stop = true;
                    changed.notify_all();
                    throw;
                }
                lock.lock();
            }
        };
        WorkerThreads::instance().run(int(m_connections.size()), worker, reportPieces);
    }
    // Room for all at once in the first piece's list, the others let go as they are taken: the memory
    // of the pass and of one piece at most.
    size_t total = 0;
    for (const std::optional<PackedFeeMoves>& piece : pieces)
        total += piece->moves.size();
    PackedFeeMoves all = std::move(*pieces.front());
    all.moves.reserve(total);
    for (size_t p = 1; p < pieces.size(); ++p)
        all.append(std::move(*pieces[p]));
    all.sortForSpans();
    return all;
}
