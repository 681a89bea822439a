#include "movements/rules/StockMatrix.h"

#include <QDataStream>
#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "core/AppError.h"
#include "core/ByteCodec.h"
#include "core/DUTextFormat.h"
#include "core/RecordSpill.h"
#include "db/DBErrors.h"
#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"

using StockMatrixRepo::StockRowPart;

namespace {

/// A text as the database's NOCASE comparison sees it: A to Z folded to a to z, nothing else changed.
QString asciiFolded(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

/// Two texts equal as the database's NOCASE comparison sees them.
bool asciiFoldedEqual(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

/// Orders two texts as the database's NOCASE comparison does: A to Z folded to a to z, then by code
/// point (the order of their UTF-8 bytes), a text before every longer one it begins.
int compareNoCase(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x == y)
            continue;
        // Surrogates stand for code points above every other UTF-16 unit.
        const auto rank = [](char16_t u) {
            return u >= 0xD800 && u <= 0xDFFF ? int(u) + 0x2000 : u >= 0xE000 ? int(u) - 0x800 : int(u);
        };
        return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool sameGroup(const GoodsGroup& a, const GoodsGroup& b)
{
    return asciiFoldedEqual(a.name, b.name) && asciiFoldedEqual(a.stand, b.stand);
}

/// The hash key of a goods group: name and standard folded, apart by a character no name holds.
QString groupKey(const GoodsGroup& group)
{
    return asciiFolded(group.name) + QChar(0x1F) + asciiFolded(group.stand);
}

quint64 locationKey(StockLocation at)
{
    return (quint64(at.site()) << 32) ^ quint64(quint32(at.client()));
}

/// Runs a query of the matrix; a refused one shows the database layer's box and gives nothing, or, when
/// the caller handles failures itself, passes the failure on.
template <class Query>
auto orEmpty(Query query, bool passFailures) -> decltype(query())
{
    try {
        return query();
    } catch (const AppError& error) {
        if (passFailures)
            throw;
        ShowDBQueryFailure(error);
        return {};
    }
}

}  // namespace

std::vector<HeaderSpan> SpanSameHeaders(const std::vector<QString>& names)
{
    std::vector<HeaderSpan> spans;
    int first = 0;
    for (int i = 1; i <= int(names.size()); ++i) {
        if (i < int(names.size()) && asciiFolded(names[size_t(i)]) == asciiFolded(names[size_t(first)]))
            continue;
        if (i - first > 1)
            spans.push_back({first, i - first});
        first = i;
    }
    return spans;
}

QString StockTotalText(double value)
{
    const double whole = std::round(value);  // halves away from zero
    if (whole == 0)
        return QString();
    return DUTextFormat::FormatValue(whole, QStringLiteral("#,##0"));
}

std::optional<double> StockMatrix::cell(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return std::nullopt;
    const std::span<const int> rows = cellRows(column);
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    if (at == rows.end() || *at != row)
        return std::nullopt;
    return cellValues(column)[size_t(at - rows.begin())];
}

std::span<const int> StockMatrix::cellRows(int column) const
{
    return m_cells[size_t(column)].rows;
}

std::span<const double> StockMatrix::cellValues(int column) const
{
    return m_cells[size_t(column)].values;
}

void StockMatrix::releaseCells(int column)
{
    CellColumn& cells = m_cells[size_t(column)];
    m_filled -= cells.rows.size();
    cells = CellColumn();
}

std::optional<int> StockMatrix::columnOf(const GoodsGroup& group) const
{
    const QString key = groupKey(group);
    for (int c = 0; c < columnCount(); ++c) {
        if (groupKey(m_columns[size_t(c)]) == key)
            return c;
    }
    return std::nullopt;
}

std::optional<int> StockMatrix::rowOf(StockLocation at) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (m_rows[size_t(r)].at == at)
            return r;
    }
    return std::nullopt;
}

