/*
 * Resizes the grid, reads and writes its cells, resolves their styles and works out which signals
 * a change sends to the views. Reads and writes turn a data row into a storage slot through
 * m_slotOf, while formulas and styles go by rowKey, so both stay with their row when rows move. A
 * write runs from setValue through store to cellChanged, which also repaints the formulas that
 * depend on the cell. Style edits go into one of four layers, and style merges these on each call.
 * While m_notify is off, value and style changes are silent and setNotify makes up for them with
 * one full refresh.
 */
#include "grid/SpreadModel.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "grid/SpreadFormula.h"

namespace {

// Header-row addresses are kept as -1000.. so that row 0 and -1000 are one key.
int styleRow(int row)
{
    const int h = Spread::headerIndex(row);
    return h >= 0 ? Spread::kHeader + h : row;
}

}  // namespace

// parseNumber sends a type outside this list through its text, so a bool becomes "true" and gives
// no number.
bool SpreadModel::isNumberValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

// Text is trimmed and loses its commas wherever they stand, so " 1,234.5 " gives 1234.5. Blank or
// unreadable text gives nullopt, not 0, which lets setValue empty the cell and numericValue choose
// its own 0.
std::optional<double> SpreadModel::parseNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (isNumberValue(v))
        return v.toDouble();
    QString s = v.toString().trimmed();
    s.remove(',');
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

namespace {

QString plainNumber(double d)
{
    // This also catches negative zero, which would otherwise print as "-0".
    if (d == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004".
    return QString::number(d, 'g', 15);
}

QString formatNumber(double d, int decimals, bool separators)
{
    // The C locale leaves out group separators by default, so the options have to be cleared to
    // get them: 1234.5 with 2 decimals gives "1,234.50" with separators and "1234.50" without.
    QLocale c(QLocale::C);
    if (!separators)
        c.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        c.setNumberOptions({});
    const int places = std::clamp(decimals, 0, 15);
    // A negative that rounds to zero shows as 0, not "-0".
    const double scale = std::pow(10.0, places);
    // With 2 places, -0.004 scales to 0.4 and rounds to 0, so it becomes plain 0; -0.006 scales to
    // 0.6, rounds to 1 and keeps its sign.
    if (std::round(std::abs(d) * scale) == 0)
        d = 0;
    return c.toString(d, 'f', places);
}

/// True when a cell of the style is a number cell whose range leaves the number out.
bool refusesNumber(const CellStyle& st, double d)
{
    if (st.type() != Spread::CellTypeNumber)
        return false;
    // A limit whose gen is 0 was never set, and a wide default takes its place. Both ends are
    // allowed values: with 0 to 100 set, 100 is taken and 100.5 refused.
    const double lo = st.numberMin.gen ? st.numberMin.value : -99999999999999.0;
    const double hi = st.numberMax.gen ? st.numberMax.value : 99999999999999.0;
    return d < lo || d > hi;
}

}  // namespace

SpreadModel::SpreadModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Column 0 holds the row headers and exists even in an empty grid, so the per-column vectors
    // have m_cols + 1 entries and are indexed by grid column directly.
    m_values.resize(1);
    m_colStyle.resize(1);
    for (auto& h : m_header)
        h.resize(1);
}

// --- size -----------------------------------------------------------------------------------------

void SpreadModel::setMaxRows(int rows)
{
    rows = std::max(0, rows);
    // An unchanged size has to leave before the begin calls below, which need a range of at least
    // one row.
    if (rows == m_rows)
        return;
    // Size changes always reach the views, also while painting is off, so that they never address rows
    // the model does not have.
    if (rows > m_rows)
        beginInsertRows({}, m_rows, rows - 1);
    else
        beginRemoveRows({}, rows, m_rows - 1);
    // The old count is kept because m_rows changes below, and it must still decide which end call
    // matches the begin call.
    const int old = m_rows;
    if (rows > old) {
        // New rows take the next slots: the slots in use are 0..old-1.
        m_slotOf.reserve(size_t(rows));
        for (int s = old; s < rows; ++s)
            m_slotOf.push_back(quint32(s));
        // Each column has to cover every slot in m_slotOf before a view asks for the new rows,
        // which it may do as soon as endInsertRows runs.
        for (auto& col : m_values)
            col.resize(size_t(rows));
        m_rows = rows;
    } else {
        // The slots of the remaining rows are packed into 0..rows-1, which the growing branch
        // relies on when it hands out slots from old upwards.
        dropRowsFrom(rows);
        shiftSpanRows([rows](int& r) { return r <= rows; });
    }
    // The formula index holds grid positions and ranges cut to the grid size, so a new size makes
    // it stale. It is marked before the end signal, since a slot connected to that signal may
    // write cells.
    formulasMoved();
    if (rows > old)
        endInsertRows();
    else
        endRemoveRows();
}

