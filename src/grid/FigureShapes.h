#pragma once
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

class QFont;
class QFontMetricsF;
class QPaintDevice;
class SpreadModel;
struct CellStyle;

/// The font a cell shows its figure in, as the cell sets it: its own size in points (0: the grid's) and
/// bold (1 bold, 0 not, -1: the grid's).
struct FigureFont {
    double size = 0;
    int bold = -1;
    bool operator==(const FigureFont& o) const { return size == o.size && bold == o.bold; }
    /// The font a cell's style sets.
    static FigureFont of(const CellStyle& style);
    /// `font` with this size and weight where the cell sets them.
    QFont applied(QFont font) const;
};

/// The widest figures of a column, gathered cell by cell and measured once. A figure is a number as its
/// cell shows it, or a code: a text of printable ASCII without blanks holding at least one digit (a goods
/// code, a date, a number written as text). Names, remarks and buttons are no figures.
///
/// Figures are kept by their shapes, not one by one: a shape is the shown text with every digit written
/// as "0" ("3,249,000.00" is "0,000,000.00"), and written in a font's widest digit it is at least as wide
/// as the figure. A column of many rows holds few shapes, and only the longest are kept, so that a pass
/// over a large column reads each cell once and measures a handful of texts. The screen, the print and
/// the Excel export size their columns with it, each in its own font.
class FigureShapes {
public:
    /// Notes what the cell (col, row) of a sheet shows when it is a figure: a number cell's number as the
    /// cell formats it, a formula's value, a whole number held by another cell, or a code.
    void noteCell(const SpreadModel& sheet, int col, int row);
    /// Notes a number shown with places decimals (rounded as a number cell rounds it), with or without
    /// thousands separators.
    void noteNumber(const FigureFont& font, double value, int places, bool separators);
    /// Notes a text when it is a code; any other text is passed over.
    void noteText(const FigureFont& font, const QString& text);

    bool empty() const { return m_fonts.empty(); }
    /// The widest of the noted figures: width(font, text) measures a shape whose digits are written as
    /// the font's widest digit (widestDigitText); 0 when none was noted.
    double widest(const std::function<double(const FigureFont& font, const QString& text)>& width) const;

    /// A shape with its digits written as the widest digit of a font.
    static QString widestDigitText(const QString& shape, const QFontMetricsF& metrics);
    /// A device of kMeasurePixelsPerPoint pixels to the point, on which fonts measure as they print:
    /// hinting does not round their metrics as it does at a screen's size.
    static const QPaintDevice& measureDevice();
    static constexpr double kMeasurePixelsPerPoint = 10.0;
    /// The data rows (by row, 1 marked) in which a column's cell is joined with cells of other columns
    /// (a total row's label): such a cell has the room of all its columns. Empty when there are none.
    static std::vector<char> rowsJoinedAcross(const SpreadModel& sheet, int col);

private:
    /// The longest shapes of one font, by key.
    struct Shapes {
        FigureFont font;
        qsizetype longest = 0;
        std::unordered_map<quint64, QString> texts;
        /// The key added last: neighbouring cells mostly share their shape.
        quint64 last = 0;
    };
    Shapes& of(const FigureFont& font);
    template <class MakeShape>
    static void add(Shapes& shapes, quint64 key, qsizetype length, MakeShape makeShape);

    std::vector<Shapes> m_fonts;
};
