/*
 * Keeps a window's place, size and state, and the column widths, font size and row height of its
 * grids, in an ini file named after the window. LoadFormIni places the window first and then hands
 * each grid inside it to LoadSpreadIni. The save functions write single values into the same file,
 * so sections and keys must be spelt alike on both sides. A window must be saved, loaded and
 * deleted with the same suffix, or the calls work on different files.
 */
#include "grid/modFormIni.h"

#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <climits>
#include <optional>

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "grid/PrivateProfile.h"
#include "grid/SpreadGrid.h"
#include "ui/Twips.h"

namespace {

constexpr const char* kFolder = "FormIni";
constexpr const char* kPosition = "FormPosition";

// The window whose frame has the position: the MDI sub-window of an MDI child, else the window itself.
QWidget& frameOf(QWidget& form)
{
    // A form shown in an MDI area has the sub-window as its parent widget, and moving the form
    // itself would only shift it inside that frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget()))
        return *sub;
    return form;
}

// A stored value as the layout files are read: at most 9 characters, trimmed.
QString readValue(const QString& section, const QString& key, const QString& file)
{
    // The cut to 9 characters comes before the trimming, so leading blanks count: "1234567890" is
    // read as 123456789. A missing key gives an empty text, which the callers treat as not stored.
    return PrivateProfile::GetPrivateProfileString(section, key, QString(), file).left(9).trimmed();
}

// Index 0 is a real index: a grid "grd" gives "grd_0" for index 0 and plain "grd" for -1.
QString gridPrefix(const SpreadGrid& grid, int nIndex)
{
    return nIndex >= 0 ? grid.Name() + QLatin1Char('_') + QString::number(nIndex) : grid.Name();
}

// A stored number within [lowest, highest]; nothing for text that is no number (or not a finite one) and
// for a number outside the range, which is then ignored as if it were not stored.
std::optional<double> storedNumber(const QString& text, double lowest, double highest)
{
    if (!PrivateProfile::isNumeric(text))
        return std::nullopt;
    const double v = text.toDouble();
    // Written as a negated "inside" test because a NaN fails both comparisons and is turned away
    // here too.
    if (!(v >= lowest && v <= highest))
        return std::nullopt;
    return v;
}

// The area all screens cover together, in pixels: a window is placed and sized only within it.
QRect desktopArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle makes the upper limit for positions negative, so no
    // stored position passes.
    return screen ? screen->virtualGeometry() : QRect();
}

int windowStateCode(const QWidget& w)
{
    // Minimised is asked first because Qt can hold the minimised and maximised flags at the same
    // time. The codes 0, 1 and 2 are what the file stores and LoadFormIni reads back.
    if (w.isMinimized())
        return 1;
    return w.isMaximized() ? 2 : 0;
}

}  // namespace

QString FormIniPath(const QString& iniName)
{
    return ProgramFolder::filePath(QString::fromLatin1(kFolder) + QLatin1Char('/') + iniName + QLatin1String(".ini"));
}

// Applies the values one by one, so a missing one leaves its neighbour alone. The order is
// position, size, window state, then the grids; with bPositionOnly the size and state are skipped
// but the grids are still restored.
void LoadFormIni(QWidget& form, bool bPositionOnly, const QString& sIniSuffix)
{
    const QString file = FormIniPath(form.objectName() + sIniSuffix);
    if (!QFile::exists(file))
        return;
    try {
        QWidget& frame = frameOf(form);
        // Positions lie on the screens and sizes fit them; any other stored value is ignored.
        const QRect desktop = desktopArea();
        const double perX = Twips::screenPerPixelX();
        const double perY = Twips::screenPerPixelY();
        const auto value = [&file](const char* key) { return readValue(kPosition, QString::fromLatin1(key), file); };
        // The limit is the last pixel column of the desktop in twips: 1920 pixels from x = 0 at 15
        // twips each allow up to 1919 * 15 = 28785. A stored 0 passes the range but fails the test
        // below, so the window keeps its own left edge.
        const auto left = storedNumber(value("Left"), 0, (desktop.x() + desktop.width() - 1) * perX);
        if (left && *left > 0)
            frame.move(Twips::toPixelsX(qRound(*left)), frame.y());
        const auto top = storedNumber(value("Top"), 0, (desktop.y() + desktop.height() - 1) * perY);
        if (top && *top > 0)
            frame.move(frame.x(), Twips::toPixelsY(qRound(*top)));
        if (!bPositionOnly) {
            if (const auto width = storedNumber(value("Width"), 0, desktop.width() * perX))
                frame.resize(Twips::toPixelsX(qRound(*width)), frame.height());
            if (const auto height = storedNumber(value("Height"), 0, desktop.height() * perY))
                frame.resize(frame.width(), Twips::toPixelsY(qRound(*height)));
            // The int limits keep qRound within what it can return.
            if (const auto state = storedNumber(value("WindowState"), INT_MIN, INT_MAX)) {
                const int code = qRound(*state);
                // An unchanged state is not set again. A code other than 0, 1 or 2, such as 3,
                // throws to the catch below: position and size stay applied, but the grids are not
                // restored.
                if (code != windowStateCode(frame)) {
                    if (code == 2)
                        frame.setWindowState(Qt::WindowMaximized);
                    else if (code == 1)
                        frame.setWindowState(Qt::WindowMinimized);
                    else if (code == 0)
                        frame.setWindowState(Qt::WindowNoState);
                    else
                        throw AppError(380, QStringLiteral("Invalid property value"));
                }
            }
        }
        for (SpreadGrid* grid : form.findChildren<SpreadGrid*>())
            LoadSpreadIni(*grid, file, grid->Index());
    } catch (const AppError& e) {
        ShowProcedureError(e, QStringLiteral(") in procedure LoadFormIni of Module modFormIni\r\n") + file);
    }
}

