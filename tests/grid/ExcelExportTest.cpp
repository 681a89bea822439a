// The Excel button's export: messages, the file names, what the workbook holds and the grid put back.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/XlsxReadBack.h"
#include "support/UnwritableFolder.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "grid/SpreadGrid.h"
#include "grid/export/SpreadXlsxWriter.h"
#include "grid/export/modExcel_sp.h"
#include "grid/modSpread60.h"
#include "ui/ProcessLauncher.h"
#include "ui/SpreadCellAccess.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// Runs ExportToExcelFile on a small four-column grid, in some tests with the real workbook writer
// and in others with a recording one that notes the grid's state at the moment of writing. The
// fixture fixes the clock, so file names can be compared as literals, and replaces the desktop
// opener with a lambda that collects paths. Answers to message boxes are given before the export
// and the texts are read back after it. Tests that care about the grid take a text snapshot first
// and compare it afterwards. Writer, opener and clock are set through static calls, so a
// replacement outlives the statement that sets it.
const QString kNoData = QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요.");
const QString kAsk = QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?");
const QString kFailed = QStringLiteral("엑셀로 내보내기에 실패했습니다.");

// Records what the grid looked like when the export operation ran.
class RecordingWriter : public SpreadExcelWriter {
public:
    // One writer call as seen from inside it. The export puts the grid back before it returns, so
    // these values have to be copied while it is still running.
    struct Call {
        bool book = false;
        QString file, sheet, log;
        bool protect = false, redraw = false;
        int maxRows = 0;
        QStringList firstColumn;  // texts of column 1, rows 1..MaxRows
        bool waitCursor = false;
    };
    // What both operations answer when they do not raise; false plays a writer that reports
    // failure.
    bool result = true;
    // Takes precedence over result, because the throw comes before the return.
    bool raise = false;
    std::vector<Call> calls;

    bool exportSheet(const SpreadGrid& g, const QString& file, const QString& sheet, const QString& log) override
    {
        return record(g, false, file, sheet, log);
    }
    bool exportBook(const SpreadGrid& g, const QString& file, const QString& log) override
    {
        return record(g, true, file, {}, log);
    }

private:
    // Both operations end here. A book call has no sheet name to pass on, so it is recorded with
    // an empty one.
    bool record(const SpreadGrid& g, bool book, const QString& file, const QString& sheet, const QString& log)
    {
        // Filled by position, so the order of the fields in Call matters; waitCursor is not listed
        // and keeps its default until it is set below.
        Call c{book, file, sheet, log, g.Protect(), g.ReDraw(), g.MaxRows(), {}};
        // Rows count from 1 and the last one is included. With header rows exported the grid is
        // longer at this point: 3 data rows and 2 header rows give rows 1 to 5.
        for (int r = 1; r <= g.MaxRows(); ++r)
            c.firstColumn << g.sheet().text(1, r);
        // overrideCursor() is null when no override is set, so it is tested before its shape is
        // read.
        c.waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Stored before the throw, so a raising run still leaves its call behind.
        calls.push_back(c);
        if (raise)
            throw AppError(9, QStringLiteral("Subscript out of range"));
        return result;
    }
};

