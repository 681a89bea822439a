#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

#include "ui/DesktopOpener.h"

class SpreadGrid;

/// The Excel button of every list, report and calculation window (엑셀 F8): writes the window's grid into
/// a new workbook in the program folder's "ExpExcel" folder and opens it.

/// Exports the grid and returns the full name of the file written, "" when nothing was written.
///
/// An empty grid (no data rows) shows "엑셀로 보낼 데이터가 없습니다." and writes nothing, even with bNoAsk.
/// Unless bNoAsk, the user is asked first (Yes is the default); No writes nothing. bHeaderRows puts the
/// grid's column-header rows first, bold and centred. bBook writes through the grid's ExportExcelBook,
/// else through ExportToExcel with the sheet name sSheetName. bOpenFile opens the written file with the
/// desktop's program for its type. The file is "Exp" + YYMMDD_HHMMSS + ".xlsx" (a counter "_2", "_3", ...
/// is added when the name is taken), with the log "Exp" + YYMMDD_HHMMSS + "LOG.TXT" beside it.
///
/// While it writes, the grid is not painted and its protection is off; afterwards the grid is as it was
/// found (rows, MaxRows, protection, painting), also when the writing fails. A failed write shows
/// "엑셀로 내보내기에 실패했습니다.". The third value is not read (callers pass True).
QString ExportToExcelFile(SpreadGrid& grid, const QString& sSheetName, bool bUnused, bool bNoAsk, bool bBook, bool bOpenFile,
                          bool bHeaderRows);

namespace ExcelExport {

/// The export folder below the program folder.
inline constexpr const char* kFolder = "ExpExcel";

/// The stem of an export's file names at a moment: "Exp" + two-digit year, month, day, "_", hour (00-23),
/// minutes, seconds ("Exp250301_210507").
QString fileStem(const QDateTime& moment);
/// The workbook's name for a stem (stem + ".xlsx") and the log's (stem + "LOG.TXT").
QString workbookName(const QString& stem);
QString logName(const QString& stem);
/// The first stem of the moment, stem, stem + "_2", stem + "_3", ..., whose workbook and log are both
/// free in folder, so that no export overwrites another.
QString freeStem(const QString& folder, const QDateTime& moment);

/// Opens a written file with the program the desktop associates with its type and tells how that went.
/// The desktop's opener is DesktopOpener::open; tests replace it.
using FileOpener = std::function<DesktopOpener::Outcome(const QString& file)>;
/// Installs an opener; an empty one returns to the desktop's.
void setFileOpener(FileOpener opener);
/// Opens the file; when no program can open it (none for the type, or no screen to show one on), or
/// the desktop did not answer in time, says so and tells the user where it was written, the full path
/// last. The file stays as written either way.
void openFile(const QString& file);

}  // namespace ExcelExport
