// Row and column moves, sorting, filling and the Qt model interface of SpreadModel.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <cmath>

#include "grid/SpreadModel.h"
#include "grid/SpreadRowSource.h"
#include "ui/Twips.h"

// Moves, sorts, fills and serves the rows and columns of a grid. A data row is reached through
// m_slotOf, which gives each row number its storage slot: column values are indexed by slot, while
// row styles, cell styles and formulas are keyed by slot + 1. Inserting, deleting or sorting rows
// therefore reorders m_slotOf and clears the slots that become empty, whereas column changes move
// the columns and rekey the sparse maps. Spans are held by row number, so each of these operations
// must adjust them itself. Both fills open a model reset that finishFill closes after restoring
// the plain slot order.
template <class Map>
Map SpreadModel::shiftedKeys(const Map& map, const std::function<bool(int& col, int& row)>& move)
{
    Map out;
    out.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The key holds the row in its upper and the column in its lower 32 bits, each raised by
        // 4096 so that negative header addresses fit: row -1000 is held as 3096.
        int row = int(it.key() >> 32) - 4096;
        int col = int(it.key() & 0xffffffffu) - 4096;
        if (move(col, row))
            out.insert(key(col, row), it.value());
    }
    return out;
}

void SpreadModel::shiftSpanRows(const std::function<bool(int& row)>& move)
{
    // Spans of header rows (negative) never move with data rows.
    std::vector<CellSpan> spans;
    for (CellSpan s : m_spans) {
        // s is a copy that move renumbers in place. Only the first row changes; the span keeps its
        // height.
        if (s.row < 1 || move(s.row))
            spans.push_back(s);
    }
    m_spans = spans;
}

void SpreadModel::clearSlots(const quint32* emptied, size_t count)
{
    if (count == 0)
        return;
    // Indexed by slot, so this must run while m_slotOf still has its full length; dropRowsFrom
    // shortens it only afterwards.
    std::vector<bool> marked(m_slotOf.size() + 1, false);
    for (size_t i = 0; i < count; ++i)
        marked[emptied[i]] = true;
    // A few rows are emptied slot by slot; many in one pass over each column.
    for (auto& col : m_values) {
        if (count <= 64) {
            for (size_t i = 0; i < count; ++i)
                col.set(emptied[i], QVariant());
        } else {
            col.empty(marked);
        }
    }
    for (size_t i = 0; i < count; ++i)
        m_rowStyle.remove(int(emptied[i]) + 1);
    // Settings of the emptied' cells: looked up cell by cell when that is less work than a pass over them.
    const auto dropCells = [this, emptied, count, &marked](auto& map) {
        if (map.isEmpty())
            return;
        // Looking up costs one removal per cell, row-header column included: 2 slots in a grid of
        // 10 columns make 22 lookups, which beats a pass over 1000 entries but not over 20.
        if (qsizetype(count) * (m_cols + 1) <= map.size()) {
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c <= m_cols; ++c)
                    map.remove(key(c, int(emptied[i]) + 1));
            return;
        }
        map.removeIf([&marked](const auto& it) {
            const int r = keyRow(it.key());
            // Entries of header rows have a row below 1 and are kept; the test also keeps the
            // index into marked from going negative.
            return r >= 1 && size_t(r) <= marked.size() && marked[size_t(r - 1)];
        });
    };
    dropCells(m_cellStyle);
    dropCells(m_formulas);
}

// The target slot must have been cleared before: a style or formula that the source slot lacks
// does not remove one already stored under the target.
void SpreadModel::moveSlot(quint32 from, quint32 to)
{
    for (auto& col : m_values)
        col.set(to, col.take(from));
    if (const auto it = m_rowStyle.find(int(from) + 1); it != m_rowStyle.end()) {
        // Copied first, because erasing invalidates the iterator and the insertion may rehash the
        // table.
        const CellStyle st = *it;
        m_rowStyle.erase(it);
        m_rowStyle.insert(int(to) + 1, st);
    }
    const auto moveCells = [this, from, to](auto& map) {
        if (map.isEmpty())
            return;
        for (int c = 0; c <= m_cols; ++c) {
            const auto it = map.find(key(c, int(from) + 1));
            if (it == map.end())
                continue;
            const auto value = *it;
            map.erase(it);
            map.insert(key(c, int(to) + 1), value);
        }
    };
    moveCells(m_cellStyle);
    moveCells(m_formulas);
}

