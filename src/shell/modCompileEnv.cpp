/*
 * Keeps a window's background colour and logo in step with the settings store and paints them.
 * LoadMainBG reads the settings, hands the colour to the window and decodes the logo into a
 * BackgroundState shared by the whole module; ReDrawMainBG then composes colour and logo into one
 * image of the client area's size and passes it to the window. The menu commands save a choice
 * first or last, but end in the same repaint. A redraw reads no settings, so a newly stored logo
 * path needs a load before it shows.
 */
#include "shell/modCompileEnv.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>

#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "ui/DialogService.h"
#include "ui/GuardedStep.h"
#include "ui/Twips.h"
#include "ui/modWinApi.h"

namespace {

const QString kApp = QStringLiteral("탈보공통");
const QString kSection = QStringLiteral("메인배경");
const QString kColorKey = QStringLiteral("배경색상");
const QString kLogoKey = QStringLiteral("로고파일경로");
const QString kLayoutKey = QStringLiteral("로고배치형태");

// Lives for the whole run. While logoLoaded is false, the redraw ignores the logo image; the
// layout and the last folder outlive a released logo.
struct BackgroundState {
    bool logoLoaded = false;
    QImage logo;
    int layout = kLogoTiled;
    QString lastPictureFolder;
};

BackgroundState& state()
{
    // Built on the first call, so no other static object's start-up order matters.
    static BackgroundState s;
    return s;
}

// The number a text begins with, rounded to a whole number with ties to even; a text that does not
// begin with a number reads as 0.
qint64 leadingWholeNumber(const QString& text)
{
    const double v = DUTextFormat::LeadingValue(text);
    // The range check must precede the cast, because converting NaN or an oversized double to
    // qint64 is undefined.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return 0;
    // Ties follow the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    return static_cast<qint64>(std::nearbyint(v));
}

int twipsPerPixel(bool horizontal)
{
    return static_cast<int>(std::lround(horizontal ? Twips::screenPerPixelX() : Twips::screenPerPixelY()));
}

QString closing(const char* procedure)
{
    return QStringLiteral(") in procedure %1 of Module modCompileEnv").arg(QLatin1String(procedure));
}

// Works from the settings store, so callers save the new logo path before calling it. The load
// must precede the redraw, which paints whatever the shared state holds.
void reload(MainBGTarget& frm)
{
    FreeMainBG();
    LoadMainBG(frm);
    ReDrawMainBG(frm);
}

void showTilingNotice()
{
    MsgInfo(QStringLiteral("로고가 타일형으로 배치되어 있으면 배경색이 적용되지 않습니다.\r\n\r\n"
                           "가운데 배치 또는 로고를 없앨 경우만 적용됩니다."));
}

void applyColor(quint32 color, MainBGTarget& frm)
{
    SaveSetting(kApp, kSection, kColorKey, QString::number(color));
    // The colour shows before the tiling notice does: a notice that says the colour is not applied,
    // in front of an area that has not changed yet, reads as a failure.
    frm.setBackColor(color);
    ReDrawMainBG(frm);
    if (state().layout == kLogoTiled)
        showTilingNotice();
}

}  // namespace

QString DefaultMainLogoPath()
{
    return ProgramFolder::filePath(QStringLiteral("Image/mainbg.jpg"));
}

MainBGSettings ReadMainBGSettings()
{
    MainBGSettings s;
    s.color =
        static_cast<quint32>(leadingWholeNumber(GetSetting(kApp, kSection, kColorKey, QString::number(kDefaultMainBGColor))));
    s.logoPath = GetSetting(kApp, kSection, kLogoKey, DefaultMainLogoPath());
    const qint64 layout = leadingWholeNumber(GetSetting(kApp, kSection, kLayoutKey, QStringLiteral("0")));
    // Any stored number other than 1 falls back to tiled: "1.4" rounds to 1 and is centred, "2" is
    // tiled.
    s.layout = layout == kLogoCentred ? kLogoCentred : kLogoTiled;
    return s;
}

// With 15 twips per pixel, a 200-pixel logo centred in 1000 pixels gives (15000 - 3000) / 2 / 15 =
// 400; in 100 pixels it gives -50, so 50 pixels fall off each side.
QVector<QRect> LogoPlacement(QSize clientTwips, QSize logoTwips, int layout, int tppX, int tppY)
{
    QVector<QRect> rects;
    if (logoTwips.width() <= 0 || logoTwips.height() <= 0 || tppX <= 0 || tppY <= 0)
        return rects;
    const QSize size(logoTwips.width() / tppX, logoTwips.height() / tppY);
    if (layout == kLogoCentred) {
        // Whole-number divisions truncate towards zero, so a logo wider than the area is cut equally.
        const int x = ((clientTwips.width() - logoTwips.width()) / 2) / tppX;
        const int y = ((clientTwips.height() - logoTwips.height()) / 2) / tppY;
        rects.append(QRect(QPoint(x, y), size));
        return rects;
    }
    // The positive logo size checked above is what makes these loops advance. A 300 x 200 pixel
    // area with a 100-pixel square logo gives 4 columns and 3 rows; the last of each starts just
    // outside the area and is clipped when drawn.
    for (int g = 0; g <= clientTwips.height(); g += logoTwips.height()) {
        for (int d = 0; d <= clientTwips.width(); d += logoTwips.width())
            rects.append(QRect(QPoint(d / tppX, g / tppY), size));
    }
    return rects;
}

