#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <map>
#include <memory>

#include "grid/SpreadGrid.h"
#include "grid/print/SpreadPageLayout.h"

/// Shows the printed pages of a grid on screen: one page at a percentage, fitted to the width or the
/// height of the view, whole, or several pages across and down. Pages are laid out once when the view is
/// bound to a grid and painted only when shown, through the same painter as the printer.
class SpreadPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// View types, numbered as the print windows use them.
    enum ViewType {
        ViewWholePage = 0,
        ViewPercentage = 2,
        ViewPageWidth = 3,
        ViewPageHeight = 4,
        ViewMultiplePages = 5,
    };

    explicit SpreadPageView(QWidget* parent = nullptr);
    ~SpreadPageView() override;

    /// Binds the view to grid and lays its print out anew with the grid's present print properties, so
    /// that binding again shows changed margins, orientation or options. nullptr unbinds.
    void setSpreadWindow(SpreadGrid* grid);
    SpreadGrid* spreadWindow() const { return m_grid.data(); }
    /// The pages shown; nullptr while unbound.
    const SpreadPageLayout* pageLayout() const { return m_layout.get(); }
    int pageCount() const { return m_layout ? m_layout->pageCount() : 0; }

    int ViewType() const { return m_viewType; }
    void setViewType(int type);
    /// The percentage of the percentage view.
    int ViewScale() const { return m_viewScale; }
    void setViewScale(int percent);
    int PagesAcross() const { return m_across; }
    void setPagesAcross(int pages);
    int PagesDown() const { return m_down; }
    void setPagesDown(int pages);
    /// 3 switches between the chosen view and one page at 100 %; other values change nothing.
    void setZoomState(int state);
    bool zoomedIn() const { return m_zoomed; }

    /// The first page shown, counted from 1 (0 while unbound). Setting clamps to the pages there are.
    int PageCurrent() const { return m_pageCurrent; }
    void setPageCurrent(int page);
    /// Pages shown at once: across · down in the several-pages view, else 1.
    int PagesPerScreen() const;

    /// Pages painted since the view was last bound (each shown page is painted once per size).
    int paintedPages() const { return m_painted; }

signals:
    /// The first page shown changed.
    void PageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int effectiveViewType() const;
    /// Screen pixels to the point for the present view and size.
    double pixelsPerPoint() const;
    QSize pagePixels() const;
    void viewChanged();
    void updateScrollBars();
    const QImage& pageImage(int page, const QSize& size);

    QPointer<SpreadGrid> m_grid;
    std::unique_ptr<SpreadPageLayout> m_layout;
    int m_viewType = ViewPageHeight;
    int m_viewScale = 100;
    int m_across = 1;
    int m_down = 1;
    bool m_zoomed = false;
    int m_pageCurrent = 0;
    int m_painted = 0;
    std::map<int, QImage> m_cache;  // page images at the present size
    QSize m_cacheSize;
};
