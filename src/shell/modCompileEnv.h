#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

/// The main window's background: a colour and an optional logo, tiled or centred, chosen by the user
/// and kept in the settings store under "탈보공통" / "메인배경".

/// Logo layouts.
inline constexpr int kLogoTiled = 0;
inline constexpr int kLogoCentred = 1;
/// The light grey background, &H00F1F1F1.
inline constexpr quint32 kDefaultMainBGColor = 15856113;

/// The stored background choices, read with their defaults.
struct MainBGSettings {
    quint32 color = kDefaultMainBGColor;
    QString logoPath;
    int layout = kLogoTiled;
};
MainBGSettings ReadMainBGSettings();
/// The default logo: the program folder's "Image/mainbg.jpg".
QString DefaultMainLogoPath();

/// Where the logo copies go, in pixels, for a client area and a logo measured in twips. Every division
/// drops its remainder; tiles start in the top-left corner and run up to and including the client
/// size; a centred logo larger than the area is cut equally on both sides.
QVector<QRect> LogoPlacement(QSize clientTwips, QSize logoTwips, int layout, int twipsPerPixelX, int twipsPerPixelY);

/// The window whose client area shows the background (the main window; a fake in tests).
class MainBGTarget {
public:
    virtual ~MainBGTarget() = default;
    virtual void setBackColor(quint32 bgr) = 0;
    virtual quint32 backColor() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isVisible() const = 0;
    /// Inner size of the client area in pixels.
    virtual QSize clientSize() const = 0;
    /// Makes the image the background picture of the client area and repaints it at once.
    virtual void setBackgroundPicture(const QImage& picture) = 0;
    /// Removes the background picture: the client area shows the back colour alone.
    virtual void clearBackgroundPicture() = 0;
};

/// Applies the stored colour and loads the stored logo (decoded once and kept).
void LoadMainBG(MainBGTarget& frm);
/// Paints colour and logo into the client area; nothing while minimised.
void ReDrawMainBG(MainBGTarget& frm);
/// Releases the logo.
void FreeMainBG();
/// Sets the layout; repaints when the window is visible.
void SetMainBGLayout(int layout, MainBGTarget& frm);
/// The seven commands of the background menu (1 to 7); other numbers do nothing.
void MainBGMenu(int action, MainBGTarget& frm);

/// The current layout and whether a logo is held (for the main window and tests).
int MainBGLayout();
bool MainBGLogoLoaded();

/// The open-picture dialog: the chosen full path, or "" when cancelled. Opens in the folder of the last
/// chosen picture of this run, else the program folder. An empty filter means the picture files.
QString ShowOpenPicture(const QString& title, const QString& fileName, const QString& filter);
