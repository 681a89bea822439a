// The .xlsx writer behind the grid's export operations, read back cell by cell.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/XlsxReadBack.h"
#include "core/Clock.h"
#include "grid/SpreadGrid.h"
#include "grid/export/SpreadXlsxWriter.h"
#include "grid/modSpread60.h"
#include "support/PrintedPdf.h"
#include "support/TestProgramFolder.h"

namespace {

class SpreadXlsxWriterTest : public testing::Test {
protected:
    SpreadXlsxWriterTest() { Clock::setNow(QDateTime(QDate(2025, 3, 1), QTime(21, 5, 7))); }

    // Writes the grid as one sheet and reads it back; fails the test when either step fails.
    XlsxBook writeAndRead()
    {
        const QString file = folder.filePath(QString("book%1.xlsx").arg(++m_count));
        SpreadXlsxWriter writer;
        EXPECT_TRUE(writer.exportSheet(grid, file, "Sheet1", log())) << writer.lastError().toStdString();
        QString error;
        auto book = XlsxBook::read(file, &error);
        EXPECT_TRUE(book) << error.toStdString();
        return book.value_or(XlsxBook());
    }
    QString log() const { return folder.filePath("export.log"); }
    QString logText() const
    {
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TestProgramFolder folder;
    SpreadGrid grid;
    int m_count = 0;
};

TEST_F(SpreadXlsxWriterTest, NumberCellsKeepTheGridsNumberFormat)
{
    struct Case {
        const char* name;
        int decPlaces;
        bool showSep, negRed;
        const char* format;
    };
    const Case cases[] = {
        {"quantities (the windows' number cells)", 0, true, true, "#,##0;[Red]-#,##0"},
        {"two places with separators", 2, true, false, "#,##0.00"},
        {"three places without separators", 3, false, false, "0.000"},
        {"whole numbers without separators", 0, false, false, "0"},
        {"one place, red negatives", 1, false, true, "0.0;[Red]-0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setMaxCols(1);
        grid.setMaxRows(1);
        grid.setCol(1);
        grid.setRow(Spread::kAll);
        grid.setCellType(Spread::CellTypeNumber);
        grid.setTypeNumberDecPlaces(c.decPlaces);
        grid.setTypeNumberShowSep(c.showSep);
        grid.setTypeNegRed(c.negRed);
        grid.SetText(1, 1, "-1234.5");
        const XlsxCell cell = writeAndRead().cell("A1");
        EXPECT_TRUE(cell.isNumber);
        EXPECT_DOUBLE_EQ(-1234.5, cell.number);
        EXPECT_EQ(c.format, cell.numFmt);
    }
}

TEST_F(SpreadXlsxWriterTest, NumberValuesAndFormulasAreNumbersAndTextsStayTexts)
{
    grid.setMaxCols(5);
    grid.setMaxRows(1);
    grid.sheet().setValue(1, 1, 42.25);                  // a number from a row set, in an edit cell
    grid.sheet().setValue(2, 1, qlonglong(9000000000));  // a whole number beyond 32 bits
    grid.SetText(3, 1, "00123");                         // a code that only looks like a number
    grid.sheet().setFormula(4, 1, "RC[-3]*2");           // a formula: its value
    grid.SetText(5, 1, "  ");                            // blanks are text too
    const XlsxBook book = writeAndRead();
    struct Expected {
        const char* ref;
        bool number;
        const char* text;
    };
    const Expected cells[] = {
        {"A1", true, "42.25"}, {"B1", true, "9000000000"}, {"C1", false, "00123"}, {"D1", true, "84.5"}, {"E1", false, "  "},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(e.ref);
        EXPECT_EQ(e.number, book.cell(e.ref).isNumber);
        EXPECT_EQ(e.text, book.cell(e.ref).text);
        EXPECT_EQ("General", book.cell(e.ref).numFmt);
    }
}

TEST_F(SpreadXlsxWriterTest, HiddenRowsAreWrittenHiddenAndHiddenColumnsLeftOut)
{
    grid.setMaxCols(3);
    grid.setMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            grid.SetText(c, r, QString("%1%2").arg(QChar('a' + c - 1)).arg(r));
    grid.setColWidth(3, 25);
    SetColHidden(grid, 1, true);
    grid.setRow(2);
    grid.setRowHidden(true);
    const XlsxBook book = writeAndRead();
    EXPECT_EQ("b1", book.cell("A1").text);
    EXPECT_EQ("c3", book.cell("B3").text);
    EXPECT_EQ("b2", book.cell("A2").text);  // kept, but hidden as in the grid
    EXPECT_EQ(QSet<int>{2}, book.hiddenRows);
    EXPECT_EQ(2, book.lastCol);
    // Column widths follow the grid (libxlsxwriter adds the cell padding).
    EXPECT_NEAR(25.0, book.colWidths.value(2), 1.0);
}

// Each column of figures (numbers in their format, codes) is as wide as its widest figure needs in the
// sheet's font with a character to spare for the cell's margins, however narrow the grid's set (or the
// user's saved) width is; names, a column of small figures and columns under a cell joined across them
// keep the set width.
TEST_F(SpreadXlsxWriterTest, ColumnsAreAsWideAsTheirWidestFigureAndNeverNarrowerThanSet)
{
    enum { Name = 1, Amount, Code, Price, General, Small, JoinedA, JoinedB, Cols = JoinedB };
    grid.setMaxCols(Cols);
    grid.setMaxRows(4);
    SetNumberCell(grid, Amount, 0);
    SetNumberCell(grid, Price, 2);
    SetNumberCell(grid, Small, 0);
    const struct {
        int col;
        double set;          // the grid's set width
        const char* widest;  // the widest figure as the sheet shows it; null: no figure widens the column
        bool bold;
    } columns[] = {{Name, 4, nullptr, false},      {Amount, 4, "1,562,373,000", true}, {Code, 8.29, "0000000001", false},
                   {Price, 3, "-1,234.50", false}, {General, 3, "1234567.25", false},  {Small, 12, nullptr, false},
                   {JoinedA, 5, nullptr, false},   {JoinedB, 5, nullptr, false}};
    for (const auto& c : columns)
        grid.setColWidth(c.col, c.set);
    grid.SetText(Name, 1, "판교 물류센터 현장 가설 비계 파이프");
    grid.SetText(Amount, 1, "3000");
    grid.SetText(Amount, 2, "3000000");
    grid.SetText(Amount, 3, "1562373000");  // the total row, bold
    grid.setCol(Spread::kAll);
    grid.setRow(3);
    grid.setFontBold(true);
    grid.SetText(Code, 1, "0000000001");
    grid.SetText(Code, 2, "7");
    grid.SetText(Price, 1, "-1234.5");
    grid.sheet().setValue(General, 1, 1234567.25);
    grid.sheet().setValue(General, 2, 42.0);
    grid.SetText(Small, 1, "7");
    grid.SetText(JoinedA, 4, "00000000000000000000000000001");
    grid.AddCellSpan(JoinedA, 4, 2, 1);

    const XlsxBook book = writeAndRead();
    for (const auto& c : columns) {
        SCOPED_TRACE(c.col);
        // Written in whole pixels of a seventh of a character.
        const double written = book.columnWidth(c.col);
        if (!c.widest) {
            EXPECT_NEAR(c.set, written, 0.1) << "the set width";
            continue;
        }
        const double figure = XlsxBook::textWidth(QString::fromLatin1(c.widest), c.bold);
        EXPECT_GE(written, figure + 1.0 - 0.1) << c.widest << " with a character to spare";
        EXPECT_LE(written, figure + 2.0) << c.widest << ": no wider than it needs";
        EXPECT_GE(written, c.set - 0.1);
    }
}

// A workbook opened in LibreOffice Calc, the spreadsheet the system's Linux ships, and printed to PDF
// there: every amount shows as a number, not as "###", and a code stands whole before the text of the
// next cell. The columns are set as narrow as a saved layout may make them, each between two filled
// cells. Skipped where LibreOffice is not installed.
TEST_F(SpreadXlsxWriterTest, ASpreadsheetShowsEveryFigureWhole)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    enum { Name = 1, Code, After, Amount, Price, Note, Cols = Note };
    grid.setMaxCols(Cols);
    grid.setMaxRows(3);
    SetNumberCell(grid, Amount, 0);
    SetNumberCell(grid, Price, 2);
    for (const auto& [col, width] : {std::pair{Name, 8.0}, {Code, 8.29}, {After, 4.0}, {Amount, 8.29}, {Price, 3.0}, {Note, 6.0}})
        grid.setColWidth(col, width);
    const char* amounts[] = {"3000000", "999999999", "1562373000"};
    for (int r = 1; r <= 3; ++r) {
        grid.SetText(Name, r, QStringLiteral("품목%1").arg(r));
        grid.SetText(Code, r, QStringLiteral("000000000%1").arg(r));
        grid.SetText(After, r, QStringLiteral("x%1").arg(r));
        grid.SetText(Amount, r, QString::fromLatin1(amounts[r - 1]));
        grid.SetText(Price, r, QStringLiteral("-1234.5"));
        grid.SetText(Note, r, QStringLiteral("비고"));
    }
    grid.setCol(Spread::kAll);
    grid.setRow(3);
    grid.setFontBold(true);
    const QString file = folder.filePath(QStringLiteral("office.xlsx"));
    SpreadXlsxWriter writer;
    ASSERT_TRUE(writer.exportSheet(grid, file, QStringLiteral("Sheet1"), log())) << writer.lastError().toStdString();

    // A profile of its own, so that a LibreOffice already running elsewhere does not take the job.
    QTemporaryDir profile;
    QProcess convert;
    convert.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), folder.path(), file});
    ASSERT_TRUE(convert.waitForFinished(180000)) << "LibreOffice did not finish";
    const QString pdfFile = folder.filePath(QStringLiteral("office.pdf"));
    ASSERT_TRUE(QFile::exists(pdfFile)) << convert.readAllStandardError().toStdString();

    const PrintedPdf pdf(pdfFile);
    std::vector<PrintedPdf::Word> words;
    for (int page = 1; page <= pdf.pageCount(); ++page)
        for (const PrintedPdf::Word& w : pdf.words(page))
            words.push_back(w);
    QStringList texts;
    for (const PrintedPdf::Word& w : words) {
        texts << w.text;
        EXPECT_FALSE(w.text.startsWith(QLatin1Char('#'))) << "a figure shown as " << w.text.toStdString();
    }
    for (const char* figure : {"3,000,000", "999,999,999", "1,562,373,000", "-1,234.50"})
        EXPECT_TRUE(texts.contains(QLatin1String(figure))) << figure << " among " << texts.join(QLatin1Char(' ')).toStdString();
    for (int r = 1; r <= 3; ++r) {
        const QString code = QStringLiteral("000000000%1").arg(r);
        const auto at = [&words](const QString& text) {
            return std::find_if(words.begin(), words.end(), [&text](const PrintedPdf::Word& w) { return w.text == text; });
        };
        const auto codeWord = at(code);
        const auto next = at(QStringLiteral("x%1").arg(r));
        ASSERT_TRUE(codeWord != words.end() && next != words.end())
            << code.toStdString() << " runs into the next cell: " << texts.join(QLatin1Char(' ')).toStdString();
        EXPECT_LT(codeWord->right, next->left) << code.toStdString() << " is cut by the next cell";
    }
}