// Works on any grid and file, and leaves a setting alone when its value is missing or out of
// range.
void LoadSpreadIni(SpreadGrid& grid, const QString& sIniFile, int nIndex)
{
    const QString prefix = gridPrefix(grid, nIndex);
    const QString widths = prefix + QStringLiteral("_ColsWidth");
    // A width, font size or row height the grid cannot take is ignored as if it were not stored.
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        // A width of 0 is within the range and is applied, unlike a font size or row height of 0.
        if (const auto w = storedNumber(readValue(widths, QString::number(c), sIniFile), 0, SpreadGrid::kMaxColWidth))
            grid.setColWidth(c, *w);
    }
    const QString general = prefix + QStringLiteral("_General");
    const double fontSize = PrivateProfile::leadingNumber(readValue(general, QStringLiteral("FontSize"), sIniFile));
    // The size menu stores 0 for "default"; it is skipped here, so the grid keeps the size its
    // window gave it.
    if (fontSize > 0 && fontSize <= SpreadGrid::kMaxFontSize) {
        grid.setCol(Spread::kAll);
        grid.setRow(Spread::kAll);
        grid.setFontSize(fontSize);
        // Row 0, the header, gets the size in a write of its own after the data rows.
        grid.setRow(0);
        grid.setFontSize(fontSize);
    }
    const double rowHeight = PrivateProfile::leadingNumber(readValue(general, QStringLiteral("RowHeight"), sIniFile));
    // The header row is 2 higher than the others, so the limit is tested with the 2 added: a
    // stored 14 gives rows of 14 and a header of 16.
    if (rowHeight > 0 && rowHeight + 2 <= SpreadGrid::kMaxRowHeight) {
        grid.setRowHeight(Spread::kAll, rowHeight);
        grid.setRowHeight(0, rowHeight + 2);
    }
}

void SaveColWidthIni(QWidget& form, const SpreadGrid& grid, int lCol, const QString& sIniSuffix, int nIndex)
{
    // Widths set while the window is still being built do not overwrite the stored ones.
    if (!grid.isVisible())
        return;
    ProgramFolder::ensureFolder(kFolder);
    PrivateProfile::WritePrivateProfileString(gridPrefix(grid, nIndex) + QStringLiteral("_ColsWidth"), QString::number(lCol),
                                              QString::number(grid.ColWidth(lCol)), FormIniPath(form.objectName() + sIniSuffix));
}

void SaveFormPositionIni(QWidget& form, const QString& sIniSuffix)
{
    QWidget& frame = frameOf(form);
    // A minimised window has no useful geometry, so the values of the last save stay in the file.
    if (!frame.isVisible() || frame.isMinimized())
        return;
    ProgramFolder::ensureFolder(kFolder);
    const QString file = FormIniPath(form.objectName() + sIniSuffix);
    PrivateProfile::WritePrivateProfileString(kPosition, QStringLiteral("WindowState"), QString::number(windowStateCode(frame)),
                                              file);
    // Left, Top, Width and Height keep the last normal geometry, which LoadFormIni applies before
    // it maximises the window.
    if (frame.isMaximized())
        return;
    const QRect g = frame.geometry();
    // For a top-level window pos() includes the title bar and border while geometry() leaves them
    // out. That pairs with move() and resize() in LoadFormIni; mixing them would make the window
    // creep at each save and load.
    const QPoint pos = frame.isWindow() ? frame.pos() : g.topLeft();
    PrivateProfile::WritePrivateProfileString(kPosition, QStringLiteral("Left"), QString::number(Twips::fromPixelsX(pos.x())),
                                              file);
    PrivateProfile::WritePrivateProfileString(kPosition, QStringLiteral("Top"), QString::number(Twips::fromPixelsY(pos.y())),
                                              file);
    PrivateProfile::WritePrivateProfileString(kPosition, QStringLiteral("Width"), QString::number(Twips::fromPixelsX(g.width())),
                                              file);
    PrivateProfile::WritePrivateProfileString(kPosition, QStringLiteral("Height"),
                                              QString::number(Twips::fromPixelsY(g.height())), file);
}

void SaveSpreadIni_Gn(QWidget& form, const SpreadGrid& grid, const QString& sKey, const QString& sValue,
                      const QString& sIniSuffix)
{
    ProgramFolder::ensureFolder(kFolder);
    const QString file = FormIniPath(form.objectName() + sIniSuffix);
    // The value is stored as text, unchecked; LoadSpreadIni decides at the next load whether it is
    // usable.
    if (!PrivateProfile::WritePrivateProfileString(grid.Name() + QStringLiteral("_General"), sKey, sValue, file))
        ShowProcedureError(75, QStringLiteral("Path/File access error"),
                           QStringLiteral(") in procedure SaveSpreadIni_Gn of Module modFormIni"));
}

// Takes the finished name, window name plus suffix, where the save functions build it themselves.
// A file that does not exist counts as deleted.
void DelFormIni(const QString& sIniName)
{
    const QString file = FormIniPath(sIniName);
    if (QFile::exists(file) && !QFile::remove(file))
        ShowProcedureError(75, QStringLiteral("Path/File access error"),
                           QStringLiteral(") in procedure DelFormIni of Module modFormIni"));
}
