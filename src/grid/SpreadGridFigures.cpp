// Columns wide enough for their figures: the number cells and the codes of a column are shown whole.
//
// A column is measured by the shapes of its figures, not figure by figure: a figure's shape is its shown
// text with every digit written as "0" ("3,249,000.00" is "0,000,000.00"), and written in the font's
// widest digit it is at least as wide as the figure. A column of many rows holds few shapes, and only the
// longest are measured, so that a pass over a large grid reads each cell once and measures a handful of
// texts.
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "grid/SpreadGrid.h"
#include "grid/SpreadHeaderView.h"

namespace {

/// A shape shorter than the longest by more than this is left out: fewer characters of wider letters
/// may still take the room of the longest, far fewer never do.
constexpr qsizetype kSlack = 2;

/// A number as a number cell shows it (SpreadModel::displayText): sign, whole digits with their
/// separators, point and decimals.
struct NumberForm {
    int digits = 1;
    bool negative = false;
    int places = 0;
    bool separators = false;

    qsizetype length() const
    {
        return (negative ? 1 : 0) + digits + (separators ? (digits - 1) / 3 : 0) + (places > 0 ? places + 1 : 0);
    }
    /// Tells forms apart; the top bit keeps them apart from the keys of texts.
    quint64 key() const
    {
        return (quint64(1) << 63) | (quint64(digits) << 8) | (quint64(places) << 2) | (negative ? 2u : 0u)
               | (separators ? 1u : 0u);
    }
    QString shape() const
    {
        QString text;
        text.reserve(length());
        if (negative)
            text += QLatin1Char('-');
        for (int i = 0; i < digits; ++i) {
            if (separators && i > 0 && (digits - i) % 3 == 0)
                text += QLatin1Char(',');
            text += QLatin1Char('0');
        }
        if (places > 0)
            text += QLatin1Char('.') + QString(places, QLatin1Char('0'));
        return text;
    }
};

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// The form of a value shown with a number of decimals (rounded as the cell rounds it).
NumberForm numberForm(double value, int decimals, bool separators)
{
    NumberForm form;
    form.places = std::clamp(decimals, 0, 15);
    form.separators = separators;
    const double scale = kPowersOfTen[form.places];
    const double scaled = std::round(std::abs(value) * scale);
    const double whole = std::floor(scaled / scale);
    for (double next = 10; next <= whole && form.digits < 400; next *= 10)
        ++form.digits;
    form.negative = value < 0 && scaled != 0;
    return form;
}

/// What a text is as a figure: a code (printable ASCII without blanks holding at least one digit: a goods
/// code, a date, a number written as text), ASCII with digits and blanks (a number cell may still read
/// it as a number), or none (names, remarks: their columns keep their widths and show a tip for a cut
/// text).
enum class TextKind { None, Code, Spaced };

/// The kind of a text and, for a code, its length and the key of its shape.
TextKind codeForm(const QString& text, qsizetype& length, quint64& key)
{
    bool digit = false;
    bool blank = false;
    quint64 hash = 14695981039346656037ull;  // FNV-1a over the shape
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 0x7F)
            return TextKind::None;
        if (u <= 0x20)
            blank = true;
        if (u >= '0' && u <= '9') {
            digit = true;
            u = '0';
        }
        hash = (hash ^ u) * 1099511628211ull;
    }
    if (!digit)
        return TextKind::None;
    length = text.size();
    key = hash & ~(quint64(1) << 63);
    return blank ? TextKind::Spaced : TextKind::Code;
}

QString codeShape(QString text)
{
    for (QChar& c : text) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    return text;
}

/// The fonts of a column's cells, told apart by their own size and weight (0 / -1: the grid's).
struct FontKey {
    double size = 0;
    int bold = -1;
    bool operator==(const FontKey& o) const { return size == o.size && bold == o.bold; }
};

/// The longest shapes of one font in a column, by key.
struct Shapes {
    FontKey font;
    qsizetype longest = 0;
    std::unordered_map<quint64, QString> texts;
    /// The key added last: neighbouring cells mostly share their shape.
    quint64 last = 0;