TEST_F(SpreadXlsxWriterTest, UnusualTextsGiveAWellFormedWorkbook)
{
    const QString controls = QString("a") + QChar(1) + QChar(0x1f) + "b\tc\r\nd";
    const QString markup = "<b>&amp;\"'</b> ]]>";
    const QString korean = "가나다 힣 한글";
    const QString longText(40000, QChar(0xAC00));
    grid.setMaxCols(4);
    grid.setMaxRows(1);
    grid.SetText(1, 1, controls);
    grid.SetText(2, 1, markup);
    grid.SetText(3, 1, korean);
    grid.SetText(4, 1, longText);
    const XlsxBook book = writeAndRead();
    EXPECT_EQ(controls, book.cell("A1").text);  // control characters escaped as Excel reads them
    EXPECT_EQ(markup, book.cell("B1").text);
    EXPECT_EQ(korean, book.cell("C1").text);
    // Excel holds at most 32767 characters in a cell.
    EXPECT_EQ(longText.left(32767), book.cell("D1").text);
}

// Texts that look like Excel's own escapes, or hold a NUL, come back as typed.
TEST_F(SpreadXlsxWriterTest, TextsComeBackAsTypedWhateverTheyHold)
{
    const QStringList texts = {QStringLiteral("_x0041_"), QStringLiteral("a_x005F_b"), QStringLiteral("_x004_ _xZZZZ_ x_"),
                               QStringLiteral("앞") + QChar(0) + QStringLiteral("뒤"),
                               QString(QChar(0)) + QStringLiteral("_x0000_")};
    grid.setMaxCols(int(texts.size()));
    grid.setMaxRows(1);
    for (int c = 0; c < texts.size(); ++c)
        grid.SetText(c + 1, 1, texts[c]);
    const XlsxBook book = writeAndRead();
    for (int c = 0; c < texts.size(); ++c) {
        const QString ref = QString(QChar('A' + c)) + QStringLiteral("1");
        EXPECT_EQ(texts[c], book.cell(ref).text) << ref.toStdString();
    }
}

