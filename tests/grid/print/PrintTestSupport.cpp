/*
 * Brings the global print state and the one shared printer to known values before each test and
 * detaches them afterwards. Output goes to numbered PDF files in a temporary folder, so a test can
 * print several times and read back the latest result.
 */
#include "PrintTestSupport.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "grid/print/SpreadFpPreview.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/FormPrinter.h"

GridPrintFixture::GridPrintFixture()
{
    g_sAppTitle = QStringLiteral("TestApp");
    g_sPrintAppName = QStringLiteral("TestApp");
    // Zoom 8 shows one page at a time; tests wanting another set it before building a preview.
    g_nPrintZoomType = 8;
    FormPrinter::setCurrentPrinterName({});
    QPrinter& printer = SpreadPrint::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setCopyCount(1);
    printToNewPdf();
}

GridPrintFixture::~GridPrintFixture()
{
    g_objPrintSheet = nullptr;
    g_sPrintAppName.clear();
    g_sPrintRegKey.clear();
    // The printer outlives the fixture, so it must not keep a path into the temporary folder.
    SpreadPrint::printer().setOutputFileName({});
}

QString GridPrintFixture::printToNewPdf()
{
    m_pdf = m_dir.filePath(QStringLiteral("print%1.pdf").arg(++m_count));
    SpreadPrint::printer().setOutputFileName(m_pdf);
    return m_pdf;
}

void GridPrintFixture::fill(SpreadGrid& grid, int rows, int cols)
{
    grid.setMaxCols(cols);
    grid.setMaxRows(rows);
    for (int c = 1; c <= cols; ++c) {
        // Row 0 is the column header; data rows and columns count from 1.
        grid.SetText(c, 0, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= rows; ++r)
            grid.SetText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
}

bool GridPrintFixture::printAsCallersDo(SpreadGrid& grid, const QString& regKey, bool skipPreview, const QString& title,
                                        const QString& user)
{
    SpreadFpPreview preview;
    preview.SetAppName(g_sPrintAppName);
    return preview.SpreadPreview(&grid, regKey, title, user, QString(), 1, 0.3, 0.2, 0.5, 0.5, false, 1, QString(), skipPreview,
                                 16);
}
