// The .xlsx writer behind the grid's export operations, read back cell by cell.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/XlsxReadBack.h"
#include "core/Clock.h"
#include "grid/SpreadGrid.h"
#include "grid/export/SpreadXlsxWriter.h"
#include "grid/modSpread60.h"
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