// Each test gets its own instance, and so a freshly filled grid and an empty list of opened files.
class ExcelExportTest : public testing::Test {
protected:
    ExcelExportTest()
    {
        // An afternoon time, so the expected stem Exp240131_142530 also shows the 24-hour clock.
        Clock::setNow(QDateTime(QDate(2024, 1, 31), QTime(14, 25, 30)));
        // The lambda holds this and reads openerAnswer at each call, so a test can change the
        // answer after construction. The destructor has to remove it, or it would point to a
        // destroyed fixture.
        ExcelExport::setFileOpener([this](const QString& f) {
            opened << f;
            return openerAnswer;
        });
        // Two header rows; column 2 (the code) hidden; column 3 a number column.
        grid.setMaxCols(4);
        grid.setColHeaderRows(2);
        const char* headers[2][4] = {{"품목", "코드", "수량", "비고"}, {"명칭", "", "개수", "메모"}};
        // Header rows are addressed upwards from kHeader: h = 0 is the upper row, h = 1 the lower
        // one.
        for (int h = 0; h < 2; ++h)
            for (int c = 0; c < 4; ++c)
                grid.SetText(c + 1, Spread::kHeader + h, QString::fromUtf8(headers[h][c]));
        grid.setMaxRows(3);
        // Row 0 instead of a row number: the workbook test then finds the quantities of all three
        // rows as numbers.
        SetNumberCell(grid, 3, 0);
        // The quantities cover a value long enough for thousands separators, a negative one and
        // zero; the second note is empty so that a missing cell can be checked.
        const char* rows[3][4] = {
            {"시멘트 1종", "A-01", "1234567", "한글 메모"}, {"철근 D10", "A-02", "-5", ""}, {"모래", "A-03", "0", "x"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                grid.SetText(c + 1, r + 1, QString::fromUtf8(rows[r][c]));
        SetColHidden(grid, 2, true);
    }
    // A test's writer is a local of the test body and is already gone here, and the opener lambda
    // refers to this object, so neither may stay installed.
    ~ExcelExportTest() override
    {
        ExcelExport::setFileOpener({});
        SpreadGrid::setExcelWriter(nullptr);
    }

    // The callers' call: sheet "Sheet1", asked first, no book, open the file, header rows.
    QString exportAsTheWindowsDo() { return ExportToExcelFile(grid, "Sheet1", true, false, false, true, true); }
    QString exportFolder() const { return folder.filePath("ExpExcel"); }
    // Hidden files are listed too, so a leftover with a dot name would show up. Sorting by name
    // makes the result comparable with a literal list.
    QStringList exportFiles() const { return QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Everything of the grid that an export must leave as it found it.
    QStringList gridState() const
    {
        QStringList s;
        // The block (Col, Row, Col2, Row2) is recorded apart from the active cell, because an
        // export could restore one and lose the other.
        s << QString("MaxRows=%1 ColHeaderRows=%2 Protect=%3 ReDraw=%4 active=%5,%6 block=%7,%8,%9,%10")
                 .arg(grid.MaxRows())
                 .arg(grid.ColHeaderRows())
                 .arg(grid.Protect())
                 .arg(grid.ReDraw())
                 .arg(grid.ActiveCol())
                 .arg(grid.ActiveRow())
                 .arg(grid.Col())
                 .arg(grid.Row())
                 .arg(grid.Col2())
                 .arg(grid.Row2());
        // Visits kHeader and kHeader + 1, then jumps to 1 and runs on to MaxRows, which skips the
        // unused numbers between headers and data. With three data rows that makes five rows.
        for (int r = Spread::kHeader; r <= grid.MaxRows(); r = r == Spread::kHeader + 1 ? 1 : r + 1)
            for (int c = 1; c <= grid.MaxCols(); ++c) {
                const CellStyle st = grid.sheet().style(c, r);
                // Bold counts only when both gen and value are set. isRowHidden takes a zero-based
                // row, hence r - 1; header rows have negative numbers, so r > 0 keeps them away
                // from that call and reports them as not hidden.
                s << QString("%1,%2 %3 type=%4 bold=%5 hidden=%6")
                         .arg(c)
                         .arg(r)
                         .arg(grid.sheet().text(c, r))
                         .arg(st.type())
                         .arg(st.fontBold.gen && st.fontBold.value)
                         .arg(r > 0 && grid.isRowHidden(r - 1));
            }
        return s;
    }

    TestProgramFolder folder;
    SpreadGrid grid;
    // Paths handed to the opener, in call order; empty means that nothing was opened.
    QStringList opened;
    DesktopOpener::Outcome openerAnswer = DesktopOpener::Outcome::Opened;
};

TEST_F(ExcelExportTest, EmptyGridShowsTheNoDataMessageAndWritesNothing)
{
    // Both settings of the question are tried: the no-data message must be the only box either
    // way, so the check comes before the question.
    for (const bool noAsk : {false, true}) {
        SCOPED_TRACE(noAsk ? "without question" : "with question");
        // The message record is shared by both passes; without clearing, the second would see two
        // boxes.
        testMessages().clear();
        SpreadGrid empty;
        empty.setMaxCols(3);
        empty.setMaxRows(5);  // rows, but none holds data
        EXPECT_EQ("", ExportToExcelFile(empty, "Sheet1", true, noAsk, false, true, true));
        EXPECT_EQ(QStringList{kNoData}, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
        EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
        // The blank rows are still there: refusing the export does not trim the grid.
        EXPECT_EQ(5, empty.MaxRows());
    }
    EXPECT_FALSE(QFileInfo::exists(exportFolder()));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelExportTest, AnsweringNoWritesNothingAndLeavesTheGridUntouched)
{
    RecordingWriter writer;
    SpreadGrid::setExcelWriter(&writer);
    // Moves the active cell off its starting place, so the snapshot would reveal an export that
    // resets it.
    grid.SetActiveCell(3, 2);
    const QStringList before = gridState();
    // Given before the call, since the question is asked and answered inside it.
    testMessages().answer(vbNo);
    EXPECT_EQ("", exportAsTheWindowsDo());
    const auto ask = testMessages().lastBox();
    EXPECT_EQ(kAsk, ask.text);
    EXPECT_EQ(MsgButtons::YesNo, ask.buttons);
    EXPECT_EQ(vbYes, ask.defaultAnswer);
    EXPECT_EQ(g_sAppTitle, ask.title);
    // Exactly one record: answering no is not followed by a failure message.
    EXPECT_EQ(1u, testMessages().records().size());
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_EQ(before, gridState());
    EXPECT_FALSE(QFileInfo::exists(exportFolder()));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExcelExportTest, WorkbookHoldsHeaderRowsThenTheDataAsTheGridShowsThem)
{
    testMessages().answer(vbYes);
    // No recording writer is installed here, so a real workbook is written and can be read back.
    const QString file = exportAsTheWindowsDo();
    EXPECT_EQ(exportFolder() + "/Exp240131_142530.xlsx", file) << SpreadXlsxWriter::instance().lastError().toStdString();
    EXPECT_EQ(QStringList{file}, opened);
    EXPECT_EQ(QStringList{kAsk}, testMessages().boxTexts());
    QString error;
    const auto book = XlsxBook::read(file, &error);
    // Stops the test here, because book is dereferenced from now on.
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(QStringList{"Sheet1"}, book->sheetNames);

    // One cell as the workbook should hold it. The text is the raw value, 1234567 without
    // separators; the separators come from the number format.
    struct Expected {
        const char* ref;
        const char* text;
        bool number;
        bool bold;
    };
    // The hidden code column is left out: quantity moves to B, the note to C.
    const Expected cells[] = {
        {"A1", "품목", false, true},        {"B1", "수량", false, true},    {"C1", "비고", false, true},
        {"A2", "명칭", false, true},        {"B2", "개수", false, true},    {"C2", "메모", false, true},
        {"A3", "시멘트 1종", false, false}, {"B3", "1234567", true, false}, {"C3", "한글 메모", false, false},
        {"A4", "철근 D10", false, false},   {"B4", "-5", true, false},      {"A5", "모래", false, false},
        {"B5", "0", true, false},           {"C5", "x", false, false},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(e.ref);
        // Asserted rather than expected, so that cell() is asked only for cells that exist.
        ASSERT_TRUE(book->has(e.ref));
        const XlsxCell c = book->cell(e.ref);
        EXPECT_EQ(QString::fromUtf8(e.text), c.text);
        EXPECT_EQ(e.number, c.isNumber);
        EXPECT_EQ(e.bold, c.bold);
        if (e.bold) {
            EXPECT_EQ("center", c.hAlign);
            EXPECT_EQ("center", c.vAlign);
        }
        if (e.number) {
            // Groups thousands and shows negatives in red with a minus sign: 1234567 appears as
            // 1,234,567 and -5 as a red -5.
            EXPECT_EQ("#,##0;[Red]-#,##0", c.numFmt);
        }
    }
    EXPECT_FALSE(book->has("C4"));  // an empty note stays an empty cell
    // Two header rows and three data rows make 5; four columns less the hidden one make 3.
    EXPECT_EQ(5, book->lastRow);
    EXPECT_EQ(3, book->lastCol);

    QFile log(exportFolder() + "/Exp240131_142530LOG.TXT");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll());
    // The log counts what was written, so its rows include the headers and its columns leave out
    // the hidden one. Only the start of the line is compared.
    EXPECT_TRUE(line.startsWith("2024-01-31 14:25:30\tExp240131_142530.xlsx\tSheet1\trows 5\tcolumns 3\tOK"))
        << line.toStdString();
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ((QStringList{"Exp240131_142530.xlsx", "Exp240131_142530LOG.TXT"}), exportFiles());
}

TEST_F(ExcelExportTest, GridIsPutBackAfterTheExport)
{
    RecordingWriter writer;
    SpreadGrid::setExcelWriter(&writer);
    // While the header rows stand on top of the data, row 3 is row 5. Hiding it checks that the
    // hidden flag comes back to the right row.
    grid.setRow(3);
    grid.setRowHidden(true);
    grid.SetActiveCell(4, 3);
    // The block is put on column 2, row 1, away from the active cell in column 4, row 3, so that
    // each must be restored on its own.
    grid.setCol(2);
    grid.setRow(1);
    const QStringList before = gridState();
    // The question is switched off, so no answer has to be prepared, and the file is not opened.
    EXPECT_NE("", ExportToExcelFile(grid, "Sheet1", true, true, false, false, true));
    ASSERT_EQ(1u, writer.calls.size());
    // While writing: the two header rows first, in their order, then the data; painting off.
    EXPECT_EQ((QStringList{"품목", "명칭", "시멘트 1종", "철근 D10", "모래"}), writer.calls[0].firstColumn);
    EXPECT_EQ(5, writer.calls[0].maxRows);
    EXPECT_FALSE(writer.calls[0].redraw);
    EXPECT_TRUE(writer.calls[0].waitCursor);
    EXPECT_EQ(before, gridState());
    // Null only if the wait cursor was taken back; one left over would cover the whole
    // application.
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST_F(ExcelExportTest, WithoutHeaderRowsOnlyTheDataIsWritten)
{
    RecordingWriter writer;
    SpreadGrid::setExcelWriter(&writer);
    // With the last argument off no header rows are placed on top, so the writer sees the grid's
    // own three rows.
    EXPECT_NE("", ExportToExcelFile(grid, "Sheet1", true, true, false, false, false));
    ASSERT_EQ(1u, writer.calls.size());
    EXPECT_EQ((QStringList{"시멘트 1종", "철근 D10", "모래"}), writer.calls[0].firstColumn);
}

TEST_F(ExcelExportTest, ProtectionIsOffOnlyWhileWriting)
{
    // Both starting states are needed: an export that simply switched protection on at its end
    // would pass the first pass and fail the second.
    for (const bool protect : {true, false}) {
        SCOPED_TRACE(protect ? "protected" : "not protected");
        // A new writer per pass starts with no calls, so the count of one holds each time.
        RecordingWriter writer;
        SpreadGrid::setExcelWriter(&writer);
        grid.setProtect(protect);
        ExportToExcelFile(grid, "Sheet1", true, true, false, false, true);
        ASSERT_EQ(1u, writer.calls.size());
        EXPECT_FALSE(writer.calls[0].protect);
        EXPECT_EQ(protect, grid.Protect());
    }
}

TEST_F(ExcelExportTest, BookOrSheetChoosesTheExportOperation)
{
    for (const bool book : {false, true}) {
        SCOPED_TRACE(book ? "book" : "sheet");
        RecordingWriter writer;
        SpreadGrid::setExcelWriter(&writer);
        const QString file = ExportToExcelFile(grid, "월별", true, true, book, false, true);
        ASSERT_EQ(1u, writer.calls.size());
        EXPECT_EQ(book, writer.calls[0].book);
        // A book export hands over no sheet name, so 월별 reaches the writer only in the sheet pass.
        EXPECT_EQ(book ? "" : "월별", writer.calls[0].sheet);
        EXPECT_EQ(file, writer.calls[0].file);
        // Cuts off the five characters of ".xlsx": Exp240131_142530.xlsx leads to
        // Exp240131_142530LOG.TXT.
        EXPECT_EQ(file.chopped(5) + "LOG.TXT", writer.calls[0].log);
    }
}

TEST_F(ExcelExportTest, FailedWriteWarnsReturnsNoNameAndPutsTheGridBack)
{
    // The two ways a writer can fail. An error shows its own box first and the general failure
    // after it; a plain false shows only the general one.
    struct Case {
        const char* name;
        bool raise;
        QStringList boxes;
    };
    const Case cases[] = {
        {"writer answers false", false, {kFailed}},
        {"writer fails with an error",
         true,
         {"Error 9 (Subscript out of range) in procedure ExportToExcelFile of Module modExcel", kFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        RecordingWriter writer;
        // Has no effect in the raising case, where the writer throws before it would return.
        writer.result = false;
        writer.raise = c.raise;
        SpreadGrid::setExcelWriter(&writer);
        const QStringList before = gridState();
        // Opening is asked for here, so the empty list of opened files below shows that a failed
        // export skips it.
        EXPECT_EQ("", ExportToExcelFile(grid, "Sheet1", true, true, false, true, true));
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);
        EXPECT_EQ(before, gridState());
        // The cursor has to be taken back on the error path too, not just after a normal return.
        EXPECT_EQ(nullptr, QApplication::overrideCursor());
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(ExcelExportTest, FileNamesUseTwoDigitYearsAndTheTwentyFourHourClock)
{
    struct Case {
        QDateTime moment;
        const char* stem;
    };
    // Chosen for the padding: 21:05:07 becomes 210507, the year 2009 becomes 09, and nine seconds
    // past midnight becomes 000009.
    const Case cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(14, 25, 30)), "Exp240131_142530"},
        {QDateTime(QDate(2025, 3, 1), QTime(21, 5, 7)), "Exp250301_210507"},
        {QDateTime(QDate(2009, 12, 5), QTime(0, 0, 9)), "Exp091205_000009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        EXPECT_EQ(c.stem, ExcelExport::fileStem(c.moment));
        EXPECT_EQ(QString(c.stem) + ".xlsx", ExcelExport::workbookName(c.stem));
        EXPECT_EQ(QString(c.stem) + "LOG.TXT", ExcelExport::logName(c.stem));
    }
    RecordingWriter writer;
    SpreadGrid::setExcelWriter(&writer);
    // Moved after the fixture set it, which shows that the export reads the clock at the moment of
    // the call.
    Clock::setNow(cases[1].moment);
    EXPECT_EQ(exportFolder() + "/Exp250301_210507.xlsx", ExportToExcelFile(grid, "Sheet1", true, true, false, false, true));
}

TEST_F(ExcelExportTest, TwoExportsInTheSameSecondKeepBothFiles)
{
    const QString first = ExportToExcelFile(grid, "Sheet1", true, true, false, false, true);
    // Marks the second workbook, so the read-back can tell whether the first was overwritten.
    grid.SetText(1, 1, "두 번째");
    const QString second = ExportToExcelFile(grid, "Sheet1", true, true, false, false, true);
    EXPECT_EQ(exportFolder() + "/Exp240131_142530.xlsx", first);
    EXPECT_EQ(exportFolder() + "/Exp240131_142530_2.xlsx", second);
    // By character order "." comes before "L" and "L" before "_", so the plain pair is listed
    // before the _2 pair.
    EXPECT_EQ(
        (QStringList{"Exp240131_142530.xlsx", "Exp240131_142530LOG.TXT", "Exp240131_142530_2.xlsx", "Exp240131_142530_2LOG.TXT"}),
        exportFiles());
    const auto a = XlsxBook::read(first);
    const auto b = XlsxBook::read(second);
    ASSERT_TRUE(a && b);
    // The first data row is sheet row 3, below the two header rows.
    EXPECT_EQ("시멘트 1종", a->cell("A3").text);
    EXPECT_EQ("두 번째", b->cell("A3").text);
    // A log left alone (its workbook gone) still keeps its name from being used again.
    QFile::remove(first);
    // The plain name is still taken by its log and _2 by both of its files, so 3 is the first free
    // number.
    EXPECT_EQ("Exp240131_142530_3", ExcelExport::freeStem(exportFolder(), Clock::now()));
}

TEST_F(ExcelExportTest, ReadOnlyExportFolderIsReportedAsTheExportFailure)
{
    // Made beforehand, so that the failure comes from writing into the folder and not from
    // creating it.
    ASSERT_TRUE(QDir(folder.path()).mkdir("ExpExcel"));
    // A value the export would not return, so the empty string checked below must come from the
    // call.
    QString file = "unset";
    {
        // Lives only for this block, so the checks below and the fixture's cleanup run after it
        // has ended.
        UnwritableFolder readOnly(folder.path(), exportFolder());
        // Where the folder would still accept files, the test stops here instead of blaming the
        // export.
        ASSERT_TRUE(readOnly.refusesFiles());
        file = ExportToExcelFile(grid, "Sheet1", true, true, false, true, true);
    }
    EXPECT_EQ("", file);
    EXPECT_EQ(QStringList{kFailed}, testMessages().boxTexts());
    EXPECT_TRUE(exportFiles().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(3, grid.MaxRows());
}

TEST_F(ExcelExportTest, ExportFolderThatCannotBeMadeShowsTheErrorAndTheFailure)
{
    // A file where the folder should be.
    QFile blocker(exportFolder());
    // Opening for writing creates the file, which then occupies the folder's name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ("", ExportToExcelFile(grid, "Sheet1", true, true, false, true, true));
    // The folder is made before the writer runs, and a failure there is treated as an error: its
    // own box first, then the general one. A write that is refused shows only the latter.
    EXPECT_EQ((QStringList{"Error 75 (Path/File access error) in procedure ExportToExcelFile of Module modExcel", kFailed}),
              testMessages().boxTexts());
    EXPECT_EQ(3, grid.MaxRows());
    EXPECT_TRUE(grid.ReDraw());
}

TEST_F(ExcelExportTest, OpensTheWrittenFileOnlyWhenAsked)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "do not open");
        opened.clear();
        // The clock stands still and real files are written, so the first pass gets
        // Exp240131_142530.xlsx and the second Exp240131_142530_2.xlsx.
        const QString file = ExportToExcelFile(grid, "Sheet1", true, true, false, open, true);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(open ? QStringList{file} : QStringList{}, opened);
    }
}

// No program takes the written file: the user is told where it is.
TEST_F(ExcelExportTest, AFileNoProgramCanOpenIsReportedWithItsPlace)
{
    openerAnswer = DesktopOpener::Outcome::NoProgram;
    const QString file = ExportToExcelFile(grid, "Sheet1", true, true, false, true, true);
    // The export counts as done even though nothing could show the file, so the name is still
    // returned.
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QStringList{file}, opened);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().lastBox().text.endsWith(QStringLiteral("\r\n") + QDir::toNativeSeparators(file)));
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
}

// The desktop's own opener, as the export runs it when no test replaces it: a program it could not
// start, or an opener that does not answer in its time, is said, with the file's full path; a program
// it started is not. The opener's helper is answered by a stand-in launcher, the screen by the
// environment.
class DesktopOpenerAnswers final : public ProcessLauncher {
public:
    // Installs itself on construction and keeps the launcher it replaced, which the destructor
    // puts back.
    DesktopOpenerAnswers() : m_previous(setProcessLauncher(this)) {}
    ~DesktopOpenerAnswers() override { setProcessLauncher(m_previous); }
    bool startAndWait(const QString&, const QStringList&, const QString&, WindowMode) override { return false; }
    Captured startQuietly(const QString& program, const QStringList& arguments, const QString&, int timeLimitMs) override
    {
        // The program goes first and its arguments follow, so one run compares as a single list.
        runs << QStringList{program} + arguments;
        timeLimits << timeLimitMs;
        return answer;
    }
    QList<QStringList> runs;
    QList<int> timeLimits;
    // Returned for each quiet start; the test fills it in before exporting.
    Captured answer;

private:
    ProcessLauncher* m_previous;
};

/// Sets an environment variable while it lives ("" removes it), then puts the old value back.
class EnvironmentValue {
public:
    // Whether the variable was set is noted separately, because qgetenv returns an empty value
    // both for an unset variable and for an empty one.
    EnvironmentValue(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        // Has to be read before the change below, or the destructor would put back the new value.
        m_old = qgetenv(name);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the test passes string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST_F(ExcelExportTest, TheDesktopsOpenerSaysWhenNoProgramCouldShowTheFile)
{
    const QString noProgram = QStringLiteral("엑셀 파일을 열 수 있는 프로그램이 없어 파일을 열지 못했습니다.");
    const QString noAnswer = QStringLiteral("엑셀 파일을 여는 프로그램이 10초 안에 시작되지 않아 더 기다리지 않았습니다.");
    // Exit code 2 stands for a desktop without a suitable program, and timedOut for one that gave
    // no answer; each has its own message. Without a screen no helper is started at all.
    const struct {
        const char* what;
        QByteArray display;
        int exitCode;
        bool timedOut;
        bool asked;    // the desktop is asked for a program
        QString told;  // how the message that says where the file is starts; empty: no message
    } cases[] = {
        {"a program for the type", ":0", 0, false, true, {}},
        {"no program for the type", ":0", 2, false, true, noProgram},
        {"no answer in time", ":0", -1, true, true, noAnswer},
        {"no screen for any program", "", 0, false, false, noProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testMessages().clear();
        // Removes the fixture's recording lambda, so the export falls back to its own opener and
        // goes through the launcher below.
        ExcelExport::setFileOpener({});
        DesktopOpenerAnswers desktop;
        desktop.answer.started = true;
        desktop.answer.exitCode = c.exitCode;
        desktop.answer.timedOut = c.timedOut;
        const EnvironmentValue display("DISPLAY", c.display);
        // Removed in each case, so that DISPLAY alone decides whether there is a screen.
        const EnvironmentValue wayland("WAYLAND_DISPLAY", {});
        const QString file = ExportToExcelFile(grid, "Sheet1", true, true, false, true, true);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_TRUE(QFileInfo(file).isAbsolute());
        if (c.asked) {
            // The path after "--", so that no name is taken for an option of gio's.
            EXPECT_EQ((QList<QStringList>{{QStringLiteral("gio"), QStringLiteral("open"), QStringLiteral("--"), file}}),
                      desktop.runs);
            ASSERT_EQ(1, desktop.timeLimits.size());
            EXPECT_GT(desktop.timeLimits.first(), 0) << "the opener is waited for only so long";
        } else {
            // With no screen the answer is known without asking, so the launcher must not have
            // been called.
            EXPECT_TRUE(desktop.runs.isEmpty());
        }
        EXPECT_TRUE(QFileInfo::exists(file)) << "the file stays saved";
        if (c.told.isEmpty()) {
            EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
            continue;
        }
        ASSERT_EQ(1, testMessages().boxTexts().size());
        const QString text = testMessages().lastBox().text;
        EXPECT_TRUE(text.startsWith(c.told)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n") + QDir::toNativeSeparators(file))) << text.toStdString();
        EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
    }
}

}  // namespace
