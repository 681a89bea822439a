#pragma once
#include <QPixmap>

/// The pictures of the print windows, drawn by the program.
namespace SpreadPrintIcons {

/// Picture n of the preview's button bar: 1 zoom, 3 previous, 4 previous disabled, 6 print, 7 next,
/// 8 next disabled, 9 setup, 10 close (2 and 5 are blank).
QPixmap barPicture(int n);
/// A sheet of paper upright (portrait) or on its side (landscape), with lines of text on it.
QPixmap orientationPicture(bool landscape);

}  // namespace SpreadPrintIcons
