#include "grid/FigureShapes.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>

#include "grid/SpreadModel.h"

FigureFont FigureFont::of(const CellStyle& style)
{
    return {style.fontSize.gen ? style.fontSize.value : 0, style.fontBold.gen ? int(style.fontBold.value) : -1};
}

QFont FigureFont::applied(QFont font) const
{
    if (size > 0)
        font.setPointSizeF(size);
    if (bold >= 0)
        font.setBold(bold != 0);
    return font;
}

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

/// What a text is as a figure: a code, ASCII with digits and blanks (a number cell may still read it as
/// a number), or none (names, remarks: their columns keep their widths and show a tip for a cut text).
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

}  // namespace

template <class MakeShape>
void FigureShapes::add(Shapes& shapes, quint64 key, qsizetype length, MakeShape makeShape)
{
    const auto wanted = [&shapes](qsizetype l) { return l + kSlack >= shapes.longest; };
    if (key == shapes.last || !wanted(length) || shapes.texts.count(key))
        return;
    shapes.last = key;
    shapes.texts.emplace(key, makeShape());
    if (length > shapes.longest) {
        shapes.longest = length;
        std::erase_if(shapes.texts, [&wanted](const auto& entry) { return !wanted(entry.second.size()); });
    }
}

FigureShapes::Shapes& FigureShapes::of(const FigureFont& font)
{
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&font](const Shapes& s) { return s.font == font; });
    if (it == m_fonts.end())
        it = m_fonts.insert(m_fonts.end(), Shapes{font, 0, {}, 0});
    return *it;
}

void FigureShapes::noteNumber(const FigureFont& font, double value, int places, bool separators)
{
    if (!std::isfinite(value))
        return;
    const NumberForm form = numberForm(value, places, separators);
    add(of(font), form.key(), form.length(), [&form] { return form.shape(); });
}

void FigureShapes::noteText(const FigureFont& font, const QString& text)
{
    qsizetype length = 0;
    quint64 key = 0;
    if (codeForm(text, length, key) == TextKind::Code)
        add(of(font), key, length, [&text] { return codeShape(text); });
}

void FigureShapes::noteCell(const SpreadModel& sheet, int col, int row)
{
    const QVariant value = sheet.value(col, row);
    const bool formula = !value.isValid() && !sheet.formula(col, row).isEmpty();
    if (!value.isValid() && !formula)
        return;
    // A text is looked at before the cell's style: most texts (names) are no figure in any cell.
    const bool isText = value.typeId() == QMetaType::QString;
    static const QString kNoText;
    const QString& text = isText ? *static_cast<const QString*>(value.constData()) : kNoText;
    qsizetype length = 0;
    quint64 key = 0;
    const TextKind kind = isText ? codeForm(text, length, key) : TextKind::None;
    if (isText && kind == TextKind::None)
        return;
    const CellStyle st = sheet.style(col, row);
    const int type = st.type();
    if (type == Spread::CellTypeButton)
        return;
    const FigureFont font = FigureFont::of(st);
    // A number: as a number cell shows it, or as a text cell shows a whole number.
    std::optional<double> number;
    int places = 0;
    bool separators = false;
    if (type == Spread::CellTypeNumber) {
        number = formula ? std::optional<double>(sheet.numericValue(col, row)) : SpreadModel::parseNumber(value);
        places = st.decPlaces.gen ? st.decPlaces.value : 2;
        separators = st.showSep.gen && st.showSep.value;
    } else if (!formula && !isText) {
        const std::optional<double> d = SpreadModel::parseNumber(value);
        if (d && *d == std::trunc(*d) && std::abs(*d) < 1e15)
            number = d;
    }
    if (number && std::isfinite(*number)) {
        noteNumber(font, *number, places, separators);
    } else if (kind == TextKind::Code) {
        add(of(font), key, length, [&text] { return codeShape(text); });
    } else if (!isText && !(type == Spread::CellTypeNumber && formula)) {
        // Any other value (a number with decimals in a text cell) as the cell gives it back.
        noteText(font, sheet.text(col, row));
    }
}

double FigureShapes::widest(const std::function<double(const FigureFont& font, const QString& text)>& width) const
{
    double widest = 0;
    for (const Shapes& s : m_fonts)
        for (const auto& entry : s.texts)
            widest = std::max(widest, width(s.font, entry.second));
    return widest;
}

QString FigureShapes::widestDigitText(const QString& shape, const QFontMetricsF& metrics)
{
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d) {
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    }
    return QString(shape).replace(QLatin1Char('0'), widest);
}

std::vector<char> FigureShapes::rowsJoinedAcross(const SpreadModel& sheet, int col)
{
    std::vector<char> joined;
    for (const CellSpan& s : sheet.spans()) {
        if (s.row < 1 || s.cols < 2 || col < s.col || col >= s.col + s.cols)
            continue;
        joined.resize(size_t(sheet.maxRows()) + 1, 0);
        for (int r = s.row; r < s.row + s.rows && r <= sheet.maxRows(); ++r)
            joined[size_t(r)] = 1;
    }
    return joined;
}

const QPaintDevice& FigureShapes::measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(72.0 * kMeasurePixelsPerPoint / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}
