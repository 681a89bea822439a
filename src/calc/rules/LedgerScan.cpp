#include "calc/rules/LedgerScan.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/ByteCodec.h"
#include "core/MappedBlocks.h"
#include "core/TextPool.h"
#include "core/WorkerThreads.h"
#include "db/modMDB_Func.h"

namespace {

/// Pieces per thread: a thread that finishes early takes another while the slowest reads its last.
constexpr int kPiecesPerThread = 4;

/// A move's fee terms: its basis (a text's position) and prices, kept once per thread.
struct Terms {
    quint32 priceMd = 0;
    double month = 0;
    double day = 0;
    bool operator==(const Terms& o) const
    {
        return priceMd == o.priceMd && std::memcmp(&month, &o.month, sizeof month) == 0
               && std::memcmp(&day, &o.day, sizeof day) == 0;
    }
};

struct TermsHash {
    size_t operator()(const Terms& t) const
    {
        quint64 m = 0;
        quint64 d = 0;
        std::memcpy(&m, &t.month, sizeof m);
        std::memcpy(&d, &t.day, sizeof d);
        return size_t((m * 0x9E3779B97F4A7C15ull) ^ (d + 0x632BE59BD9B4E019ull + (quint64(t.priceMd) << 32)));
    }
};

}  // namespace

/// Bytes kept in chunks taken from slabs of memory mapped on their own (allocateBlock), so that all of
/// it goes back to the system when the pass is over, however the chunks of the parts interleave.
class Slabs {
public:
    static constexpr size_t kSlab = size_t(4) << 20;
    static constexpr qsizetype kChunk = 4096;
    Slabs() = default;
    Slabs(const Slabs&) = delete;
    Slabs& operator=(const Slabs&) = delete;
    ~Slabs()
    {
        for (char* slab : m_slabs)
            freeBlock(slab, kSlab);
    }
    char* chunk()
    {
        if (m_left < size_t(kChunk)) {
            m_slabs.push_back(static_cast<char*>(allocateBlock(kSlab)));
            m_next = m_slabs.back();
            m_left = kSlab;
        }
        char* chunk = m_next;
        m_next += kChunk;
        m_left -= size_t(kChunk);
        return chunk;
    }

private:
    std::vector<char*> m_slabs;
    char* m_next = nullptr;
    size_t m_left = 0;
};

/// The packed moves of one part read by one thread: whole moves in chunks, each chunk's bytes in use.
struct PartBytes {
    std::vector<std::pair<char*, qsizetype>> chunks;
    qint64 lastKey = 0;
};

/// What one worker thread read in a pass: the moves of each part packed, and the texts and terms they
/// name by position.
struct LedgerScan::Thread {
    std::unique_ptr<FeeMoveRepo::PackedReader> reader;
    Slabs slabs;
    std::vector<PartBytes> parts;
    ByteWriter move;
    std::vector<Terms> terms;
    std::unordered_map<Terms, quint32, TermsHash> termIds;
    qint64 lastCode = -1;
    int lastPart = -1;

    int partOf(qint64 code, const std::function<int(qint64)>& find)
    {
        if (code != lastCode) {
            lastCode = code;
            lastPart = find(code);
        }
        return lastPart;
    }

    void pack(const PackedFeeMoves::Move& m, size_t part, qint64 firstCode)
    {
        PartBytes& bytes = parts[part];
        ByteWriter& out = move;
        out.reset();
        // Differences taken without sign: keys and codes far apart do not overflow, and wrap back on reading.
        out.integer(qint64(quint64(m.pmove_code) - quint64(bytes.lastKey)));
        bytes.lastKey = m.pmove_code;
        out.varint(quint64(m.prod_code) - quint64(firstCode));
        out.byte(m.kind);
        out.integer(m.out_site);
        out.integer(m.out_client);
        out.integer(m.in_site);
        out.integer(m.in_client);
        out.number(m.out);
        out.number(m.in);
        const Terms t{m.priceMd, m.pmove_price_month, m.pmove_price_day};
        const auto [at, added] = termIds.try_emplace(t, quint32(terms.size()));
        if (added)
            terms.push_back(t);
        out.varint(at->second);
        out.varint(m.dateIn);
        out.varint(m.dateEnd);
        // A move stays whole in one chunk.
        const QByteArrayView packed = out.bytes();
        if (bytes.chunks.empty() || Slabs::kChunk - bytes.chunks.back().second < packed.size())
            bytes.chunks.emplace_back(slabs.chunk(), 0);
        auto& [chunk, used] = bytes.chunks.back();
        std::memcpy(chunk + used, packed.data(), size_t(packed.size()));
        used += packed.size();
    }
};

LedgerScan::LedgerScan(std::vector<std::unique_ptr<DBReadConnection>>& connections, std::function<void()> pieceDone)
    : m_connections(connections), m_pieceDone(std::move(pieceDone)),
      m_pieces(connections.empty() ? 1 : int(connections.size()) * kPiecesPerThread)
{
}

LedgerScan::~LedgerScan() = default;