    bool wanted(qsizetype length) const { return length + kSlack >= longest; }
    template <class MakeShape>
    void add(quint64 key, qsizetype length, MakeShape makeShape)
    {
        if (key == last || !wanted(length) || texts.count(key))
            return;
        last = key;
        texts.emplace(key, makeShape());
        if (length > longest) {
            longest = length;
            std::erase_if(texts, [this](const auto& entry) { return !wanted(entry.second.size()); });
        }
    }
};

}  // namespace

void SpreadGrid::scheduleFigureFit(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_redraw || !noteChangedCells(m_fitDirty, m_fitPending, topLeft, bottomRight))
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_fitPending)
            return;
        m_fitPending = false;
        fitFigureColumns(m_fitDirty.left() + 1, m_fitDirty.right() + 1, m_fitDirty.top() + 1, m_fitDirty.bottom() + 1, false);
    });
}

void SpreadGrid::fitAllFigureColumns()
{
    m_fitPending = false;
    if (qint64(MaxRows()) * MaxCols() <= kMeasureAllCells) {
        m_figuresDue.clear();
        m_figuresDueCount = 0;
        fitFigureColumns(1, MaxCols(), 1, MaxRows(), true);
        return;
    }
    m_figuresDue.assign(size_t(MaxCols()) + 1, 1);
    m_figuresDue[0] = 0;
    m_figuresDueCount = MaxCols();
    fitDueColumnsInView();
}

void SpreadGrid::fitColumnWhenSeen(int col)
{
    if (size_t(col) < m_figuresDue.size() && m_figuresDue[size_t(col)])
        fitDueColumnsInView();
    else
        fitFigureColumns(col, col, 1, MaxRows(), true);
}

void SpreadGrid::fitDueColumnsInView()
{
    // Each round measures at least one column; a column narrowed back to its set width may bring the next
    // ones into view.
    while (m_figuresDueCount > 0 && m_redraw && viewport()->width() > 0) {
        std::vector<int> due;
        const auto take = [this, &due](int logical) {
            const size_t col = size_t(logical) + 1;
            if (logical >= 0 && col < m_figuresDue.size() && m_figuresDue[col] && !isColumnHidden(logical)) {
                m_figuresDue[col] = 0;
                --m_figuresDueCount;
                due.push_back(int(col));
            }
        };
        for (int c = 0; c < m_frozenCount; ++c)
            take(c);
        const int first = std::max(0, columnAt(frozenWidth()));
        const int last = columnAt(viewport()->width() - 1);
        for (int c = first; c <= (last < 0 ? MaxCols() - 1 : last); ++c)
            take(c);
        if (due.empty())
            return;
        for (int col : due)
            fitFigureColumns(col, col, 1, MaxRows(), true);
    }
}

