#pragma once
#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "grid/SpreadGrid.h"

class QDialog;
class QPrinter;
class SpreadPageView;

/// The print state that the grid print entry, its preview, print dialog, page setup and header and
/// footer editor share. One set for the whole program; every SpreadPreview sets it anew.

/// The grid being printed: borrowed for the time of one SpreadPreview.
extern QPointer<SpreadGrid> g_objPrintSheet;
/// Prefix of the settings application name of the print settings (the application title).
extern QString g_sPrintAppName;
/// Settings section of the current print: the calling window's name.
extern QString g_sPrintRegKey;
/// The preview's zoom index, 0 to 13 (see SpreadPrint::zoomTexts).
extern qint16 g_nPrintZoomType;
/// The footer as the current SpreadPreview built it.
extern QString g_sPrintFooter;
/// The caller's scaling method: 0 means that fit-to-page is not offered.
extern qint16 g_nPrintScaling;

/// Applies the print settings stored for the current window (g_sPrintRegKey) and the header and footer
/// built from the arguments to grid; margins and orientation from the arguments where none are stored.
void ApplyPrintSettings(SpreadGrid& grid, const QString& sTitle, const QString& sHeadLeft, const QString& sHeadCenter,
                        qint32 printOT, double fLeft, double fRight, double fTop, double fBottom, bool bPrintFoot,
                        const QString& sPrintFootText, qint16 sTitleFont);

/// Shows the open preview's pages as zoom entry index says; an index outside 0 to 13 changes nothing.
void ApplyPreviewZoom(qint16 index);

namespace SpreadPrint {

/// The settings application name of the print settings: g_sPrintAppName followed by "_PritSetUp".
QString settingsAppName();
/// A stored print setting of the current window.
QString setting(const QString& key, const QString& defaultValue = {});
void saveSetting(const QString& key, const QString& value);
/// A stored value taken as a number; nothing when it is absent or not a number.
std::optional<double> numberSetting(const QString& key);
/// "CheckBox_" followed by the option's digit.
QString optionKey(int option);
/// A print option as stored, 1 on or 0 off; 1 by default, option 7 (fit to page) 0.
int storedOption(int option);
/// Sets the grid print property that option drives (4 has none); option 8 puts the built footer back
/// when on and empties the footer when off.
void applyOption(SpreadGrid& grid, int option, int value);

/// The printed header as the print entry builds it: five stored fonts, the title centred in font 1 on
/// line 1, line 2 empty, the left and centre texts on line 3. Caller texts print as typed ("/" doubled).
QString buildHeader(const QString& sTitle, const QString& sHeadLeft, const QString& sHeadCenter, int titleFont);
/// The printed footer: the footer text with its line breaks as "/n", then, when bPrintFoot, the five
/// fonts and the line "Page: n/count" on the left and "출력일:" with the date in the centre.
QString buildFooter(bool bPrintFoot, const QString& sPrintFootText, int titleFont, const QDate& date);

/// The zoom list of the page setup, in index order.
const QStringList& zoomTexts();
/// The zoom index stored for the current window, 8 ("Page Height") when absent or out of range.
qint16 storedZoomType();

/// The printer settings of every grid print (printer or PDF file, paper, copies), which the printer dialog
/// edits. Its paper is the paper the pages are laid out on. No print runs on it: each print gets a printer
/// of its own set like it, so that a print that fails leaves nothing behind for the next one.
QPrinter& printer();
/// Prints the grid as the grid printer is set, with the wait cursor; shows a message and answers false
/// when the printer cannot be opened.
bool printGrid(SpreadGrid& grid);

/// The preview's page view while the preview window is open (ApplyPreviewZoom shows through it).
void setPreviewView(SpreadPageView* view);
SpreadPageView* previewView();

/// The print windows open at the moment, kept so that releasing the printing object closes them.
void trackWindow(QDialog* window);
/// Closes the open print windows: the header and footer editor, the page setup, the print dialog, the
/// preview, in this order.
void closeWindows();

}  // namespace SpreadPrint
