#include "grid/export/modExcel_sp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <tuple>
#include <vector>

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/export/SpreadXlsxWriter.h"
#include "ui/DesktopOpener.h"
#include "ui/GuardedStep.h"
#include "ui/SpreadCellAccess.h"

namespace {

const QString kClosing = QStringLiteral(") in procedure ExportToExcelFile of Module modExcel");

ExcelExport::FileOpener g_opener;

// The grid's block pointer (Col, Row, Col2, Row2), put back after the export has used it.
struct BlockPointer {
    int col, row, col2, row2;
    static BlockPointer of(const SpreadGrid& g) { return {g.Col(), g.Row(), g.Col2(), g.Row2()}; }
    void restore(SpreadGrid& g) const
    {
        g.setCol(col);
        g.setRow(row);
        g.setCol2(col2);
        g.setRow2(row2);
    }
};

// What the header copy added to the grid, so that exactly that comes out again even when the copy
// stopped half-way.
struct HeaderCopy {
    int addedRows = 0;     // added to MaxRows
    int insertedRows = 0;  // inserted at the top
    // The row headers' own layout (texts of the columns after the first, and joins) as found, moved
    // down with the rows while the header rows stand above them.
    bool movedRowHeaders = false;
    std::vector<std::tuple<int, int, QString>> texts;  // column, row, text
    std::vector<QRect> joins;                          // column, row, columns, rows
    // The rows that show their number in the first row-header column: while the header rows stand
    // above them, they are given that number as their caption, so that it does not move with them.
    std::vector<int> numberedRows;
};

// Remembers the row headers' own layout: the texts of the columns after the first and the joins.
void readRowHeaders(const SpreadGrid& grid, HeaderCopy& copy)
{
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        for (int c = 0; c < grid.RowHeaderCols(); ++c) {
            if (c > 0 && !grid.RowHeaderText(c, r).isEmpty())
                copy.texts.emplace_back(c, r, grid.RowHeaderText(c, r));
            const QRect b = grid.RowHeaderSpanAt(c, r);
            if (b.x() == c && b.y() == r && (b.width() > 1 || b.height() > 1))
                copy.joins.push_back(b);
        }
    }
}

// Puts the remembered layout down `shift` rows (0: where it was found).
void placeRowHeaders(SpreadGrid& grid, const HeaderCopy& copy, int shift, int clearRows)
{
    grid.ClearRowHeaderSpans();
    for (int r = 1; r <= clearRows; ++r)
        for (int c = 1; c < grid.RowHeaderCols(); ++c)
            grid.SetRowHeaderText(c, r, QString());
    for (const auto& [c, r, text] : copy.texts)
        grid.SetRowHeaderText(c, r + shift, text);
    for (const QRect& b : copy.joins)
        grid.AddRowHeaderSpan(b.x(), b.y() + shift, b.width(), b.height());
}

// Copies the column-header rows into new rows at the top: static text, centred both ways, bold, joined
// as in the header.
void insertHeaderRows(SpreadGrid& grid, HeaderCopy& copy)
{
    const int headerRows = grid.ColHeaderRows();
    const QString corner = grid.sheet().text(0, 0);
    if (SpreadXlsxWriter::RowHeaderColumns(grid) > 0) {
        readRowHeaders(grid, copy);
        copy.movedRowHeaders = true;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            if (grid.sheet().text(0, r).isEmpty())
                copy.numberedRows.push_back(r);
    }
    grid.setMaxRows(grid.MaxRows() + headerRows);
    copy.addedRows = headerRows;
    for (int r = 1; r <= headerRows; ++r) {
        grid.InsertRows(r, 1);
        copy.insertedRows = r;
        for (int c = 1; c <= grid.MaxCols(); ++c) {
            grid.setCol(c);
            grid.setRow(r);
            grid.setCellType(Spread::CellTypeStaticText);
            grid.setTypeHAlign(Spread::AlignCenter);
            grid.setTypeVAlign(Spread::AlignCenter);
            grid.setFontBold(true);
            grid.SetText(c, r, SpreadGetText(&grid, c, r + Spread::kHeader - 1));
        }
    }
    // The header's joined cells are joined in the copy as well (they leave with the copied rows).
    std::vector<CellSpan> headerSpans;
    for (const CellSpan& s : grid.sheet().spans())
        if (s.col >= 1 && s.row >= Spread::kHeader && s.row < Spread::kHeader + headerRows && (s.cols > 1 || s.rows > 1))
            headerSpans.push_back(s);
    for (const CellSpan& s : headerSpans) {
        const int row = s.row - Spread::kHeader + 1;
        grid.AddCellSpan(s.col, row, s.cols, std::min(s.rows, headerRows - row + 1));
    }
    if (copy.movedRowHeaders && headerRows > 0) {
        // The row headers follow their rows down; the corner text stands over the header rows.
        const int rows = grid.MaxRows();
        placeRowHeaders(grid, copy, headerRows, rows);
        for (int r : copy.numberedRows)
            grid.SetText(0, r + headerRows, QString::number(r));
        grid.SetText(0, 1, corner);
        grid.AddRowHeaderSpan(0, 1, grid.RowHeaderCols(), headerRows);
    }
}

