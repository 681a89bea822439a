// The index of SpreadModel from the cells to the formulas that read them.
#include <QSet>
#include <algorithm>

#include "grid/SpreadModel.h"

namespace {

/// Rows per block of the index.
constexpr int kBlockShift = 6;
/// A formula reading more blocks than this is kept among the wide readers instead.
constexpr qint64 kMaxBlocks = 256;

bool contains(const SpreadFormula::CellRange& range, int col, int row)
{
    // Both ends of the range belong to it.
    return col >= range.col1 && col <= range.col2 && row >= range.row1 && row <= range.row2;
}

}  // namespace

void SpreadModel::ensureReaders() const
{
    if (m_readersValid)
        return;
    m_readers.clear();
    m_wideReaders.clear();
    m_formulaReads.clear();
    // The flag is set before the early return because an index without formulas is valid too;
    // setFormula can then add to it without a rebuild.
    m_readersValid = true;
    if (m_formulas.isEmpty())
        return;
    // Formulas are kept by row slot; the index is by grid position.
    std::vector<int> rowOfSlot(m_slotOf.size());
    // This turns m_slotOf round. With m_slotOf {2, 0, 1}, slot 0 belongs to row 2, so a formula
    // kept under key row 1 is indexed at grid row 2.
    for (size_t r = 0; r < m_slotOf.size(); ++r)
        rowOfSlot[m_slotOf[r]] = int(r) + 1;
    for (auto it = m_formulas.cbegin(); it != m_formulas.cend(); ++it) {
        const int slotRow = keyRow(it.key());
        const int col = keyCol(it.key());
        // The test also keeps the lookup in rowOfSlot within its bounds.
        if (slotRow < 1 || slotRow > m_rows || col < 1 || col > m_cols)
            continue;
        addReader(key(col, rowOfSlot[size_t(slotRow - 1)]), it.value());
    }
}

void SpreadModel::addReader(quint64 formulaCell, const QString& formula) const
{
    // Cells outside the grid are never written; the index is rebuilt when the grid grows.
    std::vector<SpreadFormula::CellRange> reads;
    qint64 blocks = 0;
    for (SpreadFormula::CellRange range : SpreadFormula::references(formula, keyCol(formulaCell), keyRow(formulaCell))) {
        range.col2 = std::min(range.col2, m_cols);
        range.row2 = std::min(range.row2, m_rows);
        if (range.col1 > range.col2 || range.row1 > range.row2)
            continue;
        // Blocks are counted by shifted row numbers: rows 60 to 130 touch blocks 0, 1 and 2, so
        // two columns of them count 6. A total over rows 1 to 20000 touches 313 blocks and becomes
        // a wide reader. Overlapping ranges are counted twice.
        blocks += qint64(range.col2 - range.col1 + 1) * ((range.row2 >> kBlockShift) - (range.row1 >> kBlockShift) + 1);
        reads.push_back(range);
    }
    if (reads.empty())
        return;
    if (blocks > kMaxBlocks) {
        m_wideReaders.push_back(formulaCell);
    } else {
        // Two ranges of one formula may share a block; the set keeps the formula from being listed
        // there twice.
        QSet<quint64> listed;
        for (const SpreadFormula::CellRange& range : reads)
            for (int c = range.col1; c <= range.col2; ++c)
                for (int b = range.row1 >> kBlockShift; b <= range.row2 >> kBlockShift; ++b) {
                    // The block number takes the place of the row in the key, so column 3 row 130
                    // is looked up under key(3, 2).
                    const quint64 block = key(c, b);
                    if (!listed.contains(block)) {
                        listed.insert(block);
                        m_readers[block].push_back(formulaCell);
                    }
                }
    }
    // The cut ranges are kept for wide readers too: formulaReadersOf needs them for its exact
    // test, and removeReader to find the same blocks again.
    m_formulaReads.insert(formulaCell, std::move(reads));
}

void SpreadModel::removeReader(quint64 formulaCell) const
{
    const auto it = m_formulaReads.find(formulaCell);
    if (it == m_formulaReads.end())
        return;
    const auto wide = std::find(m_wideReaders.begin(), m_wideReaders.end(), formulaCell);
    if (wide != m_wideReaders.end()) {
        m_wideReaders.erase(wide);
    } else {
        for (const SpreadFormula::CellRange& range : *it)
            for (int c = range.col1; c <= range.col2; ++c)
                for (int b = range.row1 >> kBlockShift; b <= range.row2 >> kBlockShift; ++b) {
                    const auto readers = m_readers.find(key(c, b));
                    // When ranges overlap, a block can come up a second time after its list was
                    // emptied and erased.
                    if (readers == m_readers.end())
                        continue;
                    std::erase(*readers, formulaCell);
                    if (readers->empty())
                        m_readers.erase(readers);
                }
    }
    // This entry goes last, since the loop above still reads its ranges.
    m_formulaReads.erase(it);
}

// Follows the readers outwards from one cell and widens the rectangle with each formula found. If
// (2,1) reads (1,1) and (4,3) reads (2,1), a write to (1,1) gives columns 2 to 4 and rows 1 to 3.
// The outputs are meaningful only when the result is true.
bool SpreadModel::formulaReadersOf(int col, int row, int& c1, int& r1, int& c2, int& r2) const
{
    if (m_formulas.isEmpty())
        return false;
    ensureReaders();
    if (m_formulaReads.isEmpty())
        return false;
    bool found = false;
    QSet<quint64> seen;
    std::vector<quint64> pending{key(col, row)};
    const auto visit = [&](quint64 formulaCell, int c, int r) {
        // Each formula is taken up once, so formulas that read each other in a circle cannot keep
        // the loop running.
        if (seen.contains(formulaCell))
            return;
        const auto reads = m_formulaReads.constFind(formulaCell);
        // A block covers 64 rows, so being listed there is only a hint and the ranges decide. A
        // formula that fails is not marked as seen, because it may still read a cell visited
        // later.
        if (reads == m_formulaReads.cend()
            || std::none_of(reads->cbegin(), reads->cend(), [c, r](const auto& range) { return contains(range, c, r); }))
            return;
        seen.insert(formulaCell);
        const int fc = keyCol(formulaCell);
        const int fr = keyRow(formulaCell);
        c1 = found ? std::min(c1, fc) : fc;
        c2 = found ? std::max(c2, fc) : fc;
        r1 = found ? std::min(r1, fr) : fr;
        r2 = found ? std::max(r2, fr) : fr;
        found = true;
        pending.push_back(formulaCell);  // formulas that read this formula change with it
    };
    while (!pending.empty()) {
        const quint64 cell = pending.back();
        pending.pop_back();
        const int c = keyCol(cell);
        const int r = keyRow(cell);
        if (const auto readers = m_readers.constFind(key(c, r >> kBlockShift)); readers != m_readers.cend()) {
            for (const quint64 formulaCell : *readers)
                visit(formulaCell, c, r);
        }
        // Wide readers are in no block list, so they are tested against every cell taken from
        // pending.
        for (const quint64 formulaCell : m_wideReaders)
            visit(formulaCell, c, r);
    }
    return found;
}