TEST_F(SpreadXlsxWriterTest, AnExistingFileIsNeverReplaced)
{
    grid.setMaxCols(1);
    grid.setMaxRows(1);
    grid.SetText(1, 1, "new");
    const QString file = folder.filePath("taken.xlsx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's file");
    }
    SpreadXlsxWriter writer;
    EXPECT_FALSE(writer.exportSheet(grid, file, "Sheet1", log()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ("someone else's file", f.readAll());
    EXPECT_TRUE(logText().contains("\tFAILED: ")) << logText().toStdString();
    EXPECT_EQ(QStringList({"export.log", "taken.xlsx"}), QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

TEST_F(SpreadXlsxWriterTest, SheetNamesAndTheLog)
{
    grid.setMaxCols(2);
    grid.setMaxRows(4);
    grid.SetText(1, 3, "x");
    struct Case {
        const char* sheet;
        bool book;
        bool ok;
        const char* written;  // the sheet's name in the workbook
    };
    const Case cases[] = {
        {"Sheet1", false, true, "Sheet1"},
        {"월별 현황", false, true, "월별 현황"},
        {"", true, true, "Sheet1"},
        {"a/b", false, false, ""},                                 // not allowed by Excel
        {"0123456789012345678901234567890123", false, false, ""},  // over 31 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        QFile::remove(log());
        const QString file = folder.filePath(QString("book%1.xlsx").arg(++m_count));
        SpreadXlsxWriter writer;
        const bool ok = c.book ? writer.exportBook(grid, file, log()) : writer.exportSheet(grid, file, c.sheet, log());
        EXPECT_EQ(c.ok, ok);
        EXPECT_EQ(c.ok, QFile::exists(file));
        const QString line = logText();
        EXPECT_TRUE(line.startsWith("2025-03-01 21:05:07\t" + QFileInfo(file).fileName())) << line.toStdString();
        if (c.ok) {
            EXPECT_TRUE(line.endsWith("\trows 4\tcolumns 2\tOK\n")) << line.toStdString();
            const auto book = XlsxBook::read(file);
            ASSERT_TRUE(book);
            EXPECT_EQ(QStringList{c.written}, book->sheetNames);
        } else {
            EXPECT_TRUE(line.contains("\tFAILED: ")) << line.toStdString();
        }
    }
}

}  // namespace