void LedgerScan::read(size_t firstPart, const std::vector<std::pair<qint64, qint64>>& partCodes, const QString& to,
                      const std::function<int(qint64 prodCode)>& partOf)
{
    m_firstPart = firstPart;
    m_partCodes = partCodes;
    m_threads.clear();
    const size_t threadCount = std::max<size_t>(m_connections.size(), 1);
    for (size_t t = 0; t < threadCount; ++t) {
        auto thread = std::make_unique<Thread>();
        thread->reader = std::make_unique<FeeMoveRepo::PackedReader>(m_connections.empty() ? nullptr : m_connections[t].get());
        thread->parts.resize(partCodes.size());
        Thread* self = thread.get();
        const auto inPass = [this, self, &partOf](qint64 code) {
            const int part = self->partOf(code, partOf);
            return part >= 0 && size_t(part) >= m_firstPart && size_t(part) < m_firstPart + m_partCodes.size();
        };
        thread->reader->onlyGoods(inPass);
        thread->reader->handOn([this, self, &partOf](const PackedFeeMoves::Move& m) {
            const size_t part = size_t(self->partOf(m.prod_code, partOf)) - m_firstPart;
            self->pack(m, part, m_partCodes[part].first);
        });
        m_threads.push_back(std::move(thread));
    }
    if (partCodes.empty())
        return;
    const auto [firstKey, lastKey] = FeeMoveRepo::keyRange();
    const qint64 firstCode = partCodes.front().first;
    const qint64 lastCode = partCodes.back().second;
    const auto readPiece = [&](int piece, Thread& thread) {
        if (const auto keys = keysOfPiece(firstKey, lastKey, piece, m_pieces))
            thread.reader->ofKeys(keys->first, keys->second, firstCode, lastCode, to);
    };
    if (m_connections.empty()) {
        for (int piece = 0; piece < m_pieces; ++piece) {
            readPiece(piece, *m_threads.front());
            m_pieceDone();
        }
        return;
    }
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
            StopAllOnFailure(mutex, changed, stop, [&] { readPiece(piece, *m_threads[size_t(thread)]); });
            const std::lock_guard lock(mutex);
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
            StopAllOnFailure(mutex, changed, stop, [&] {
                for (; reported < now; ++reported)
                    m_pieceDone();
            });
            lock.lock();
        }
    };
    WorkerThreads::instance().run(int(m_connections.size()), worker, reportPieces);
}

std::optional<std::pair<qint64, qint64>> LedgerScan::keysOfPiece(qint64 firstKey, qint64 lastKey, int piece, int pieces)
{
    if (lastKey < firstKey || pieces < 1 || piece < 0 || piece >= pieces)
        return std::nullopt;
    // One piece of them all (whose 2^64 keys would have no size below).
    if (pieces == 1)
        return std::make_pair(firstKey, lastKey);
    // Counted without sign: the range holds up to 2^64 keys, keys = q * pieces + r with r < pieces, and
    // run i begins q * i + r * i / pieces keys after the first (r * i stays below pieces^2).
    const auto n = quint64(pieces);
    const quint64 beyondFirst = quint64(lastKey) - quint64(firstKey);
    quint64 q = beyondFirst / n;
    quint64 r = beyondFirst % n + 1;
    if (r == n) {
        ++q;
        r = 0;
    }
    const auto i = quint64(piece);
    const quint64 offset = q * i + r * i / n;
    const quint64 size = q + r * (i + 1) / n - r * i / n;
    if (size == 0)
        return std::nullopt;
    const quint64 from = quint64(firstKey) + offset;
    return std::make_pair(qint64(from), qint64(from + (size - 1)));
}

PackedFeeMoves LedgerScan::take(size_t part)
{
    PackedFeeMoves moves;
    if (part < m_firstPart || part >= m_firstPart + m_partCodes.size())
        return moves;
    const size_t q = part - m_firstPart;
    const qint64 firstCode = m_partCodes[q].first;
    TextPool pool(moves.texts, moves.utf8);
    constexpr quint32 kUnseen = ~quint32(0);
    for (const std::unique_ptr<Thread>& thread : m_threads) {
        const PartBytes bytes = std::exchange(thread->parts[q], PartBytes());
        if (bytes.chunks.empty())
            continue;
        // The thread's texts by their positions here, looked up as they come.
        const std::vector<QByteArray>& texts = thread->reader->moves().utf8;
        std::vector<quint32> ids(texts.size(), kUnseen);
        const auto text = [&](quint64 id) {
            if (ids[size_t(id)] == kUnseen)
                ids[size_t(id)] = pool.id(texts[size_t(id)]);
            return ids[size_t(id)];
        };
        qint64 key = 0;
        for (const auto& [chunk, used] : bytes.chunks) {
            ByteReader in(QByteArrayView(chunk, used));
            while (!in.atEnd() && in.ok()) {
                PackedFeeMoves::Move m;
                key = qint64(quint64(key) + quint64(in.integer()));
                m.pmove_code = key;
                m.prod_code = qint64(quint64(firstCode) + in.varint());
                m.kind = in.byte();
                m.out_site = in.integer();
                m.out_client = in.integer();
                m.in_site = in.integer();
                m.in_client = in.integer();
                m.out = in.number();
                m.in = in.number();
                const Terms& t = thread->terms[size_t(in.varint())];
                m.priceMd = text(t.priceMd);
                m.pmove_price_month = t.month;
                m.pmove_price_day = t.day;
                m.dateIn = text(in.varint());
                m.dateEnd = text(in.varint());
                moves.moves.push_back(m);
            }
        }
    }
    moves.sortForSpans();
    return moves;
}
