// Row and column moves, sorting, filling and the Qt model interface of SpreadModel.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>
#include <cmath>

#include "grid/SpreadModel.h"
#include "grid/SpreadRowSource.h"
#include "ui/Twips.h"

template <class Map>
Map SpreadModel::shiftedKeys(const Map& map, const std::function<bool(int& col, int& row)>& move)
{
    Map out;
    out.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        int row = int(it.key() >> 32) - 4096;
        int col = int(it.key() & 0xffffffffu) - 4096;
        if (move(col, row))
            out.insert(key(col, row), it.value());
    }
    return out;
}

void SpreadModel::shiftRowsOfSparse(const std::function<bool(int& row)>& move)
{
    // Header rows (negative) and the whole-column layers never move with data rows.
    const auto moveCell = [&move](int&, int& row) { return row < 1 || move(row); };
    m_cellStyle = shiftedKeys(m_cellStyle, moveCell);
    m_formulas = shiftedKeys(m_formulas, moveCell);
    QHash<int, CellStyle> rows;
    for (auto it = m_rowStyle.cbegin(); it != m_rowStyle.cend(); ++it) {
        int r = it.key();
        if (r < 1 || move(r))
            rows.insert(r, it.value());
    }
    m_rowStyle = rows;
    std::vector<CellSpan> spans;
    for (CellSpan s : m_spans) {
        if (s.row < 1 || move(s.row))
            spans.push_back(s);
    }
    m_spans = spans;
}