namespace {

/// The goods group of each product: the number of its column when it has one, a number after the
/// columns otherwise.
class Numbering {
public:
    /// Nothing (-1) for a product the register lacks.
    qint64 groupOf(qint64 prodCode) const
    {
        const auto at = std::lower_bound(m_products.begin(), m_products.end(), prodCode,
                                         [](const std::pair<qint64, quint32>& p, qint64 code) { return p.first < code; });
        return at != m_products.end() && at->first == prodCode ? qint64(at->second) : -1;
    }
    /// Sorted by product code.
    std::vector<std::pair<qint64, quint32>> m_products;
    /// The groups numbered, with and without a column.
    quint32 m_groups = 0;
};

/// The ledger's sums, each filed under its goods group as it is read, in the order read. A sum is a place
/// (its small number), a part of the stock rule, the movement kinds it holds and a quantity, packed into
/// a few bytes: the first three and whether the quantity is whole as one varint, then a whole quantity
/// (up to 53 bits) as a zigzagged varint and any other bit for bit, so that it reads back exactly as it
/// was given. A ledger's sums are mostly small whole counts, so a sum takes four or five bytes. The sums
/// of a group are chained blocks drawn from a few large arrays, so that nothing is copied as they grow
/// and all of them go back to the system at once.
class GroupSums {
public:
    explicit GroupSums(quint32 groups) : m_first(groups, kNone), m_last(groups, kNone) {}

    void add(quint32 group, quint32 place, StockRowPart part, quint8 kinds, double value)
    {
        quint32& last = m_last[group];
        if (last == kNone || kBlockBytes - block(last).used < kLargestSum) {
            const quint32 made = newBlock();
            if (last == kNone)
                m_first[group] = made;
            else
                block(last).next = made;
            last = made;
        }
        Block& b = block(last);
        quint8* out = b.bytes + b.used;
        const quint64 key = (quint64(place) << 8) | (quint64(part) << 6) | (kinds & 63u);
        const bool whole = ByteCodec::packsWhole(value);
        out = ByteCodec::putVarint(out, (key << 1) | (whole ? 0u : 1u));
        if (whole) {
            out = ByteCodec::putVarint(out, ByteCodec::zigzag(qint64(value)));
        } else {
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
        }
        b.used = quint32(out - b.bytes);
        ++m_size;
    }

    size_t size() const { return m_size; }

    /// Hands each sum of a group to f(place, part, kinds, value), in the order added.
    template <class F>
    void forEach(quint32 group, F&& f) const
    {
        for (quint32 i = m_first[group]; i != kNone; i = block(i).next) {
            const Block& b = block(i);
            const quint8* in = b.bytes;
            const quint8* const end = b.bytes + b.used;
            while (in < end) {
                const quint64 head = ByteCodec::getVarint(in);
                const quint64 key = head >> 1;
                double value = 0;
                if (head & 1u) {
                    std::memcpy(&value, in, sizeof value);
                    in += sizeof value;
                } else {
                    value = double(ByteCodec::unzigzag(ByteCodec::getVarint(in)));
                }
                f(quint32(key >> 8), StockRowPart((key >> 6) & 3u), quint8(key & 63u), value);
            }
        }
    }

private:
    static constexpr quint32 kNone = 0xffffffffu;
    static constexpr quint32 kBlockBytes = 248;
    /// The most bytes one sum takes: a key of 33 bits (five bytes) and eight bytes of a quantity, or a
    /// varint of 54 bits (eight bytes).
    static constexpr quint32 kLargestSum = 13;
    static constexpr quint32 kBlocksPerArray = 4096;
    /// Left uninitialised until handed out, so that an array's pages are touched only as it fills.
    struct Block {
        quint8 bytes[kBlockBytes];
        quint32 next;
        quint32 used;
    };

    Block& block(quint32 i) { return m_arrays[i / kBlocksPerArray][i % kBlocksPerArray]; }
    const Block& block(quint32 i) const { return m_arrays[i / kBlocksPerArray][i % kBlocksPerArray]; }
    quint32 newBlock()
    {
        if (m_blocks % kBlocksPerArray == 0)
            m_arrays.push_back(std::make_unique_for_overwrite<Block[]>(kBlocksPerArray));
        Block& made = block(m_blocks);
        made.next = kNone;
        made.used = 0;
        return m_blocks++;
    }

