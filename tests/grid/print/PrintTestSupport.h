#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "grid/SpreadGrid.h"
#include "support/PrintedPdf.h"
#include "support/TestProgramFolder.h"

/// The common set-up of grid printing tests: a temporary program folder and settings store, the print
/// settings under "TestApp_PritSetUp", and every grid print going to a PDF file.
class GridPrintFixture {
public:
    GridPrintFixture();
    ~GridPrintFixture();

    /// The next print goes to a new PDF file; answers its name.
    QString printToNewPdf();
    QString lastPdf() const { return m_pdf; }
    PrintedPdf printed() const { return PrintedPdf(m_pdf); }

    /// Fills grid with rows x cols cells "r<row>c<col>" and headers "H<col>".
    static void fill(SpreadGrid& grid, int rows, int cols);

    /// SpreadPreview with the arguments every caller passes, for the window named regKey.
    static bool printAsCallersDo(SpreadGrid& grid, const QString& regKey, bool skipPreview,
                                 const QString& title = QStringLiteral("제목"), const QString& user = QStringLiteral("사용자"));

private:
    TestProgramFolder m_folder;
    QTemporaryDir m_dir;
    QString m_pdf;
    int m_count = 0;
};
