#pragma once
#include <QObject>
#include <QPageSize>
#include <QString>
#include <vector>

class SpreadGrid;

/// The print properties of one grid: margins, orientation, scaling, header and footer code strings, the
/// print options, and what StartPrint prints. They belong to the grid (a child object of it): the grid
/// keeps them after a print, and every window's grid has its own.
///
/// Margins are in twips (1440 to the inch). Switches are 0 off, 1 on.
class SpreadPrintProps : public QObject {
    Q_OBJECT
public:
    /// What StartPrint prints.
    enum Range {
        RangeAll = 0,          ///< the whole sheet
        RangeBlock = 1,        ///< the cell block Col..Col2 by Row..Row2 of the grid
        RangeCurrentPage = 2,  ///< the current page (currentPage)
        RangePages = 3,        ///< the pages fromPage..toPage
    };

    /// The properties of a grid, made with their defaults at the first call.
    static SpreadPrintProps& of(SpreadGrid& grid);
    /// The properties of a grid, or nullptr while it has none.
    static const SpreadPrintProps* find(const SpreadGrid& grid);

    int PrintMarginTop = 720;
    int PrintMarginBottom = 720;
    int PrintMarginLeft = 432;
    int PrintMarginRight = 288;
    /// 1 portrait, 2 landscape.
    int PrintOrientation = 1;
    /// 0 no scaling, 1 the whole sheet fitted to one page.
    int PrintScalingMethod = 0;
    QString PrintHeader;
    QString PrintFooter;
    int PrintColHeaders = 1;
    int PrintRowHeaders = 1;
    int PrintGridLines = 1;
    int PrintBorder = 1;
    int PrintColor = 1;
    int PrintShadows = 1;
    int PrintDataCellsOnly = 0;
    int PrintRange = RangeAll;
    int PrintFromPage = 1;
    int PrintToPage = 1;
    /// The page range 2 prints (counted from 1): the page the preview shows first.
    int currentPage = 1;
    /// The paper the pages are laid out on (the printer's paper once one was chosen).
    QPageSize pageSize{QPageSize::A4};

    /// NextPageBreak's list of break rows, taken when it was set to -1, and the place reached in it.
    std::vector<int> pageBreaks;
    size_t nextBreakIndex = 0;

private:
    explicit SpreadPrintProps(QObject* parent) : QObject(parent) {}
};