    std::vector<std::unique_ptr<Block[]>> m_arrays;
    quint32 m_blocks = 0;
    std::vector<quint32> m_first;
    std::vector<quint32> m_last;
    size_t m_size = 0;
};

}  // namespace

/// Makes a matrix: columns and rows from their queries, cells summed from the ledger as it is read.
/// The sums of the ledger as the runs of one report keep them (DBReadOneState): each product's sums of
/// one side, in the order read, a record of a temporary file each (encrypted; a few megabytes in memory),
/// and what they read and the marks before it (DBReadRuns::ReadBasis).
struct KeptStock {
    DBReadRuns::ReadBasis basis;
    std::shared_ptr<RecordSpill> arrivals;
    std::shared_ptr<RecordSpill> departures;
};

constexpr qsizetype kKeptInMemory = 8 << 20;

/// One sum as kept.
struct PackedSum {
    qint64 site;
    qint64 client;
    double count;
    double grade;
    quint8 part;
    quint8 kinds;
};

/// Collects the sums of one side product after product into records of a file.
class ProductSums {
public:
    explicit ProductSums(RecordSpill& spill) : m_spill(spill) {}
    void add(const StockMatrixRepo::StockPart& part)
    {
        if (!m_bytes.isEmpty() && part.prodCode != m_code)
            end();
        m_code = part.prodCode;
        const PackedSum packed{part.at.site(), part.at.client(), part.count, part.grade, quint8(part.part), part.kinds};
        m_bytes.append(reinterpret_cast<const char*>(&packed), sizeof packed);
    }
    void end()
    {
        if (!m_bytes.isEmpty())
            m_spill.add(m_code, m_bytes);
        m_bytes.clear();
    }

private:
    RecordSpill& m_spill;
    qint64 m_code = 0;
    QByteArray m_bytes;
};

/// Hands on the sums of a record of ProductSums; false for bytes that are no such record.
bool unpackSums(qint64 code, QByteArrayView bytes, const std::function<void(const StockMatrixRepo::StockPart&)>& each)
{
    if (bytes.size() % qsizetype(sizeof(PackedSum)) != 0)
        return false;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(sizeof(PackedSum))) {
        PackedSum packed;
        memcpy(&packed, bytes.data() + at, sizeof packed);
        if (packed.part > quint8(StockRowPart::Departures))
            return false;
        each({code, StockLocation(SiteCode(packed.site), ClientCode(packed.client)), StockRowPart(packed.part), packed.count,
              packed.grade, packed.kinds});
    }
    return true;
}

class StockMatrixBuilder {
public:
    StockMatrixBuilder(const StockMatrixOptions& options, StockMatrixProgressSink* progress, bool passFailures)
        : m_options(options), m_progress(options.progress == StockMatrixProgress::None ? nullptr : progress),
          m_passFailures(passFailures)
    {
    }