void LoadMainBG(MainBGTarget& frm)
{
    const MainBGSettings s = ReadMainBGSettings();
    GuardedStep(closing("LoadMainBG"), [&] { frm.setBackColor(s.color); });
    // Cleared before decoding and set again as the last step, so a missing or unreadable file
    // leaves the logo marked as not loaded.
    state().logoLoaded = false;
    if (!s.logoPath.isEmpty() && QFileInfo(s.logoPath).isFile()) {
        GuardedStep(closing("LoadMainBG"), [&] {
            QImageReader reader(s.logoPath);
            QImage image = reader.read();
            if (image.isNull())
                throw AppError(481, QStringLiteral("Invalid picture"));
            state().logo = image.convertToFormat(QImage::Format_RGB32);
            state().logoLoaded = true;
        });
    }
    // Replaces the layout in memory, so one set through SetMainBGLayout but never saved is lost
    // here.
    state().layout = s.layout;
}

void ReDrawMainBG(MainBGTarget& frm)
{
    if (frm.isMinimized())
        return;
    if (!state().logoLoaded) {
        frm.clearBackgroundPicture();
        return;
    }
    GuardedStep(closing("ReDrawMainBG"), [&] {
        const int tppX = twipsPerPixel(true);
        const int tppY = twipsPerPixel(false);
        const QSize client = frm.clientSize();
        // A zero-sized QImage is null and cannot be painted on, hence the minimum of one pixel
        // each way.
        QImage surface(client.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        // The mask keeps the three colour bytes and drops any higher bits a stored number may
        // carry.
        surface.fill(colorFromBgr(frm.backColor() & 0xFFFFFF));
        const QImage& logo = state().logo;
        const QSize logoTwips(logo.width() * tppX, logo.height() * tppY);
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r :
             LogoPlacement(QSize(client.width() * tppX, client.height() * tppY), logoTwips, state().layout, tppX, tppY))
            p.drawImage(r.topLeft(), logo);
        // Painting must end before the image is handed over, while the painter no longer holds it.
        p.end();
        frm.setBackgroundPicture(surface);
    });
}

void FreeMainBG()
{
    if (state().logoLoaded) {
        state().logoLoaded = false;
        state().logo = QImage();
    }
}

// Changes memory and screen but not the settings store; MainBGMenu does the saving.
void SetMainBGLayout(int layout, MainBGTarget& frm)
{
    state().layout = layout;
    if (frm.isVisible())
        ReDrawMainBG(frm);
}

void MainBGMenu(int action, MainBGTarget& frm)
{
    const MainBGSettings stored = ReadMainBGSettings();
    switch (action) {
    case 1:
    case 2: {
        const int layout = action == 1 ? kLogoTiled : kLogoCentred;
        // Compares with the layout in use, not the stored one; picking the current layout neither
        // saves nor repaints.
        if (state().layout != layout) {
            SetMainBGLayout(layout, frm);
            SaveSetting(kApp, kSection, kLayoutKey, QString::number(layout));
        }
        break;
    }
    case 3: {
        // The stored path merely preselects a file name; the starting folder comes from
        // ShowOpenPicture's own memory.
        const QString chosen = ShowOpenPicture(QStringLiteral("메인 Logo이미지 선택"), stored.logoPath, QString());
        if (!chosen.isEmpty()) {
            SaveSetting(kApp, kSection, kLogoKey, chosen);
            reload(frm);
        }
        break;
    }
    case 4:
        if (!stored.logoPath.isEmpty()) {
            SaveSetting(kApp, kSection, kLogoKey, QString());
            reload(frm);
        }
        break;
    case 5:
        if (stored.logoPath != DefaultMainLogoPath()) {
            SaveSetting(kApp, kSection, kLogoKey, DefaultMainLogoPath());
            reload(frm);
        }
        break;
    case 6: {
        const qint64 chosen = ShowColorDialog(QStringLiteral("배경색상 선택"), stored.color);
        // The signed 64-bit result keeps -1, which means no change, apart from every quint32
        // colour.
        if (chosen != -1)
            applyColor(static_cast<quint32>(chosen), frm);
        break;
    }
    case 7:
        if (stored.color != kDefaultMainBGColor)
            applyColor(kDefaultMainBGColor, frm);
        break;
    default: break;
    }
}

int MainBGLayout()
{
    return state().layout;
}

bool MainBGLogoLoaded()
{
    return state().logoLoaded;
}

QString ShowOpenPicture(const QString& title, const QString& fileName, const QString& filter)
{
    // A reference into the shared state, so both assignments below carry over to the next call. A
    // remembered folder that has since been deleted gives way to the program folder.
    QString& folder = state().lastPictureFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = ProgramFolder::path();
    // The stored filter form "text|patterns" becomes the dialog's "text (patterns)".
    QString nameFilter = filter.isEmpty() ? QStringLiteral("Pictures (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif") : filter;
    const QStringList parts = nameFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs and ignores an unpaired last one. The default filter becomes
    // "Pictures (*.bmp *.jpg *.gif)": the label is cut at its own bracket so the patterns do not
    // appear twice.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts.at(i).section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    QFileDialog dialog(nullptr, title, folder);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode also accepts a typed name with no file behind it; LoadMainBG checks that the file
    // exists before decoding.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!fileName.isEmpty())
        dialog.selectFile(QFileInfo(fileName).fileName());
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = QDir::cleanPath(dialog.selectedFiles().constFirst());
    folder = QFileInfo(chosen).absolutePath();
    return chosen;
}
