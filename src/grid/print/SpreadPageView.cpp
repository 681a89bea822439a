/*
 * Shows the pages of a grid's print on screen, one at a time or as a block of several, fitted to
 * the view or at a percentage. Setting a grid lays the print out once; the view settings only
 * change how that layout is scaled and placed, and each change recomputes the scroll ranges and
 * asks for a repaint. Painting works out which pages are visible and where, then draws them from
 * rendered images kept between repaints. The current page counts from 1, with 0 for no grid, while
 * the image cache and the page painter count from 0.
 */
#include "grid/print/SpreadPageView.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>

#include "grid/print/SpreadPagePainter.h"
#include "grid/print/SpreadPrintProps.h"

namespace {
// Scale, scroll range and page position all use this one value; if they differed, a fitted page
// would scroll or sit off centre.
constexpr int kMargin = 12;  // pixels around and between the pages
const QColor kDesk(128, 128, 128);
}  // namespace

SpreadPageView::SpreadPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("fpSpreadPreview1"));
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

SpreadPageView::~SpreadPageView() = default;

// The layout is a snapshot of the grid and its print properties at this call. The images are
// dropped because the cache is keyed by page number alone and would show the former grid's pages.
void SpreadPageView::setSpreadWindow(SpreadGrid* grid)
{
    m_grid = grid;
    m_cache.clear();
    m_painted = 0;
    if (!grid) {
        m_layout.reset();
        m_pageCurrent = 0;
    } else {
        m_layout = std::make_unique<SpreadPageLayout>(SpreadPageLayout::build(*grid, SpreadPrintProps::of(*grid)));
        // The upper bound is at least 1 because clamp needs its bounds in order, even for a print
        // without pages.
        m_pageCurrent = std::clamp(m_pageCurrent, 1, std::max(1, pageCount()));
    }
    viewChanged();
}

void SpreadPageView::setViewType(int type)
{
    if (type != ViewWholePage && type != ViewPercentage && type != ViewPageWidth && type != ViewPageHeight
        && type != ViewMultiplePages)
        return;
    m_viewType = type;
    m_zoomed = false;
    viewChanged();
}

void SpreadPageView::setViewScale(int percent)
{
    m_viewScale = std::clamp(percent, 1, 1000);
    viewChanged();
}

void SpreadPageView::setPagesAcross(int pages)
{
    m_across = std::max(1, pages);
    viewChanged();
}

void SpreadPageView::setPagesDown(int pages)
{
    m_down = std::max(1, pages);
    viewChanged();
}

// Zooming overrides the view type without changing it, so a second call returns to the earlier
// view.
void SpreadPageView::setZoomState(int state)
{
    if (state != 3)
        return;
    m_zoomed = !m_zoomed;
    viewChanged();
}

void SpreadPageView::setPageCurrent(int page)
{
    if (!m_layout)
        return;
    page = std::clamp(page, 1, std::max(1, pageCount()));
    // The same page again neither resets the scroll position nor emits the signal.
    if (page == m_pageCurrent)
        return;
    m_pageCurrent = page;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit PageChanged();
}

int SpreadPageView::PagesPerScreen() const
{
    return effectiveViewType() == ViewMultiplePages ? m_across * m_down : 1;
}

int SpreadPageView::effectiveViewType() const
{
    return m_zoomed ? ViewPercentage : m_viewType;
}

double SpreadPageView::pixelsPerPoint() const
{
    if (!m_layout || m_layout->paper.isEmpty())
        return 1.0;
    const QSizeF paper = m_layout->paper;
    const double screen = logicalDpiX() / 72.0;
    const double w = std::max(1, viewport()->width() - 2 * kMargin);
    const double h = std::max(1, viewport()->height() - 2 * kMargin);
    switch (effectiveViewType()) {
    case ViewPercentage: return (m_zoomed ? 100 : m_viewScale) / 100.0 * screen;
    case ViewPageWidth: return w / paper.width();
    case ViewPageHeight: return h / paper.height();
    case ViewMultiplePages: {
        // Two pages across have three margins: a view 636 pixels wide leaves (636 - 36) / 2 = 300
        // for each page.
        const double cw = (viewport()->width() - kMargin * (m_across + 1)) / double(m_across);
        const double ch = (viewport()->height() - kMargin * (m_down + 1)) / double(m_down);
        return std::max(0.01, std::min(cw / paper.width(), ch / paper.height()));
    }
    default: return std::min(w / paper.width(), h / paper.height());
    }
}