    StockMatrix build(const StockMatrixFilter& filter)
    {
        StockMatrix m;
        const Numbering groups = numberGroups(
            m, orEmpty([&] { return StockMatrixRepo::filteredProducts(filter); }, m_passFailures), filter.officeCode);
        std::vector<QString> names;
        names.reserve(m.m_columns.size());
        for (const GoodsGroup& group : m.m_columns)
            names.push_back(group.name);
        m.m_spans = SpanSameHeaders(names);
        m.m_rows =
            orEmpty([&] { return StockMatrixRepo::locations(m_options.includeHiddenSites, m_options.rowOrder); }, m_passFailures);
        m.m_cells.resize(m.m_columns.size());
        // With no column or no row there is no cell to fill, and the ledger is read only where the
        // progress window follows its stock rows: the window shows them whatever the matrix holds.
        const bool cellsToFill = !m.m_columns.empty() && !m.m_rows.empty();
        const bool countsStockRows = m_progress && m_options.progress == StockMatrixProgress::PerStockRow;
        const bool anySum = (cellsToFill || countsStockRows) && fillCells(m, filter, groups);
        addTotals(m, anySum);
        if (m_options.hiddenRow)
            m.m_hiddenRow = m.rowOf(*m_options.hiddenRow);
        return m;
    }

private:
    /// Adds the ledger's stock into the cells it reaches; false when the ledger gave no stock row (or
    /// its read failed).
    ///
    /// Every goods group and every location gets a small number: the columns and the matrix's rows keep
    /// their own (a location's first row), the groups and places outside the matrix follow them. Each of
    /// the ledger's sums per product, place and part is filed under its group as it is read; then the
    /// groups are summed one at a time into their cells, over an array indexed by place, so that nothing
    /// is sorted but the rows of each column's cells and no text is compared or hashed per sum. A cell
    /// adds its sums part by part (arrivals, voucher arrivals, departures), each part in the order read.
    bool fillCells(StockMatrix& m, const StockMatrixFilter& filter, const Numbering& groups)
    {
        QHash<quint64, quint32> placeIds;
        placeIds.reserve(m.rowCount() * 2);
        for (int r = m.rowCount() - 1; r >= 0; --r)  // the first row of a location wins
            placeIds.insert(locationKey(m.m_rows[size_t(r)].at), quint32(r));
        GroupSums sums(groups.m_groups);
        const quint32 places = readSums(filter, groups, placeIds, quint32(m.rowCount()), sums);
        if (sums.size() == 0)
            return false;
        const int stockRows = sumGroups(m, sums, groups.m_groups, places);
        sums = GroupSums(0);

        // The window follows the stock rows once the ledger is read and summed.
        if (m_progress && m_options.progress == StockMatrixProgress::PerStockRow) {
            m_progress->progressStart(stockRows);
            m_progress->progressSteps(stockRows);
            m_progress->progressEnd();
        }
        return true;
    }

    /// Files the ledger's sums under their groups; places outside the matrix get numbers after its rows.
    /// Gives the number of places numbered.
    ///
    /// In the runs of a report that reads one state (DBReadOneState) the ledger is read in short statements,
    /// and each product's sums are kept for the next run in the order read; a run that has them reads again
    /// only the products stamped since (GoodsChangeRepo: their movements, or their register row that the goods
    /// filters read), then lets the file go and files the sums kept and those read again in the ledger's
    /// order, as one read of it would. Where another table the sums read was written since, they are read
    /// whole again.
    quint32 readSums(const StockMatrixFilter& filter, const Numbering& groups, QHash<quint64, quint32>& placeIds, quint32 rows,
                     GroupSums& sums) const
    {
        quint32 nextPlace = rows;
        qint64 lastProduct = 0;
        qint64 lastGroup = -1;
        quint64 lastPlace = 0;
        quint32 lastPlaceId = 0;
        bool anyPlace = false;
        const bool withGrade = m_options.countWithGrade;
        const auto file = [&](const StockMatrixRepo::StockPart& part) {
            // Both sides come by product, so one product's sums follow each other.
            if (part.prodCode != lastProduct || lastGroup < 0) {
                lastProduct = part.prodCode;
                lastGroup = groups.groupOf(part.prodCode);
            }
            if (lastGroup < 0)
                return;  // goods the register lacks count nowhere
            const quint64 place = locationKey(part.at);
            if (!anyPlace || place != lastPlace) {
                lastPlace = place;
                anyPlace = true;
                auto at = placeIds.find(place);
                if (at == placeIds.end())
                    at = placeIds.insert(place, nextPlace++);
                lastPlaceId = *at;
            }
            sums.add(quint32(lastGroup), lastPlaceId, part.part, part.kinds, withGrade ? part.count + part.grade : part.count);
        };
        std::shared_ptr<KeptStock> kept = keptStock(filter);
        if (!kept) {
            orEmpty([&] { return StockMatrixRepo::readStockParts(filter, m_options.voucherArrivalDepot, file); }, m_passFailures);
            return nextPlace;
        }
        KeptStock next;
        next.arrivals = std::make_shared<RecordSpill>(kKeptInMemory);
        next.departures = std::make_shared<RecordSpill>(kKeptInMemory);
        ProductSums arriving(*next.arrivals);
        ProductSums leaving(*next.departures);
        // The products a settling run reads whole (for the runs' figures).
        qint64 products = 0;
        qint64 lastRead = 0;
        const auto fileAndKeep = [&](const StockMatrixRepo::StockPart& part) {
            (part.part == StockRowPart::Departures ? leaving : arriving).add(part);
            if (products == 0 || part.prodCode != lastRead)
                ++products;
            lastRead = part.prodCode;
            file(part);
        };
        bool whole = false;
        orEmpty(
            [&] {
                next.basis = DBReadRuns::ReadBasis::before();
                const ReadTables::Recording recording = next.basis.recording();
                // Kept sums are taken goods by goods where nothing else they read was written since.
                if (!kept->arrivals || !kept->basis.holds(true)) {
                    StockMatrixRepo::StockReadSteps steps;
                    steps.stepped = DBReadRuns::current() == DBReadRuns::Run::Free;
                    StockMatrixRepo::readStockParts(filter, m_options.voucherArrivalDepot, fileAndKeep, steps);
                    if (DBReadRuns::current() == DBReadRuns::Run::Settling)
                        DBReadRuns::noteReadAgain(products);
                } else {
                    fromKept(filter, *kept, arriving, leaving, file);
                }
                arriving.end();
                leaving.end();
                whole = true;
                return 0;
            },
            m_passFailures);
        if (whole && next.arrivals->ok() && next.departures->ok())
            *kept = std::move(next);
        else
            *kept = KeptStock();
        return nextPlace;
    }