void SpreadModel::shiftColsOfSparse(const std::function<bool(int& col)>& move)
{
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

void SpreadModel::insertRowsKeep(int row, int count)
{
    if (row < 1 || row > m_rows || count <= 0)
        return;
    count = std::min(count, m_rows - row + 1);
    for (auto& col : m_values) {
        col.insert(col.begin() + (row - 1), size_t(count), QVariant());
        col.resize(size_t(m_rows));
    }
    const int rows = m_rows;
    shiftRowsOfSparse([row, count, rows](int& r) {
        if (r >= row)
            r += count;
        return r <= rows;
    });
    refreshAll();
}

void SpreadModel::deleteRowsKeep(int row, int count)
{
    if (row < 1 || row > m_rows || count <= 0)
        return;
    count = std::min(count, m_rows - row + 1);
    for (auto& col : m_values) {
        col.erase(col.begin() + (row - 1), col.begin() + (row - 1 + count));
        col.resize(size_t(m_rows));
    }
    shiftRowsOfSparse([row, count](int& r) {
        if (r >= row + count)
            r -= count;
        else if (r >= row)
            return false;
        return true;
    });
    refreshAll();
}

void SpreadModel::insertColsKeep(int col, int count)
{
    if (col < 1 || col > m_cols || count <= 0)
        return;
    count = std::min(count, m_cols - col + 1);
    m_values.insert(m_values.begin() + col, size_t(count), std::vector<QVariant>(size_t(m_rows)));
    m_values.resize(size_t(m_cols) + 1);
    m_colStyle.insert(m_colStyle.begin() + col, size_t(count), CellStyle());
    m_colStyle.resize(size_t(m_cols) + 1);
    for (auto& h : m_header) {
        h.insert(h.begin() + col, size_t(count), QVariant());
        h.resize(size_t(m_cols) + 1);
    }
    const int cols = m_cols;
    shiftColsOfSparse([col, count, cols](int& c) {
        if (c >= col)
            c += count;
        return c <= cols;
    });
    refreshAll();
}

void SpreadModel::deleteColsKeep(int col, int count)
{
    if (col < 1 || col > m_cols || count <= 0)
        return;
    count = std::min(count, m_cols - col + 1);
    m_values.erase(m_values.begin() + col, m_values.begin() + col + count);
    m_values.resize(size_t(m_cols) + 1, std::vector<QVariant>(size_t(m_rows)));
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
    refreshAll();
}

void SpreadModel::sortByColumn(int col, Qt::SortOrder order)
{
    if (col < 1 || col > m_cols || m_rows < 2)
        return;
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
        const QVariant& v = m_values[size_t(col)][size_t(r - 1)];
        // Numbers sort as numbers also when they were written as text ("1,234").
        const std::optional<double> number =
            m_formulas.contains(key(col, r)) ? std::optional<double>(numericValue(col, r)) : parseNumber(v);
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
    std::stable_sort(keys.begin(), keys.end(), [asc](const Key& a, const Key& b) {
        if (a.kind != b.kind) {
            if (a.kind == 2 || b.kind == 2)
                return b.kind == 2;  // empty cells last in both orders
            return asc ? a.kind < b.kind : a.kind > b.kind;
        }
        if (a.kind == 0)
            return asc ? a.number < b.number : a.number > b.number;
        if (a.kind == 1) {
            const int c = a.text.compare(b.text);
            return asc ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<int> newRowOf(size_t(m_rows) + 1);
    for (int i = 0; i < m_rows; ++i)
        newRowOf[size_t(keys[size_t(i)].row)] = i + 1;
    // Column 0 keeps its texts: the row headers number the rows where they stand.
    for (size_t c = 1; c < m_values.size(); ++c) {
        std::vector<QVariant> sorted(static_cast<size_t>(m_rows));
        for (int i = 0; i < m_rows; ++i)
            sorted[size_t(i)] = std::move(m_values[c][size_t(keys[size_t(i)].row - 1)]);
        m_values[c] = std::move(sorted);
    }
    const auto remap = [&newRowOf](int& r) {
        r = newRowOf[size_t(r)];
        return true;
    };
    // Spans belong to positions, not to rows; they are dropped from the body by a sort.
    std::erase_if(m_spans, [](const CellSpan& s) { return s.row >= 1; });
    shiftRowsOfSparse(remap);
    refreshAll();
}

void SpreadModel::fill(const SpreadRowSource& source)
{
    beginResetModel();
    const int cols = std::max(0, source.columnCount());
    const int rows = std::max(0, source.rowCount());
    m_cols = cols;
    m_rows = rows;
    m_values.assign(size_t(cols) + 1, {});
    m_values[0].resize(size_t(rows));
    for (int c = 1; c <= cols; ++c) {
        std::vector<QVariant>& column = m_values[size_t(c)];
        column.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            column[size_t(r)] = source.value(r, c - 1);
    }
    m_colStyle.resize(size_t(cols) + 1);
    for (auto& h : m_header)
        h.assign(size_t(cols) + 1, QVariant());
    for (int c = 1; c <= cols; ++c)
        m_header[0][size_t(c)] = source.columnName(c - 1);
    // The rows are new: the styles given to the old data rows, by cell or by whole row, go with them.
    m_cellStyle.removeIf([](const auto& it) { return int(it.key() >> 32) - 4096 >= 1; });
    m_rowStyle.removeIf([](const auto& it) { return it.key() >= 1; });
    m_formulas.clear();
    std::erase_if(m_spans, [](const CellSpan& s) { return s.row >= 1; });
    endResetModel();
}

// --- QAbstractTableModel ---------------------------------------------------------------------------

int SpreadModel::rowCount(const QModelIndex& parent) const
{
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
    case Qt::DisplayRole:
        return displayText(col, row);
    case Qt::EditRole:
        return text(col, row);
    case RawValueRole:
        return value(col, row);
    default:
        break;
    }
    const CellStyle st = style(col, row);
    const bool odd = row % 2 == 1;
    switch (role) {
    case Qt::BackgroundRole:
        if (st.backColor.gen)
            return QBrush(colorFromBgr(st.backColor.value));
        if (m_oddEven)
            return QBrush(colorFromBgr(m_oddEvenColors[odd ? 0 : 2]));
        return {};
    case Qt::ForegroundRole: {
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
    case CellTypeRole:
        return st.type();
    case ButtonTextRole:
        return st.buttonText.value;
    case LockedRole:
        return m_protect && st.lock.gen && st.lock.value;
    default:
        return {};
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
    const QString t = text(0, section + 1);
    return t.isEmpty() ? QString::number(section + 1) : t;
}
