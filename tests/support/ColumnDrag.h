#pragma once
#include <QHeaderView>
#include <QTest>

#include "grid/SpreadGrid.h"

/// Drags the right edge of a grid column's header with the mouse, as a user narrows or widens a column,
/// until the column is width pixels wide (or as narrow as the header lets it be). The grid must be shown.
inline void DragColumnEdge(SpreadGrid& grid, int col, int width)
{
    QHeaderView* header = grid.horizontalHeader();
    const int edge = header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) - 1;
    const int y = header->height() / 2;
    const int target = edge - (header->sectionSize(col - 1) - width);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint((edge + target) / 2, y));
    QTest::mouseMove(header->viewport(), QPoint(target, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(target, y));
}