// Keeps the first rows and packs their cells into slots 0 to rows - 1. With slots {3, 0, 1, 2} cut
// to 2 rows, slots 1 and 2 are dropped, slot 1 is free below the limit, and row 1 moves from slot
// 3 to slot 1, leaving {1, 0}. Expects rows between 0 and the current row count.
void SpreadModel::dropRowsFrom(int rows)
{
    const std::vector<quint32> dropped(m_slotOf.begin() + rows, m_slotOf.end());
    clearSlots(dropped.data(), dropped.size());
    // The rows kept that sit in emptied beyond the new size take the emptied freed below it.
    std::vector<quint32> freeBelow;
    for (const quint32 s : dropped)
        if (s < quint32(rows))
            freeBelow.push_back(s);
    for (int r = 0; r < rows && !freeBelow.empty(); ++r) {
        const quint32 s = m_slotOf[size_t(r)];
        if (s < quint32(rows))
            continue;
        const quint32 to = freeBelow.back();
        freeBelow.pop_back();
        moveSlot(s, to);
        m_slotOf[size_t(r)] = to;
    }
    m_slotOf.resize(size_t(rows));
    // The columns can be cut only now that each kept row sits in a slot below rows; cutting
    // earlier would lose cells of kept rows.
    for (auto& col : m_values)
        col.resize(size_t(rows));
    m_rows = rows;
}

void SpreadModel::shiftColsOfSparse(const std::function<bool(int& col)>& move)
{
    // Columns below 1 belong to the row header and stay where they are; move sees data columns
    // only.
    const auto moveCell = [&move](int& col, int&) { return col < 1 || move(col); };
    m_cellStyle = shiftedKeys(m_cellStyle, moveCell);
    m_formulas = shiftedKeys(m_formulas, moveCell);
    std::vector<CellSpan> spans;
    for (CellSpan s : m_spans) {
        if (s.col < 1 || move(s.col))
            spans.push_back(s);
    }
    m_spans = spans;
}

// The row count stays the same. With 10 rows, inserting 2 at row 3 turns the old rows 3 to 8 into
// 5 to 10 and discards the old 9 and 10.
void SpreadModel::insertRowsKeep(int row, int count)
{
    if (row < 1 || row > m_rows || count <= 0)
        return;
    count = std::min(count, m_rows - row + 1);
    // The last count rows are pushed past the end: their emptied, emptied, become the new rows. Only the
    // row numbers move.
    std::rotate(m_slotOf.begin() + (row - 1), m_slotOf.end() - count, m_slotOf.end());
    // After the rotation these slots still hold the cells of the discarded rows, so they are wiped
    // at their new position.
    clearSlots(m_slotOf.data() + (row - 1), size_t(count));
    const int rows = m_rows;
    shiftSpanRows([row, count, rows](int& r) {
        if (r >= row)
            r += count;
        return r <= rows;
    });
    formulasMoved();
    rowsChangedFrom(row);
}

void SpreadModel::deleteRowsKeep(int row, int count)
{
    if (row < 1 || row > m_rows || count <= 0)
        return;
    // Limits the deletion to the rows that exist: 5 rows from row 9 of 10 become 2.
    count = std::min(count, m_rows - row + 1);
    // The deleted rows' emptied, emptied, come back as the empty rows at the end.
    std::rotate(m_slotOf.begin() + (row - 1), m_slotOf.begin() + (row - 1 + count), m_slotOf.end());
    clearSlots(m_slotOf.data() + (m_rows - count), size_t(count));
    // A span that starts in the deleted rows goes with them, and one that starts below moves up by
    // count.
    shiftSpanRows([row, count](int& r) {
        if (r >= row + count)
            r -= count;
        else if (r >= row)
            return false;
        return true;
    });
    formulasMoved();
    rowsChangedFrom(row);
}