QSize SpreadPageView::pagePixels() const
{
    if (!m_layout)
        return {};
    const double k = pixelsPerPoint();
    return QSize(std::max(1, qRound(m_layout->paper.width() * k)), std::max(1, qRound(m_layout->paper.height() * k)));
}

void SpreadPageView::viewChanged()
{
    updateScrollBars();
    viewport()->update();
}

void SpreadPageView::updateScrollBars()
{
    // Several pages are scaled to fit the view together, so their scroll ranges are zero.
    const bool single = effectiveViewType() != ViewMultiplePages;
    const QSize page = pagePixels();
    const int contentW = single ? page.width() + 2 * kMargin : 0;
    const int contentH = single ? page.height() + 2 * kMargin : 0;
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void SpreadPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void SpreadPageView::scrollContentsBy(int, int)
{
    // Page positions are computed from the scroll bars at paint time, so a repaint is all that
    // scrolling needs.
    viewport()->update();
}

// The reference points into the cache, so use it before a call with another size clears the
// images.
const QImage& SpreadPageView::pageImage(int page, const QSize& size)
{
    if (size != m_cacheSize) {
        m_cache.clear();
        m_cacheSize = size;
    }
    auto it = m_cache.find(page);
    if (it != m_cache.end())
        return it->second;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale comes from the rounded image width, so the paper spans the image exactly.
        paintSpreadPage(p, *m_grid, *m_layout, page, size.width() / m_layout->paper.width());
    }
    ++m_painted;
    return m_cache.emplace(page, std::move(image)).first->second;
}

void SpreadPageView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), kDesk);
    if (!m_layout || !m_grid || m_pageCurrent < 1)
        return;
    const QSize size = pagePixels();
    std::vector<std::pair<int, QPoint>> shown;
    if (effectiveViewType() == ViewMultiplePages) {
        const int cellW = (viewport()->width() - kMargin * (m_across + 1)) / m_across;
        const int cellH = (viewport()->height() - kMargin * (m_down + 1)) / m_down;
        for (int d = 0; d < m_down; ++d)
            for (int a = 0; a < m_across; ++a) {
                // With page 3 current and two across, the second row starts at index 3 - 1 + 2 =
                // 4, the fifth page.
                const int page = m_pageCurrent - 1 + d * m_across + a;
                if (page >= pageCount())
                    continue;
                shown.emplace_back(page, QPoint(kMargin + a * (cellW + kMargin) + (cellW - size.width()) / 2,
                                                kMargin + d * (cellH + kMargin) + (cellH - size.height()) / 2));
            }
    } else {
        // A page smaller than the view stands in its middle; a larger one scrolls.
        const int x = std::max(kMargin, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
        // A page 900 high in a view of 600 starts at 12 and scrolls by up to 324, ending 12 pixels
        // above the view's bottom.
        const int y = std::max(kMargin, (viewport()->height() - size.height()) / 2) - verticalScrollBar()->value();
        shown.emplace_back(m_pageCurrent - 1, QPoint(x, y));
    }
    // Pages no longer shown leave the cache.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        const bool keep = std::any_of(shown.begin(), shown.end(), [&](const auto& s) { return s.first == it->first; });
        it = keep ? std::next(it) : m_cache.erase(it);
    }
    for (const auto& [page, at] : shown) {
        // Drawn before the page, so only a strip at the right and bottom remains visible as its
        // shadow.
        p.fillRect(QRect(at + QPoint(3, 3), size), QColor(64, 64, 64));
        p.drawImage(at, pageImage(page, size));
    }
}