    /// The sums kept by the run before, but for the products stamped since: those are read again, each on
    /// its own, before the file is let go; then every product's sums are filed in the ledger's order.
    void fromKept(const StockMatrixFilter& filter, KeptStock& kept, ProductSums& arriving, ProductSums& leaving,
                  const std::function<void(const StockMatrixRepo::StockPart&)>& file) const
    {
        const QHash<qint64, qint64> stamped = DBReadRuns::ReadBasis::goodsStampedSince(kept.basis.stamp());
        std::vector<qint64> changed(stamped.keyBegin(), stamped.keyEnd());
        std::sort(changed.begin(), changed.end());
        DBReadRuns::noteReadAgain(qint64(changed.size()));
        std::map<qint64, std::vector<StockMatrixRepo::StockPart>> freshArriving;
        std::map<qint64, std::vector<StockMatrixRepo::StockPart>> freshLeaving;
        for (const qint64 code : changed) {
            StockMatrixRepo::StockReadSteps one;
            one.onlyProduct = code;
            StockMatrixRepo::readStockParts(
                filter, m_options.voucherArrivalDepot,
                [&](const StockMatrixRepo::StockPart& part) {
                    (part.part == StockRowPart::Departures ? freshLeaving : freshArriving)[code].push_back(part);
                },
                one);
        }
        DBReadRuns::readsDone();
        const auto handOn = [&](ProductSums& keep, const StockMatrixRepo::StockPart& part) {
            keep.add(part);
            file(part);
        };
        const auto side = [&](RecordSpill& old, std::map<qint64, std::vector<StockMatrixRepo::StockPart>>& fresh,
                              ProductSums& keep) {
            auto f = fresh.begin();
            const auto freshBefore = [&](std::optional<qint64> code) {
                for (; f != fresh.end() && (!code || f->first < *code); ++f)
                    for (const StockMatrixRepo::StockPart& part : f->second)
                        handOn(keep, part);
            };
            bool readable = true;
            const bool readBack = old.read([&](qint64 code, QByteArrayView bytes) {
                if (!readable || stamped.contains(code))
                    return;
                freshBefore(code);
                readable = unpackSums(code, bytes, [&](const StockMatrixRepo::StockPart& part) { handOn(keep, part); });
            });
            if (!readBack || !readable)
                throw AppError(DBError::kFileAccess,
                               QStringLiteral("보고서를 만드는 중에 임시 파일을 다시 읽지 못했습니다. 다시 실행하십시오."),
                               AppError::Words::Own);
            freshBefore(std::nullopt);
        };
        side(*kept.arrivals, freshArriving, arriving);
        side(*kept.departures, freshLeaving, leaving);
    }

