#include "calc/rules/LedgerScan.h"

#include <algorithm>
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
/// The most keys one statement of a piece reads (a few tenths of a second's moves at most).
constexpr quint64 kKeysPerStatement = 1 << 16;
constexpr quint64 kMostStatementsPerPiece = 64;

/// A move's fee terms: its basis (a text's position) and prices, kept once per goods and thread.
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

/// A place (site and client) of a move, kept once per thread.
using Place = FeeMoveList::Place;
using PlaceHash = FeeMoveList::PlaceHash;

/// The first byte of a packed move: its kind (two bits), whether its fee end is empty, and the position
/// of its terms among its goods' when below kTermsInHead (else kTermsInHead, the position less it
/// following as a varint).
constexpr quint8 kKindBits = 0x3;
constexpr quint8 kNoFeeEnd = 0x4;
constexpr int kTermsShift = 3;
constexpr quint32 kTermsInHead = 31;

}  // namespace

/// Bytes kept in chunks taken from slabs of memory mapped on their own (allocateBlock), so that all of
/// it goes back to the system when the pass is over, however the chunks of the parts interleave. One for
/// all threads of a pass (a chunk is taken under a lock), so that a pass leaves one slab partly used.
struct LedgerScan::Slabs {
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
        const std::lock_guard lock(m_mutex);
        if (m_left < size_t(kChunk)) {
            if (m_slabs.size() == m_slabs.capacity())
                m_slabs.reserve(2 * m_slabs.size() + 8);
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
    std::mutex m_mutex;
    std::vector<char*> m_slabs;
    char* m_next = nullptr;
    size_t m_left = 0;
};

/// The packed moves of one part read by one thread: whole moves in chunks, each chunk's bytes in use.
struct PartBytes {
    std::vector<std::pair<char*, qsizetype>> chunks;
    qint64 lastKey = 0;
    /// How many moves the chunks hold.
    size_t moves = 0;
};

/// What one worker thread read in a pass: the moves of each part packed, and the texts, places and terms
/// they name by position.
struct LedgerScan::Thread {
    std::unique_ptr<FeeMoveRepo::PackedReader> reader;
    /// The texts of the moves read, each kept once.
    TextPool texts;
    Slabs* slabs = nullptr;
    std::vector<PartBytes> parts;
    ByteWriter move;
    std::vector<Place> places;
    std::unordered_map<Place, quint32, PlaceHash> placeIds;
    /// The terms of each goods of the pass, by the goods' position in the pass.
    std::vector<std::vector<Terms>> goodsTerms;
    /// The digest of the moves of each goods of the pass that the thread read before the goods' date.
    std::vector<FeeDigest> digests;
    qint64 lastCode = -1;
    int lastGoods = -1;

    int goodsOf(qint64 code, const std::function<int(qint64)>& find)
    {
        if (code != lastCode) {
            lastCode = code;
            lastGoods = find(code);
        }
        return lastGoods;
    }

    quint32 placeId(qint64 site, qint64 client)
    {
        if (site == 1 && client == 1 && !places.empty())
            return 0;
        const auto [at, added] = placeIds.try_emplace(Place(site, client), quint32(places.size()));
        if (added)
            places.emplace_back(site, client);
        return at->second;
    }