void SpreadGrid::fitFigureColumns(int c1, int c2, int r1, int r2, bool whole)
{
    c1 = std::max(1, c1);
    c2 = std::min(MaxCols(), c2);
    r1 = std::max(1, r1);
    r2 = std::min(MaxRows(), r2);
    const SpreadModel& sheet = *m_model;
    // Cells joined across columns (a total row's label) take the room of all their columns.
    std::vector<const CellSpan*> joined;
    for (const CellSpan& s : sheet.spans()) {
        if (s.row >= 1 && s.cols > 1)
            joined.push_back(&s);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    const int gridLine = showGrid() ? 1 : 0;
    for (int c = c1; c <= c2; ++c) {
        if (isColumnHidden(c - 1))
            continue;
        std::vector<char> skip;
        for (const CellSpan* s : joined) {
            if (c < s->col || c >= s->col + s->cols)
                continue;
            skip.resize(size_t(MaxRows()) + 1, 0);
            for (int r = std::max(1, s->row); r < s->row + s->rows && r <= MaxRows(); ++r)
                skip[size_t(r)] = 1;
        }
        std::vector<Shapes> fonts;
        for (int r = r1; r <= r2; ++r) {
            if (!skip.empty() && skip[size_t(r)])
                continue;
            const QVariant value = sheet.value(c, r);
            const bool formula = !value.isValid() && !sheet.formula(c, r).isEmpty();
            if (!value.isValid() && !formula)
                continue;
            // A text is looked at before the cell's style: most texts (names) are no figure in any cell.
            const bool isText = value.typeId() == QMetaType::QString;
            static const QString kNoText;
            const QString& text = isText ? *static_cast<const QString*>(value.constData()) : kNoText;
            qsizetype length = 0;
            quint64 key = 0;
            const TextKind kind = isText ? codeForm(text, length, key) : TextKind::None;
            if (isText && kind == TextKind::None)
                continue;
            const CellStyle st = sheet.style(c, r);
            const int type = st.type();
            if (type == Spread::CellTypeButton)
                continue;
            const FontKey font{st.fontSize.gen ? st.fontSize.value : 0, st.fontBold.gen ? int(st.fontBold.value) : -1};
            auto shapes = std::find_if(fonts.begin(), fonts.end(), [&font](const Shapes& s) { return s.font == font; });
            if (shapes == fonts.end())
                shapes = fonts.insert(fonts.end(), Shapes{font, 0, {}});
            // A number: as a number cell shows it, or as a text cell shows a whole number.
            std::optional<double> number;
            int places = 0;
            bool separators = false;
            if (type == Spread::CellTypeNumber) {
                number = formula ? std::optional<double>(sheet.numericValue(c, r)) : SpreadModel::parseNumber(value);
                places = st.decPlaces.gen ? st.decPlaces.value : 2;
                separators = st.showSep.gen && st.showSep.value;
            } else if (!formula && !isText) {
                const std::optional<double> d = SpreadModel::parseNumber(value);
                if (d && *d == std::trunc(*d) && std::abs(*d) < 1e15)
                    number = d;
            }
            if (number && std::isfinite(*number)) {
                const NumberForm form = numberForm(*number, places, separators);
                shapes->add(form.key(), form.length(), [&form] { return form.shape(); });
            } else if (kind == TextKind::Code) {
                shapes->add(key, length, [&text] { return codeShape(text); });
            } else if (!isText && !(type == Spread::CellTypeNumber && formula)) {
                // Any other value (a number with decimals in a text cell) as the cell gives it back.
                const QString shown = sheet.text(c, r);
                if (codeForm(shown, length, key) == TextKind::Code)
                    shapes->add(key, length, [&shown] { return codeShape(shown); });
            }
        }
        int needed = 0;
        for (const Shapes& s : fonts) {
            QFont cellFont = font();
            if (s.font.size > 0)
                cellFont.setPointSizeF(s.font.size);
            if (s.font.bold >= 0)
                cellFont.setBold(s.font.bold != 0);
            const QFontMetricsF metrics(cellFont);
            QChar widest = QLatin1Char('0');
            for (char d = '1'; d <= '9'; ++d) {
                if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
                    widest = QLatin1Char(d);
            }
            option.font = cellFont;
            option.fontMetrics = QFontMetrics(cellFont);
            for (const auto& entry : s.texts) {
                option.text = QString(entry.second).replace(QLatin1Char('0'), widest);
                needed = std::max(needed, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width());
            }
        }
        if (needed > 0)
            needed += gridLine;
        // The width the program, the layout or the user gave the column is the least it shows.
        const int given =
            m_colWidth.contains(c) ? std::max(0, qRound(m_colWidth.value(c) * charPixels())) : m_header->defaultSectionSize();
        const int width = whole ? std::max(given, needed) : std::max(columnWidth(c - 1), needed);
        if (width == columnWidth(c - 1))
            continue;
        // The frozen part follows through the view's geometry update.
        const bool resizing = m_programResize;
        m_programResize = true;
        setColumnWidth(c - 1, width);
        m_programResize = resizing;
    }
}