void removeHeaderRows(SpreadGrid& grid, const HeaderCopy& copy)
{
    const int rows = grid.MaxRows();
    if (copy.insertedRows > 0)
        grid.DeleteRows(1, copy.insertedRows);
    if (copy.addedRows > 0)
        grid.setMaxRows(grid.MaxRows() - copy.addedRows);
    if (copy.movedRowHeaders) {
        placeRowHeaders(grid, copy, 0, rows);
        for (int r : copy.numberedRows)
            grid.SetText(0, r, QString());
    }
}

QString makeExportFolder()
{
    const QString folder = ProgramFolder::filePath(QString::fromLatin1(ExcelExport::kFolder));
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw AppError(75, QStringLiteral("Path/File access error"));
    return folder;
}

}  // namespace

namespace ExcelExport {

QString fileStem(const QDateTime& moment)
{
    return QStringLiteral("Exp") + moment.toString(QStringLiteral("yyMMdd_HHmmss"));
}

QString workbookName(const QString& stem)
{
    return stem + QStringLiteral(".xlsx");
}

QString logName(const QString& stem)
{
    return stem + QStringLiteral("LOG.TXT");
}

QString freeStem(const QString& folder, const QDateTime& moment)
{
    const QString base = fileStem(moment);
    const QDir dir(folder);
    QString stem = base;
    for (int n = 2; dir.exists(workbookName(stem)) || dir.exists(logName(stem)); ++n)
        stem = base + QLatin1Char('_') + QString::number(n);
    return stem;
}

void setFileOpener(FileOpener opener)
{
    g_opener = std::move(opener);
}

void openFile(const QString& file)
{
    const DesktopOpener::Outcome outcome = g_opener ? g_opener(file) : DesktopOpener::open(file);
    const QString where = QStringLiteral("파일은 다음 위치에 저장되었습니다.\r\n\r\n") + QDir::toNativeSeparators(file);
    switch (outcome) {
    case DesktopOpener::Outcome::Opened: break;
    case DesktopOpener::Outcome::NoProgram:
        MsgInfo(QStringLiteral("엑셀 파일을 열 수 있는 프로그램이 없어 파일을 열지 못했습니다.\r\n"
                               "엑셀 등 스프레드시트 프로그램이 있는 PC로 파일을 옮겨 여세요.\r\n")
                + where);
        break;
    case DesktopOpener::Outcome::NoAnswer:
        MsgInfo(QStringLiteral("엑셀 파일을 여는 프로그램이 %1초 안에 시작되지 않아 더 기다리지 않았습니다.\r\n"
                               "잠시 뒤에도 파일이 열리지 않으면 아래 위치에서 파일을 직접 여세요.\r\n")
                    .arg(DesktopOpener::kTimeLimitMs / 1000)
                + where);
        break;
    }
}

}  // namespace ExcelExport

QString ExportToExcelFile(SpreadGrid& grid, const QString& sSheetName, bool /*bUnused*/, bool bNoAsk, bool bBook, bool bOpenFile,
                          bool bHeaderRows)
{
    // A failure while counting counts as no data.
    int dataRows = 0;
    GuardedStep(kClosing, [&] { dataRows = grid.DataRowCnt(); });
    if (dataRows == 0) {
        MsgInfo(QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요."));
        return {};
    }
    if (!bNoAsk) {
        int answer = vbNo;
        if (!GuardedStep(kClosing, [&] { answer = MsgYesNo(QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?"), {}, true); }))
            return {};
        if (answer != vbYes)
            return {};
    }

    // From here on every step is guarded by itself, so that the grid is put back even after a failure.
    const BlockPointer pointer = BlockPointer::of(grid);
    GuardedStep(kClosing, [&] { grid.setReDraw(false); });
    HeaderCopy headers;
    if (bHeaderRows)
        GuardedStep(kClosing, [&] { insertHeaderRows(grid, headers); });
    QString folder;
    GuardedStep(kClosing, [&] { folder = makeExportFolder(); });
    QString file;
    QString log;
    GuardedStep(kClosing, [&] {
        const QString stem = ExcelExport::freeStem(folder, Clock::now());
        file = QDir(folder).filePath(ExcelExport::workbookName(stem));
        log = QDir(folder).filePath(ExcelExport::logName(stem));
    });
    const bool waitCursor = GuardedStep(kClosing, [] { QApplication::setOverrideCursor(Qt::WaitCursor); });
    bool wasProtected = false;
    GuardedStep(kClosing, [&] {
        wasProtected = grid.Protect();
        if (wasProtected)
            grid.setProtect(false);
    });
    bool written = false;
    if (!folder.isEmpty() && !file.isEmpty())
        GuardedStep(kClosing,
                    [&] { written = bBook ? grid.ExportExcelBook(file, log) : grid.ExportToExcel(file, sSheetName, log); });
    if (wasProtected)
        GuardedStep(kClosing, [&] { grid.setProtect(true); });
    if (waitCursor)
        GuardedStep(kClosing, [] { QApplication::restoreOverrideCursor(); });

    QString result;
    if (written) {
        result = file;
        if (bOpenFile)
            GuardedStep(kClosing, [&] { ExcelExport::openFile(file); });
    } else {
        MsgWarn(QStringLiteral("엑셀로 내보내기에 실패했습니다."));
    }
    if (bHeaderRows)
        GuardedStep(kClosing, [&] { removeHeaderRows(grid, headers); });
    GuardedStep(kClosing, [&] { grid.setReDraw(true); });
    pointer.restore(grid);
    return result;
}
