#pragma once
#include <QPointF>

class QPainter;
class SpreadGrid;
struct SpreadPageLayout;

/// Paints one laid-out page of a grid print: the header, the sheet part of the page (column headers and
/// row headers again on every page, merged and joined cells cut at the page's edges with their text
/// repeated) and the footer. The printer, the PDF output and the preview all paint through this.
///
/// page counts from 0. pointPixels is the number of device pixels to the point (printer: resolution / 72;
/// preview: zoom · screen dpi / 72); origin is where the paper's top left corner lies on the device.
/// Only the page's content is drawn: the paper itself is the device's.
void paintSpreadPage(QPainter& painter, const SpreadGrid& grid, const SpreadPageLayout& layout, int page, double pointPixels,
                     QPointF origin = {});