    /// Packs a move of the goods at `goods` in the pass (`partGoods` to a part).
    void pack(const FeeMove& m, size_t goods, size_t partGoods)
    {
        PartBytes& bytes = parts[goods / partGoods];
        std::vector<Terms>& terms = goodsTerms[goods];
        const Terms t{texts.id(m.priceMd), m.month, m.day};
        auto termsAt = quint32(std::find(terms.begin(), terms.end(), t) - terms.begin());
        if (termsAt == terms.size())
            terms.push_back(t);
        const bool noFeeEnd = m.dateEnd.isEmpty();
        ByteWriter& out = move;
        out.reset();
        out.byte(quint8((m.kind & kKindBits) | (noFeeEnd ? kNoFeeEnd : 0) | (std::min(termsAt, kTermsInHead) << kTermsShift)));
        if (termsAt >= kTermsInHead)
            out.varint(termsAt - kTermsInHead);
        // Differences taken without sign: keys far apart do not overflow, and wrap back on reading.
        out.integer(qint64(quint64(m.pmove_code) - quint64(bytes.lastKey)));
        bytes.lastKey = m.pmove_code;
        out.varint(goods % partGoods);
        out.varint(placeId(m.out_site, m.out_client));
        out.varint(placeId(m.in_site, m.in_client));
        out.shortNumber(m.out);
        out.shortNumber(m.in);
        out.varint(texts.id(m.dateIn));
        if (!noFeeEnd)
            out.varint(texts.id(m.dateEnd));
        // A move stays whole in one chunk.
        const QByteArrayView packed = out.bytes();
        if (bytes.chunks.empty() || Slabs::kChunk - bytes.chunks.back().second < packed.size())
            bytes.chunks.emplace_back(slabs->chunk(), 0);
        auto& [chunk, used] = bytes.chunks.back();
        std::memcpy(chunk + used, packed.data(), size_t(packed.size()));
        used += packed.size();
        ++bytes.moves;
    }
};

LedgerScan::LedgerScan(std::vector<std::unique_ptr<DBReadConnection>>& connections, std::function<void()> pieceDone)
    : m_connections(connections), m_pieceDone(std::move(pieceDone)),
      m_pieces(connections.empty() ? 1 : int(connections.size()) * kPiecesPerThread)
{
}

LedgerScan::~LedgerScan() = default;

void LedgerScan::read(size_t firstPart, size_t partGoods, std::vector<qint64> codes, const QString& to,
                      const std::function<int(qint64 prodCode)>& goodsOf, std::vector<QByteArray> digestBefore,
                      std::vector<char> digestKnown)
{
    m_firstPart = firstPart;
    m_partGoods = std::max<size_t>(partGoods, 1);
    Q_ASSERT(m_partGoods <= kMostPartGoods);
    m_codes = std::move(codes);
    m_digestBefore = std::move(digestBefore);
    m_digestBefore.resize(m_codes.size());
    m_digestKnown = std::move(digestKnown);
    m_digestKnown.resize(m_codes.size(), 0);
    const bool before =
        std::any_of(m_digestBefore.begin(), m_digestBefore.end(), [](const QByteArray& d) { return !d.isEmpty(); });
    m_digests.assign(before ? m_codes.size() : 0, FeeDigest());
    m_threads.clear();
    m_slabs = std::make_unique<Slabs>();
    const size_t threadCount = std::max<size_t>(m_connections.size(), 1);
    const size_t firstGoods = m_firstPart * m_partGoods;
    for (size_t t = 0; t < threadCount; ++t) {
        auto thread = std::make_unique<Thread>();
        thread->reader = std::make_unique<FeeMoveRepo::PackedReader>(m_connections.empty() ? nullptr : m_connections[t].get());
        thread->slabs = m_slabs.get();
        thread->parts.resize((m_codes.size() + m_partGoods - 1) / m_partGoods);
        thread->goodsTerms.resize(m_codes.size());
        thread->digests.assign(m_digests.size(), FeeDigest());
        // No place (1, 1), the side of a stock-in or stock-out that is none, is place 0 of every thread,
        // named without a lookup.
        thread->placeId(1, 1);
        Thread* self = thread.get();
        const auto inPass = [this, self, &goodsOf, firstGoods](qint64 code) {
            const int goods = self->goodsOf(code, goodsOf);
            return goods >= 0 && size_t(goods) >= firstGoods && size_t(goods) - firstGoods < m_codes.size();
        };
        thread->reader->onlyGoods(inPass);
        // The moves a goods' digest takes are digested as the row holds them, never packed; those of a
        // goods whose digest is known are let go.
        if (before)
            thread->reader->takeFirst([this, self, &goodsOf, firstGoods](const FeeMove& move) {
                const size_t goods = size_t(self->goodsOf(move.prod_code, goodsOf)) - firstGoods;
                const QByteArray& before = m_digestBefore[goods];
                if (before.isEmpty() || !(move.dateIn < QByteArrayView(before)))
                    return false;
                if (!m_digestKnown[goods])
                    self->digests[goods] += MoveDigest(move);
                return true;
            });
        thread->reader->handOn([this, self, &goodsOf, firstGoods](const FeeMove& m) {
            self->pack(m, size_t(self->goodsOf(m.prod_code, goodsOf)) - firstGoods, m_partGoods);
        });
        m_threads.push_back(std::move(thread));
    }
    if (m_codes.empty())
        return;
    const auto [firstKey, lastKey] = FeeMoveRepo::keyRange();
    const qint64 firstCode = m_codes.front();
    const qint64 lastCode = m_codes.back();
    // A piece is read in statements of kKeysPerStatement keys at most, so that none holds the file long.
    const auto readPiece = [&](int piece, Thread& thread) {
        const auto keys = keysOfPiece(firstKey, lastKey, piece, m_pieces);
        if (!keys)
            return;
        const quint64 span = quint64(keys->second) - quint64(keys->first);
        // Keys far apart (an imported key far above the others) make no more statements than a full piece.
        const quint64 statements = std::min<quint64>(span / kKeysPerStatement + 1, kMostStatementsPerPiece);
        for (quint64 s = 0; s < statements; ++s)
            if (const auto part = keysOfPiece(keys->first, keys->second, int(s), int(statements)))
                thread.reader->ofKeys(part->first, part->second, firstCode, lastCode, to);
    };
    if (m_connections.empty()) {
        for (int piece = 0; piece < m_pieces; ++piece) {
            readPiece(piece, *m_threads.front());
            m_pieceDone();
        }
        sumDigests();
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
    sumDigests();
}

void LedgerScan::sumDigests()
{
    for (const std::unique_ptr<Thread>& thread : m_threads) {
        for (size_t g = 0; g < m_digests.size(); ++g)
            m_digests[g] += thread->digests[g];
        thread->digests = {};
    }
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

FeeMoveList LedgerScan::take(size_t part)
{
    FeeMoveList moves;
    const size_t parts = (m_codes.size() + m_partGoods - 1) / m_partGoods;
    if (part < m_firstPart || part >= m_firstPart + parts)
        return moves;
    const size_t q = part - m_firstPart;
    const size_t firstGoods = q * m_partGoods;
    const size_t goodsCount = std::min(m_codes.size(), firstGoods + m_partGoods) - firstGoods;
    // The part's goods, ascending, at their positions in the part.
    moves.m_codes.assign(m_codes.begin() + qsizetype(firstGoods), m_codes.begin() + qsizetype(firstGoods + goodsCount));
    // Room for exactly the part's moves: a list grown step by step would copy the moves of a busy goods
    // and hold them twice for a moment.
    size_t count = 0;
    for (const std::unique_ptr<Thread>& thread : m_threads)
        count += thread->parts[q].moves;
    moves.m_entries.reserve(count);
    TextPool& pool = moves.m_texts->pool;
    std::unordered_map<Place, quint32, PlaceHash> placeIds;
    constexpr quint32 kUnseen = ~quint32(0);
    for (const std::unique_ptr<Thread>& thread : m_threads) {
        const PartBytes bytes = std::exchange(thread->parts[q], PartBytes());
        if (bytes.chunks.empty())
            continue;
        // The thread's texts and places by their positions here, looked up as they come.
        const std::vector<QByteArray>& texts = thread->texts.utf8();
        std::vector<quint32> textIds(texts.size(), kUnseen);
        const auto text = [&](quint64 id) {
            if (textIds[size_t(id)] == kUnseen)
                textIds[size_t(id)] = pool.id(texts[size_t(id)]);
            return textIds[size_t(id)];
        };
        std::vector<quint32> places(thread->places.size(), kUnseen);
        const auto place = [&](quint64 id) {
            if (places[size_t(id)] == kUnseen) {
                const auto [at, added] = placeIds.try_emplace(thread->places[size_t(id)], quint32(moves.m_places.size()));
                if (added)
                    moves.m_places.push_back(thread->places[size_t(id)]);
                places[size_t(id)] = at->second;
            }
            return places[size_t(id)];
        };
        // The thread's terms of each goods of the part, one after the other in the part's list.
        std::vector<quint32> firstTerms(goodsCount);
        for (size_t g = 0; g < goodsCount; ++g) {
            firstTerms[g] = quint32(moves.m_terms.size());
            for (const Terms& t : thread->goodsTerms[firstGoods + g])
                moves.m_terms.push_back({text(t.priceMd), t.month, t.day});
        }
        const quint32 noFeeEnd = pool.id(QByteArrayView(""));
        qint64 key = 0;
        for (const auto& [chunk, used] : bytes.chunks) {
            ByteReader in(QByteArrayView(chunk, used));
            while (!in.atEnd() && in.ok()) {
                FeeMoveList::Entry m;
                const quint8 head = in.byte();
                quint64 termsAt = head >> kTermsShift;
                if (termsAt == kTermsInHead)
                    termsAt += in.varint();
                key = qint64(quint64(key) + quint64(in.integer()));
                m.pmove_code = key;
                const auto goods = quint32(in.varint());
                m.goodsAndKind = (goods << FeeMoveList::kKindBits) | (head & kKindBits);
                m.from = place(in.varint());
                m.into = place(in.varint());
                m.out = in.shortNumber();
                m.in = in.shortNumber();
                m.terms = firstTerms[goods] + quint32(termsAt);
                m.dateIn = text(in.varint());
                m.dateEnd = (head & kNoFeeEnd) ? noFeeEnd : text(in.varint());
                moves.m_entries.push_back(m);
            }
        }
    }
    moves.sortEntries();
    return moves;
}
