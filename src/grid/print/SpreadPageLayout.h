#pragma once
#include <QFont>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <vector>

class SpreadGrid;
class SpreadPrintProps;

/// A font of a printed header or footer, by name and size in points.
struct PrintFont {
    QString name = QStringLiteral("굴림");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    /// The font for text drawn on a device where one point is pointPixels device pixels.
    QFont toFont(double pointPixels, double deviceDpi) const;

    bool operator==(const PrintFont&) const = default;
};

/// One run of a printed header or footer line: text, the page number or the page count, in one font.
struct PrintedRun {
    enum Type { Text, PageNumber, PageCount };
    Type type = Text;
    QString text;
    PrintFont font;
};

/// One line of a printed header or footer: a left, a centre and a right part; heights in points.
struct PrintedLine {
    std::array<std::vector<PrintedRun>, 3> parts;
    double height = 0;
    double ascent = 0;
};

/// A printed header or footer: the lines of its code string, measured.
struct PrintedBlock {
    std::vector<PrintedLine> lines;
    double height = 0;

    /// Reads a header/footer code string. Text before any position code goes to the left part; a part
    /// named twice in a line gets both texts; a "/n" ends its line.
    static PrintedBlock fromCode(const QString& code);
};

/// The pages of one print of a grid, laid out once: which columns and rows each page holds, where the
/// header, the footer and the sheet stand, at what scale. Everything is in points (1/72 inch) on the
/// oriented paper. Pages run down the rows first, then across to the next band of columns.
struct SpreadPageLayout {
    struct Column {
        int col = 0;       ///< grid column
        double width = 0;  ///< unscaled width in points
    };
    struct Band {
        int first = 0;  ///< index into columns
        int last = 0;   ///< one past the last
    };

    QSizeF paper;         ///< the oriented paper
    int orientation = 1;  ///< 1 portrait, 2 landscape (as printed)
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    double scale = 1;  ///< sheet scale (fit to page)
    PrintedBlock header;
    PrintedBlock footer;
    QRectF sheetArea;  ///< where the sheet may stand on every page

    bool colHeaders = true;
    bool rowHeaders = true;
    bool gridLines = true;
    bool border = true;
    bool color = true;
    bool shadows = true;
    int headerRows = 0;          ///< column-header rows printed (0 when they are not)
    double headerRowHeight = 0;  ///< unscaled
    double rowHeaderWidth = 0;   ///< unscaled, 0 when row headers are not printed

    std::vector<Column> columns;
    std::vector<Band> bands;
    std::vector<int> rows;           ///< printed grid rows in order
    std::vector<double> rowHeights;  ///< unscaled, parallel to rows
    std::vector<int> rowPageStart;   ///< index into rows of each row page's first row, then rows.size()

    int rowPages() const { return rowPageStart.empty() ? 0 : int(rowPageStart.size()) - 1; }
    int pageCount() const { return int(bands.size()) * rowPages(); }
    /// Band and row page of page p (0-based): down the rows first, then across.
    int bandOf(int page) const { return page / std::max(1, rowPages()); }
    int rowPageOf(int page) const { return page % std::max(1, rowPages()); }
    /// Grid rows at which a new page begins, in order (the first page's first row excluded).
    std::vector<int> breakRows() const;

    /// Points between a cell's edge and its text.
    static constexpr double kCellPadding = 2.0;
    /// A figure or a code (an amount, a count, a date, a goods code): a text with a digit, no blank and
    /// nothing but ASCII. It prints whole, at a readable size: cut at its cell's edge it would read as
    /// another value.
    static bool printsWhole(const QString& text);

    /// Lays out the grid's print as its print properties say: the whole sheet, or the block Col..Col2 by
    /// Row..Row2 of the grid when the range is the block.
    static SpreadPageLayout build(const SpreadGrid& grid, const SpreadPrintProps& props);
};