void SpreadModel::insertColsKeep(int col, int count)
{
    if (col < 1 || col > m_cols || count <= 0)
        return;
    count = std::min(count, m_cols - col + 1);
    // Columns have no slot table, so they move within the vector itself. New ones are made m_rows
    // long because each slot must be readable in each column; the resize then drops what was
    // pushed past the last column.
    m_values.insert(m_values.begin() + col, size_t(count), SpreadColumn(size_t(m_rows)));
    m_values.resize(size_t(m_cols) + 1);
    m_colStyle.insert(m_colStyle.begin() + col, size_t(count), CellStyle());
    m_colStyle.resize(size_t(m_cols) + 1);
    for (auto& h : m_header) {
        h.insert(h.begin() + col, size_t(count), QVariant());
        h.resize(size_t(m_cols) + 1);
    }
    const int cols = m_cols;
    // With 5 columns and 2 inserted at column 2, column 3 becomes 5 and stays, while column 4
    // becomes 6 and its styles, formulas and spans are dropped.
    shiftColsOfSparse([col, count, cols](int& c) {
        if (c >= col)
            c += count;
        return c <= cols;
    });
    formulasMoved();
    refreshAll();
}

void SpreadModel::deleteColsKeep(int col, int count)
{
    if (col < 1 || col > m_cols || count <= 0)
        return;
    count = std::min(count, m_cols - col + 1);
    m_values.erase(m_values.begin() + col, m_values.begin() + col + count);
    // The columns added at the end need their full length of m_rows, which a default column would
    // not be given here.
    m_values.resize(size_t(m_cols) + 1, SpreadColumn(size_t(m_rows)));
    m_colStyle.erase(m_colStyle.begin() + col, m_colStyle.begin() + col + count);
    m_colStyle.resize(size_t(m_cols) + 1);
    for (auto& h : m_header) {
        h.erase(h.begin() + col, h.begin() + col + count);
        h.resize(size_t(m_cols) + 1);
    }
    shiftColsOfSparse([col, count](int& c) {
        if (c >= col + count)
            c -= count;
        else if (c >= col)
            return false;
        return true;
    });
    formulasMoved();
    refreshAll();
}

void SpreadModel::sortByColumn(int col, Qt::SortOrder order)
{
    if (col < 1 || col > m_cols || m_rows < 2)
        return;
    // The sort keys are worked out once per row, so that comparisons do not parse numbers or look
    // up formulas again.
    struct Key {
        int row;
        int kind;  // 0 number, 1 text, 2 empty
        double number;
        QString text;
    };
    std::vector<Key> keys(static_cast<size_t>(m_rows));
    for (int r = 1; r <= m_rows; ++r) {
        Key& k = keys[size_t(r - 1)];
        k.row = r;
        const quint32 slot = m_slotOf[size_t(r - 1)];
        const QVariant v = m_values[size_t(col)].at(slot);
        // Numbers sort as numbers also when they were written as text ("1,234").
        const std::optional<double> number = !m_formulas.isEmpty() && m_formulas.contains(key(col, int(slot) + 1))
                                                 ? std::optional<double>(numericValue(col, r))
                                                 : parseNumber(v);
        // NaN must not become a number key, since it would break the ordering std::stable_sort
        // relies on; such a cell is ranked by its stored value instead.
        if (number && !std::isnan(*number)) {
            k.kind = 0;
            k.number = *number;
        } else if (!v.isValid() || v.isNull() || v.toString().isEmpty()) {
            k.kind = 2;
        } else {
            k.kind = 1;
            k.text = v.toString();
        }
    }
    const bool asc = order == Qt::AscendingOrder;
    // Ascending gives numbers, texts, empties; descending gives texts, numbers, empties. Rows with
    // equal keys keep their present order, so sorting by a second column first and the main column
    // next gives a nested order.
    std::stable_sort(keys.begin(), keys.end(), [asc](const Key& a, const Key& b) {
        if (a.kind != b.kind) {
            if (a.kind == 2 || b.kind == 2)
                return b.kind == 2;  // empty cells last in both orders
            return asc ? a.kind < b.kind : a.kind > b.kind;
        }
        if (a.kind == 0)
            return asc ? a.number < b.number : a.number > b.number;
        if (a.kind == 1) {
            // Compares by character code and with case, so "B" comes before "a".
            const int c = a.text.compare(b.text);
            return asc ? c < 0 : c > 0;
        }
        return false;
    });
    // The rows (their cells, styles and formulas) take their new numbers; column 0 keeps its texts where
    // they stand, since the row headers number the rows.
    std::vector<QVariant> rowHeaders(static_cast<size_t>(m_rows));
    // The header texts are taken out by the old slot order, so this has to happen before m_slotOf
    // is replaced; they go back by the new order.
    for (int i = 0; i < m_rows; ++i)
        rowHeaders[size_t(i)] = m_values[0].take(m_slotOf[size_t(i)]);
    std::vector<quint32> sorted(static_cast<size_t>(m_rows));
    // Each key still carries its old row number, which finds the slot: slots {0, 1, 2} with sorted
    // rows 3, 1, 2 give {2, 0, 1}.
    for (int i = 0; i < m_rows; ++i)
        sorted[size_t(i)] = m_slotOf[size_t(keys[size_t(i)].row - 1)];
    m_slotOf = std::move(sorted);
    for (int i = 0; i < m_rows; ++i)
        m_values[0].set(m_slotOf[size_t(i)], std::move(rowHeaders[size_t(i)]));
    // Spans belong to positions, not to rows; they are dropped from the body by a sort.
    std::erase_if(m_spans, [](const CellSpan& s) { return s.row >= 1; });
    formulasMoved();
    refreshAll();
}