void SpreadModel::setMaxCols(int cols)
{
    cols = std::max(0, cols);
    if (cols == m_cols)
        return;
    if (cols > m_cols)
        beginInsertColumns({}, m_cols, cols - 1);
    else
        beginRemoveColumns({}, cols, m_cols - 1);
    const int old = m_cols;
    m_cols = cols;
    // New columns are built with m_rows slots, so a slot taken from m_slotOf is valid in them at
    // once.
    m_values.resize(size_t(cols) + 1, SpreadColumn(size_t(m_rows)));
    m_colStyle.resize(size_t(cols) + 1);
    for (auto& h : m_header)
        h.resize(size_t(cols) + 1);
    // The callback answers false for a column beyond the new last one, whose sparse entries are
    // then dropped. Otherwise they would come back if the grid grew again.
    if (cols < old)
        shiftColsOfSparse([cols](int& c) { return c <= cols; });
    formulasMoved();
    if (cols > old)
        endInsertColumns();
    else
        endRemoveColumns();
}

void SpreadModel::setColHeaderRows(int rows)
{
    m_headerRows = std::clamp(rows, 1, Spread::kMaxHeaderRows);
    if (m_notify)
        headerChanged(Qt::Horizontal, 0, m_cols - 1);
}

int SpreadModel::dataRowCnt() const
{
    // The scan runs from the bottom and stops at the first row with content, so it is quick when
    // the last rows are filled and visits every cell when the grid is empty. An empty string
    // counts as no value, a formula counts even without a stored value.
    for (int r = m_rows; r >= 1; --r) {
        const size_t slot = m_slotOf[size_t(r - 1)];
        for (int c = 1; c <= m_cols; ++c) {
            const QVariant v = m_values[size_t(c)].at(slot);
            if (v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                return r;
            if (!m_formulas.isEmpty() && m_formulas.contains(key(c, int(slot) + 1)))
                return r;
        }
    }
    return 0;
}

// --- values ---------------------------------------------------------------------------------------

bool SpreadModel::isCell(int col, int row) const
{
    // Column 0 passes as the row header. A header row counts only while it is below m_headerRows,
    // although m_header has room for kMaxHeaderRows.
    col = Spread::normaliseCol(col);
    if (col < 0 || col > m_cols)
        return false;
    const int h = Spread::headerIndex(row);
    if (h >= 0)
        return h < m_headerRows;
    return row >= 1 && row <= m_rows;
}

// Nothing is checked here: the caller must have asked isCell, or the indexes run outside the
// vectors. No signal is sent either; setValue calls cellChanged afterwards.
void SpreadModel::store(int col, int row, QVariant value)
{
    col = Spread::normaliseCol(col);
    const int h = Spread::headerIndex(row);
    if (h >= 0)
        m_header[size_t(h)][size_t(col)] = std::move(value);
    else
        m_values[size_t(col)].set(m_slotOf[size_t(row - 1)], std::move(value));
}

QVariant SpreadModel::value(int col, int row) const
{
    if (!isCell(col, row))
        return QVariant();
    col = Spread::normaliseCol(col);
    const int h = Spread::headerIndex(row);
    if (h >= 0)
        return m_header[size_t(h)][size_t(col)];
    return m_values[size_t(col)].at(m_slotOf[size_t(row - 1)]);
}

bool SpreadModel::setValue(int col, int row, const QVariant& value)
{
    if (!isCell(col, row))
        return false;
    col = Spread::normaliseCol(col);
    QVariant stored = value;
    const CellStyle st = style(col, row);
    // Only data cells are converted; header cells keep what they are given. In a number cell
    // "1,250" is stored as the double 1250, while blank text and text such as "abc" empty the cell
    // and still return true.
    if (row >= 1 && col >= 1 && st.type() == Spread::CellTypeNumber) {
        // A number needs no reading as text (and never reads as an empty one).
        const bool blank = value.isNull() || (value.typeId() != QMetaType::Double && value.toString().trimmed().isEmpty());
        if (blank) {
            stored = QVariant();
        } else if (const auto d = parseNumber(value)) {
            // The refusal comes before store, so the old value stays and no signal is sent.
            if (refusesNumber(st, *d))
                return false;
            stored = *d;
        } else {
            stored = QVariant();
        }
    }
    store(col, row, std::move(stored));
    cellChanged(col, row);
    return true;
}

void SpreadModel::setNumbers(int col, int firstRow, std::span<const int> rows, std::span<const double> values)
{
    col = Spread::normaliseCol(col);
    // The shorter span sets the count, so an index without a value is ignored. With firstRow 5 and
    // rows {0, 2} the numbers go to grid rows 5 and 7.
    const size_t count = std::min(rows.size(), values.size());
    // Signals go out cell by cell, as setValue sends them.
    if (m_notify || col < 1 || col > m_cols) {
        for (size_t i = 0; i < count; ++i)
            setValue(col, firstRow + rows[i], values[i]);
        return;
    }
    // These are the two layers style would merge for a data cell that has no row or cell settings,
    // so the range test agrees with setValue.
    CellStyle shared;
    shared.merge(m_sheetStyle);
    shared.merge(m_colStyle[size_t(col)]);
    SpreadColumn& column = m_values[size_t(col)];
    for (size_t i = 0; i < count; ++i) {
        const int row = firstRow + rows[i];
        if (row < 1 || row > m_rows)
            continue;
        const int k = rowKey(row);
        // A row or a cell with settings of its own is looked up on its own.
        const bool own =
            (!m_rowStyle.isEmpty() && m_rowStyle.contains(k)) || (!m_cellStyle.isEmpty() && m_cellStyle.contains(key(col, k)));
        // style is called only for a row or cell with its own entry, which keeps the common case
        // free of a merge per cell.
        if (own ? refusesNumber(style(col, row), values[i]) : refusesNumber(shared, values[i]))
            continue;
        column.setNumber(m_slotOf[size_t(row - 1)], values[i]);
    }
}

void SpreadModel::cellChanged(int col, int row)
{
    if (!m_notify)
        return;
    // Header rows are tested before column 0, so the corner cell lands here with section -1 and
    // headerChanged drops it.
    if (Spread::headerIndex(row) >= 0) {
        headerChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    if (col == 0) {
        headerChanged(Qt::Vertical, row - 1, row - 1);
        return;
    }
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
    // Formula cells show values computed from other cells: the formulas that read this cell, directly or
    // through other formulas, are repainted too, as one block.
    int c1 = 0;
    int r1 = 0;
    int c2 = 0;
    int r2 = 0;
    // The outputs are the smallest rectangle around the dependent formulas, so cells between them
    // may be repainted too. Formulas in column 3 row 2 and column 5 row 9 give columns 3 to 5,
    // rows 2 to 9.
    if (formulaReadersOf(col, row, c1, r1, c2, r2))
        emit dataChanged(index(r1 - 1, c1 - 1), index(r2 - 1, c2 - 1));
}

void SpreadModel::rowsChangedFrom(int row)
{
    // Without this test a row past the end would give a range that starts after its last row.
    if (!m_notify || row > m_rows)
        return;
    if (m_cols > 0)
        emit dataChanged(index(row - 1, 0), index(m_rows - 1, m_cols - 1));
    headerChanged(Qt::Vertical, row - 1, m_rows - 1);
}

QString SpreadModel::text(int col, int row) const
{
    col = Spread::normaliseCol(col);
    if (!isCell(col, row))
        return {};
    if (row >= 1 && col >= 1 && !m_formulas.isEmpty() && m_formulas.contains(key(col, rowKey(row)))) {
        // A formula is evaluated on each call rather than cached, and a failed one shows as empty
        // text.
        const double d = numericValue(col, row);
        return std::isnan(d) ? QString() : plainNumber(d);
    }
    const QVariant v = value(col, row);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return plainNumber(v.toDouble());
    return v.toString();
}

QString SpreadModel::displayText(int col, int row) const
{
    const CellStyle st = style(col, row);
    // The plain text is parsed again for formatting, so formulas and stored numbers share one
    // path. Unset decimals count as 2 and unset separators as off: 1234.5 shows as "1234.50".
    if (row >= 1 && col >= 1 && st.type() == Spread::CellTypeNumber) {
        const QString t = text(col, row);
        const auto d = parseNumber(t);
        if (!d)
            return t;
        return formatNumber(*d, st.decPlaces.gen ? st.decPlaces.value : 2, st.showSep.gen && st.showSep.value);
    }
    if (st.type() == Spread::CellTypeButton)
        return {};
    return text(col, row);
}

double SpreadModel::numericValue(int col, int row, int depth) const
{
    // The depth handed to the callback below comes back here, so too deep a chain of formulas ends
    // as NaN instead of exhausting the stack.
    if (depth > SpreadFormula::kMaxDepth)
        return std::nan("");
    const auto f = m_formulas.isEmpty() ? m_formulas.cend() : m_formulas.constFind(key(col, rowKey(row)));
    if (f != m_formulas.cend()) {
        const auto v = SpreadFormula::evaluate(
            *f, col, row, [this](int c, int r, int d) { return numericValue(c, r, d); }, depth);
        return v ? *v : std::nan("");
    }
    // A number cell's value is read as it is kept, without a QVariant.
    if (col >= 1 && col <= m_cols && row >= 1 && row <= m_rows) {
        if (const auto number = m_values[size_t(col)].number(m_slotOf[size_t(row - 1)]))
            return *number;
    }
    const auto d = parseNumber(value(col, row));
    return d ? *d : 0.0;
}

QString SpreadModel::formula(int col, int row) const
{
    return m_formulas.value(key(col, rowKey(row)));
}

void SpreadModel::setFormula(int col, int row, const QString& formula)
{
    if (!isCell(col, row) || col < 1 || row < 1)
        return;
    const bool clear = formula.trimmed().isEmpty();
    if (clear)
        m_formulas.remove(key(col, rowKey(row)));
    else
        m_formulas.insert(key(col, rowKey(row)), formula);
    // m_formulas is keyed by slot but the index by grid position, hence key(col, row) here. The
    // old entry goes first, as the new formula may read other cells. An index that is not valid is
    // left alone, because ensureReaders will rebuild it from m_formulas.
    if (m_readersValid) {
        removeReader(key(col, row));
        if (!clear)
            addReader(key(col, row), formula);
    }
    cellChanged(col, row);
}

// --- styles ---------------------------------------------------------------------------------------

void SpreadModel::editStyle(int col, int row, int col2, int row2, const StyleEdit& edit)
{
    // One number serves the whole edit, so all cells it touches are equally recent. The first is
    // 1, which leaves 0 free to mean that a setting was never made.
    const quint64 gen = ++m_gen;
    col = Spread::normaliseCol(col);
    col2 = Spread::normaliseCol(col2);
    const bool allCols = col == Spread::kAll;
    const bool allRows = row == Spread::kAll;
    const int c1 = allCols ? 0 : std::max(0, std::min(col, col2));
    const int c2 = allCols ? m_cols : std::min(m_cols, std::max(col, col2));
    if (allCols && allRows) {
        edit(m_sheetStyle, gen);
        refreshAll();
        return;
    }
    if (allRows) {
        // The edit is stored once per column, not per cell, so its cost does not depend on the
        // number of rows.
        for (int c = c1; c <= c2; ++c)
            edit(m_colStyle[size_t(c)], gen);
        styleChanged(c1, 1, c2, m_rows, true);
        return;
    }
    const bool header = Spread::headerIndex(row) >= 0;
    // A header edit covers only the row given and ignores row2. For data rows the corners may come
    // in either order and are cut to the grid.
    const int r1 = header ? styleRow(row) : std::max(1, std::min(row, row2));
    const int r2 = header ? r1 : std::min(m_rows, std::max(row, row2));
    for (int r = r1; r <= r2; ++r) {
        if (allCols) {
            // Indexing creates the entry when it is missing; from then on setNumbers resolves this
            // row's cells one by one.
            edit(m_rowStyle[rowKey(r)], gen);
            continue;
        }
        for (int c = c1; c <= c2; ++c)
            edit(m_cellStyle[key(c, rowKey(r))], gen);
    }
    if (header)
        headerChangedIfNotifying(Qt::Horizontal, c1 - 1, c2 - 1);
    else
        styleChanged(c1, r1, c2, r2, false);
}

void SpreadModel::styleChanged(int c1, int r1, int c2, int r2, bool withColumnHeaders)
{
    // Only the cells whose look the edit changed are repainted, so that styling a long sheet cell by
    // cell costs as much as the cells it styles, with or without notifications.
    if (!m_notify)
        return;
    const int firstBodyCol = std::max(1, c1);
    if (firstBodyCol <= c2 && r1 <= r2 && r1 >= 1)
        emit dataChanged(index(r1 - 1, firstBodyCol - 1), index(r2 - 1, c2 - 1));
    // Column 0 is not a model column, so its change goes out as a vertical header signal.
    if (c1 == 0)
        headerChanged(Qt::Vertical, r1 - 1, r2 - 1);
    if (withColumnHeaders)
        headerChanged(Qt::Horizontal, firstBodyCol - 1, c2 - 1);
}

void SpreadModel::headerChangedIfNotifying(Qt::Orientation orientation, int first, int last)
{
    if (m_notify)
        headerChanged(orientation, first, last);
}

CellStyle SpreadModel::style(int col, int row) const
{
    col = Spread::normaliseCol(col);
    row = styleRow(row);
    CellStyle st;
    // The sheet layer reaches data cells only. The column layer also applies to the row-header
    // column, but not to the header cells above data columns, which take just row and cell
    // settings.
    const bool dataCell = row >= 1 && col >= 1;
    if (dataCell)
        st.merge(m_sheetStyle);
    if (col >= 0 && col <= m_cols && (dataCell || col == 0))
        st.merge(m_colStyle[size_t(col)]);
    const int k = rowKey(row);
    if (const auto r = m_rowStyle.constFind(k); r != m_rowStyle.cend())
        st.merge(*r);
    if (const auto c = m_cellStyle.constFind(key(col, k)); c != m_cellStyle.cend())
        st.merge(*c);
    return st;
}

void SpreadModel::setOddEvenColors(quint32 oddBack, quint32 oddFore, quint32 evenBack, quint32 evenFore)
{
    m_oddEven = true;
    m_oddEvenColors = {oddBack, oddFore, evenBack, evenFore};
    if (m_notify && m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

void SpreadModel::setProtect(bool on)
{
    m_protect = on;
}

bool SpreadModel::isReadOnlyCell(int col, int row) const
{
    const CellStyle st = style(col, row);
    // Static text and buttons are read-only whatever the protection says; for other types the lock
    // works only when it was set and m_protect is on.
    if (st.type() == Spread::CellTypeStaticText || st.type() == Spread::CellTypeButton)
        return true;
    return m_protect && st.lock.gen && st.lock.value;
}

// --- spans ----------------------------------------------------------------------------------------

void SpreadModel::addSpan(const CellSpan& span)
{
    CellSpan s = span;
    s.col = Spread::normaliseCol(s.col);
    // Header rows get their single key here, so a span added at row 0 is also found by spanAt
    // through the other header address.
    s.row = styleRow(s.row);
    s.cols = std::max(1, s.cols);
    s.rows = std::max(1, s.rows);
    // A new span replaces the spans it overlaps.
    std::erase_if(m_spans, [&s](const CellSpan& o) {
        // Spans that only touch do not overlap: a new span of 3 columns from column 2 covers 2 to
        // 4, so one starting at column 5 in the same rows stays, while one starting at 4 goes.
        return o.col < s.col + s.cols && s.col < o.col + o.cols && o.row < s.row + s.rows && s.row < o.row + o.rows;
    });
    m_spans.push_back(s);
    if (m_notify)
        headerChanged(Qt::Horizontal, 0, m_cols - 1);
}

// The pointer leads into m_spans and is valid only until the spans next change.
const CellSpan* SpreadModel::spanAt(int col, int row) const
{
    col = Spread::normaliseCol(col);
    row = styleRow(row);
    for (const CellSpan& s : m_spans)
        if (s.contains(col, row))
            return &s;
    return nullptr;
}

void SpreadModel::clearSpans()
{
    m_spans.clear();
}

void SpreadModel::setNotify(bool on)
{
    if (on == m_notify)
        return;
    // The flag has to be set before refreshAll, which returns at once while it is off.
    m_notify = on;
    if (on)
        refreshAll();
}

void SpreadModel::headerChanged(Qt::Orientation orientation, int first, int last)
{
    // Header cells outside the model's sections (the corner, a grid without columns) have no section to
    // repaint; the grid paints them itself.
    const int count = orientation == Qt::Horizontal ? m_cols : m_rows;
    // Callers pass grid column or row minus 1, which is -1 for column 0; the cut to valid sections
    // may leave nothing to send. m_notify is not tested here, so each caller must do that.
    first = std::max(0, first);
    last = std::min(count - 1, last);
    if (first <= last)
        emit headerDataChanged(orientation, first, last);
}

void SpreadModel::refreshAll()
{
    if (!m_notify)
        return;
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    headerChanged(Qt::Horizontal, 0, m_cols - 1);
    headerChanged(Qt::Vertical, 0, m_rows - 1);
}
