#pragma once
#include <QDialog>
#include <QFont>
#include <QString>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

/// The header and footer editor ("Change Header/Footer Attributes"): the printed header or footer of
/// g_objPrintSheet as nine lines with a left, a centre and a right cell each. Each cell has its own font
/// and may be the page number. Saving writes the cells back as a header/footer code string and sets it on
/// the grid for the current print only (the next print builds header and footer anew).
class FrmSPPrint_HeaderFooter : public QDialog {
    Q_OBJECT
public:
    /// A cell's font: name, size in points, bold, italic, underline, strike-through.
    struct CellFont {
        QString name;
        double size = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
    };
    static constexpr int kLines = 9;
    static constexpr int kCols = 6;

    explicit FrmSPPrint_HeaderFooter(QWidget* parent = nullptr);

    /// Loads a code string into the cells (all cells cleared first).
    void GetHeaderDetail(const QString& detailtext);
    /// The code fragment of one text cell (column 1, 3 or 5; rows 1 to 9).
    QString GetCellData(int column, int row) const;
    /// Builds the code string from the cells and sets it on the grid as its header or footer.
    void SaveConfiguration();

    /// A cell's text and font (columns 1, 3, 5; rows 1 to 9).
    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString& text);
    CellFont cellFont(int column, int row) const;
    bool isPageNumberCell(int column, int row) const;

    /// The right mouse button released over the editor grid: turns the active text cell into a
    /// page-number cell or back (asking before it replaces text).
    void rightClickActiveCell();
    /// The "..." button of a row pressed: the font dialog for the text cell to its left.
    void chooseFont(int buttonColumn, int row);
    /// Gives the text cell (column 1, 3 or 5) the name, size and effects of a font chosen for it.
    void takeFont(int column, int row, const QFont& chosen);

    static QString pageNumberText() { return QStringLiteral("<Page Number>"); }

private:
    void InitSpread();
    void AddCellData(int column);
    void makePageNumberCell(int column, int row);
    void makeTextCell(int column, int row);
    void showCell(int column, int row);
    void applyToChanged();
    void resetText();
    bool headerChosen() const;
    QString chosenString() const;

    QTableWidget* m_sheet = nullptr;
    QRadioButton* m_header = nullptr;
    QRadioButton* m_footer = nullptr;
    QPushButton* m_save = nullptr;

    // The loading state: the current font, the stored fonts 0 to 9, and the cell being loaded.
    CellFont m_font;
    std::array<CellFont, 10> m_stored{};
    int m_row = 1;
    int m_col = 1;

    std::array<std::array<CellFont, kCols + 1>, kLines + 1> m_cellFonts{};
    std::array<std::array<bool, kCols + 1>, kLines + 1> m_pageCells{};
};