void SpreadModel::fill(const SpreadRowSource& source)
{
    beginResetModel();
    const int cols = std::max(0, source.columnCount());
    const int rows = std::max(0, source.rowCount());
    m_cols = cols;
    m_values.resize(size_t(cols) + 1);
    // Values are appended below, so the columns must start out empty. Column 0 receives none and
    // gets its length in finishFill.
    for (SpreadColumn& column : m_values) {
        column.clear();
        column.shrinkToFit();
    }
    // Read in the source's own order, row after row.
    for (int r = 0; r < rows; ++r)
        for (int c = 1; c <= cols; ++c)
            m_values[size_t(c)].append(source.value(r, c - 1));
    QStringList headers;
    headers.reserve(cols);
    for (int c = 0; c < cols; ++c)
        headers.append(source.columnName(c));
    finishFill(rows, headers);
}

void SpreadModel::fillRows(const QStringList& headers, const std::function<void(SpreadRowWriter&)>& write)
{
    beginResetModel();
    const int cols = int(headers.size());
    // Nothing addresses the rows while they are written.
    m_rows = 0;
    m_slotOf.clear();
    m_cols = cols;
    m_values.resize(size_t(cols) + 1);
    for (SpreadColumn& column : m_values)
        column.clear();
    // The writer starts at column 1 and keeps a raw pointer into m_values, so the vector must not
    // be resized while write runs.
    SpreadRowWriter writer(m_values.data() + 1, cols);
    try {
        // With no columns the writer would have nowhere to put a cell, so the callback is not run.
        if (cols > 0)
            write(writer);
    } catch (...) {
        // A failed write leaves an empty grid with the new headers. finishFill must run before the
        // exception goes on, or the model reset would stay open.
        for (SpreadColumn& column : m_values)
            column.clear();
        finishFill(0, headers);
        throw;
    }
    // The last column holds as many cells as there are whole rows.
    const int rows = cols > 0 ? int(m_values[size_t(cols)].size()) : 0;
    // An unfinished last row is cut off: 7 cells in 3 columns leave lengths 3, 2 and 2, so 2 rows
    // count.
    finishFill(rows, headers);
}