    /// What the runs of the report keep for the read of the ledger (none outside the runs of
    /// DBReadOneState or inside a transaction of the caller's).
    std::shared_ptr<KeptStock> keptStock(const StockMatrixFilter& filter) const
    {
        if (DBReadRuns::current() == DBReadRuns::Run::None || DBInWriteTransaction())
            return nullptr;
        QByteArray key;
        QDataStream out(&key, QIODevice::WriteOnly);
        const StockLocation depot = m_options.voucherArrivalDepot;
        out << filter.officeCode << filter.nameContains << filter.className << filter.referenceDate.has_value()
            << filter.referenceDate.value_or(QString()) << depot.site() << depot.client();
        return DBReadRuns::kept<KeptStock>(key);
    }

    /// Each group's sums into the cells of its places, the columns' cells kept in the matrix, each column
    /// in arrays of its cells' size: the first sum of a cell is its value, the others are added to it.
    /// Gives the stock rows: the movement kinds of each part each group has at each place, in or outside
    /// the matrix.
    static int sumGroups(StockMatrix& m, const GroupSums& sums, quint32 groupCount, quint32 placeCount)
    {
        const size_t columns = m.m_columns.size();
        const quint32 rows = quint32(m.rowCount());
        std::vector<double> value(placeCount, 0);
        std::vector<quint8> kindsAt(placeCount, 0);
        std::vector<quint32> reached;
        int stockRows = 0;
        for (quint32 group = 0; group < groupCount; ++group) {
            for (const StockRowPart part : {StockRowPart::Arrivals, StockRowPart::VoucherArrivals, StockRowPart::Departures}) {
                sums.forEach(group, [&](quint32 place, StockRowPart sumPart, quint8 kinds, double sum) {
                    if (sumPart != part)
                        return;
                    quint8& seen = kindsAt[place];
                    if (seen == 0) {
                        reached.push_back(place);
                        value[place] = sum;
                    } else {
                        value[place] += sum;
                    }
                    seen |= kinds;
                });
            }
            std::sort(reached.begin(), reached.end());
            StockMatrix::CellColumn* cells = nullptr;
            if (group < columns) {
                // The places of the matrix's rows come first.
                const auto inRows = size_t(std::lower_bound(reached.begin(), reached.end(), rows) - reached.begin());
                cells = &m.m_cells[group];
                cells->rows.reserve(inRows);
                cells->values.reserve(inRows);
                m.m_filled += inRows;
            }
            for (const quint32 place : reached) {
                stockRows += std::popcount(kindsAt[place]);
                kindsAt[place] = 0;
                if (cells && place < rows) {
                    cells->rows.push_back(int(place));
                    cells->values.push_back(value[place]);
                }
            }
            reached.clear();
        }
        return stockRows;
    }