// Expects beginResetModel to have been called and the data columns to be filled in row order; it
// ends that reset.
void SpreadModel::finishFill(int rows, const QStringList& headers)
{
    const int cols = int(headers.size());
    m_cols = cols;
    m_rows = rows;
    // The columns keep their storage for the next fill (unless it is far larger than they need).
    for (SpreadColumn& column : m_values) {
        column.resize(size_t(rows));
        column.shrinkToFit();
    }
    m_slotOf.resize(size_t(rows));
    // The cells were appended in row order, so row r + 1 starts in slot r again.
    for (int r = 0; r < rows; ++r)
        m_slotOf[size_t(r)] = quint32(r);
    m_colStyle.resize(size_t(cols) + 1);
    for (auto& h : m_header)
        h.assign(size_t(cols) + 1, QVariant());
    for (int c = 1; c <= cols; ++c)
        m_header[0][size_t(c)] = headers.at(c - 1);
    // The rows are new: the styles given to the old data rows, by cell or by whole row, go with them.
    m_cellStyle.removeIf([](const auto& it) { return int(it.key() >> 32) - 4096 >= 1; });
    m_rowStyle.removeIf([](const auto& it) { return it.key() >= 1; });
    m_formulas.clear();
    std::erase_if(m_spans, [](const CellSpan& s) { return s.row >= 1; });
    formulasMoved();
    endResetModel();
}

// --- QAbstractTableModel ---------------------------------------------------------------------------

int SpreadModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_rows;
}

int SpreadModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant SpreadModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
    // The value roles are answered before the style is fetched, which they do not need.
    case Qt::DisplayRole: return displayText(col, row);
    case Qt::EditRole: return text(col, row);
    case RawValueRole: return value(col, row);
    default: break;
    }
    const CellStyle st = style(col, row);
    const bool odd = row % 2 == 1;
    switch (role) {
    case Qt::BackgroundRole:
        if (st.backColor.gen)
            return QBrush(colorFromBgr(st.backColor.value));
        // The four colours are background and text of odd rows, then background and text of even
        // rows. A colour set on the cell goes before them.
        if (m_oddEven)
            return QBrush(colorFromBgr(m_oddEvenColors[odd ? 0 : 2]));
        return {};
    case Qt::ForegroundRole: {
        // Red for a negative number comes before a text colour set on the cell. A NaN fails the
        // comparison and gets the ordinary colour.
        if (st.type() == Spread::CellTypeNumber && st.negRed.gen && st.negRed.value) {
            const double d = numericValue(col, row);
            if (d < 0)
                return QBrush(Qt::red);
        }
        if (st.foreColor.gen)
            return QBrush(colorFromBgr(st.foreColor.value));
        if (m_oddEven)
            return QBrush(colorFromBgr(m_oddEvenColors[odd ? 1 : 3]));
        return {};
    }
    case Qt::FontRole: {
        // Without a font setting nothing is returned, which leaves the view's own font in use.
        if (!st.fontSize.gen && !st.fontBold.gen)
            return {};
        QFont f;
        if (st.fontSize.gen)
            f.setPointSizeF(st.fontSize.value);
        if (st.fontBold.gen)
            f.setBold(st.fontBold.value);
        return f;
    }
    case Qt::TextAlignmentRole: {
        const bool number = st.type() == Spread::CellTypeNumber;
        // Numbers stand right and everything else left until an alignment is set explicitly.
        Qt::Alignment h = number ? Qt::AlignRight : Qt::AlignLeft;
        if (st.hAlign.gen)
            h = st.hAlign.value == Spread::AlignCenter ? Qt::AlignHCenter
                : st.hAlign.value == Spread::AlignEnd  ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        Qt::Alignment v = Qt::AlignVCenter;
        if (st.vAlign.gen)
            v = st.vAlign.value == Spread::AlignCenter ? Qt::AlignVCenter
                : st.vAlign.value == Spread::AlignEnd  ? Qt::AlignBottom
                                                       : Qt::AlignTop;
        return int(h | v);
    }
    case CellTypeRole: return st.type();
    case ButtonTextRole: return st.buttonText.value;
    // A lock on a cell counts only while the sheet is protected.
    case LockedRole: return m_protect && st.lock.gen && st.lock.value;
    default: return {};
    }
}

bool SpreadModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (isReadOnlyCell(col, row))
        return false;
    if (!setValue(col, row, value))
        return false;
    // Emitted only after the value was accepted, so a refused or read-only edit sends no signal.
    emit cellEdited(col, row);
    return true;
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isReadOnlyCell(index.column() + 1, index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return text(section + 1, 0);
    // A row without a header text of its own shows its number, counted from 1.
    const QString t = text(0, section + 1);
    return t.isEmpty() ? QString::number(section + 1) : t;
}