    /// Makes the columns from the products and numbers every product's group. A group has a column when
    /// a product of the business place (other than the built-in row) is in it, and shows the first of
    /// those products' spellings of its name and of its standard (spellings differ in letters A to Z
    /// only, so the order of their UTF-16 units is that of their bytes); the columns go by name, then
    /// standard, as the database orders them.
    static Numbering numberGroups(StockMatrix& m, const std::vector<StockMatrixRepo::GroupProduct>& unordered, qint64 officeCode)
    {
        std::vector<const StockMatrixRepo::GroupProduct*> products;
        products.reserve(unordered.size());
        for (const StockMatrixRepo::GroupProduct& product : unordered)
            products.push_back(&product);
        std::sort(products.begin(), products.end(),
                  [](const StockMatrixRepo::GroupProduct* a, const StockMatrixRepo::GroupProduct* b) {
                      const int byName = compareNoCase(a->group.name, b->group.name);
                      if (byName != 0)
                          return byName < 0;
                      return compareNoCase(a->group.stand, b->group.stand) < 0;
                  });
        // Each run of one group: its column, or -1.
        std::vector<qint32> columnOfRun;
        std::vector<quint32> runOfProduct(products.size());
        for (size_t i = 0; i < products.size(); ++i) {
            const StockMatrixRepo::GroupProduct& product = *products[i];
            if (i == 0 || !sameGroup(products[i - 1]->group, product.group))
                columnOfRun.push_back(-1);
            runOfProduct[i] = quint32(columnOfRun.size() - 1);
            if (product.officeCode != officeCode || product.prodCode <= 1)
                continue;
            qint32& column = columnOfRun.back();
            if (column < 0) {
                column = qint32(m.m_columns.size());
                m.m_columns.push_back(product.group);
            } else {
                // Name and standard each show their first spelling.
                GoodsGroup& shown = m.m_columns[size_t(column)];
                if (product.group.name < shown.name)
                    shown.name = product.group.name;
                if (product.group.stand < shown.stand)
                    shown.stand = product.group.stand;
            }
        }
        // Groups without a column are numbered after the columns.
        std::vector<quint32> numberOfRun(columnOfRun.size());
        quint32 next = quint32(m.m_columns.size());
        for (size_t r = 0; r < columnOfRun.size(); ++r)
            numberOfRun[r] = columnOfRun[r] >= 0 ? quint32(columnOfRun[r]) : next++;
        Numbering numbering;
        numbering.m_groups = next;
        numbering.m_products.reserve(products.size());
        for (size_t i = 0; i < products.size(); ++i)
            numbering.m_products.emplace_back(products[i]->prodCode, numberOfRun[runOfProduct[i]]);
        std::sort(numbering.m_products.begin(), numbering.m_products.end());
        return numbering;
    }

    bool inDepotGroup(StockLocation at) const
    {
        for (const StockLocation& depot : m_options.depotGroup) {
            if (depot == at)
                return true;
        }
        return false;
    }

    /// Sums every location row into the totals, column by column in the order of the rows; the progress
    /// window, when it follows the location rows (and the ledger gave any sum), one step per row.
    void addTotals(StockMatrix& m, bool anySum) const
    {
        const size_t columns = m.m_columns.size();
        m.m_siteTotals.assign(columns, 0);
        m.m_depotTotals.assign(columns, 0);
        std::vector<bool> depot(size_t(m.rowCount()));
        for (int r = 0; r < m.rowCount(); ++r)
            depot[size_t(r)] = inDepotGroup(m.m_rows[size_t(r)].at);
        for (size_t c = 0; c < columns; ++c) {
            const std::span<const int> rows = m.cellRows(int(c));
            const std::span<const double> values = m.cellValues(int(c));
            for (size_t i = 0; i < rows.size(); ++i)
                (depot[size_t(rows[i])] ? m.m_depotTotals : m.m_siteTotals)[c] += values[i];
        }
        if (m_progress && anySum && m_options.progress == StockMatrixProgress::PerLocationRow) {
            m_progress->progressStart(m.rowCount());
            m_progress->progressSteps(m.rowCount());
            m_progress->progressEnd();
        }
    }

    const StockMatrixOptions& m_options;
    StockMatrixProgressSink* m_progress;
    bool m_passFailures;
};

namespace {

/// The matrix from reads of one committed state of the ledger (db/DBReadRun.h), made again when another
/// PC saved between its reads; marks of what was committed that cannot be read count as a refused read.
StockMatrix BuildOnOneState(const StockMatrixOptions& options, const StockMatrixFilter& filter, StockMatrixProgressSink* progress,
                            bool passFailures)
{
    return orEmpty(
        [&] { return DBReadOneStateOf([&] { return StockMatrixBuilder(options, progress, passFailures).build(filter); }); },
        passFailures);
}

}  // namespace

StockMatrix BuildStockMatrix(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                             StockMatrixProgressSink* progress)
{
    return BuildOnOneState(options, filter, progress, false);
}

StockMatrix BuildStockMatrixOrThrow(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                                    StockMatrixProgressSink* progress)
{
    return BuildOnOneState(options, filter, progress, true);
}
