/*
 * Paints a picture file as the window background, leaving the window untouched until the file has
 * been found and decoded.
 */
#include "shell/LoadLoginBG.h"

#include <QFileInfo>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include "core/ProgramFolder.h"

bool LoadLoginBG(QWidget& window)
{
    const QString file = ProgramFolder::filePath(QStringLiteral("Image/loginbg.jpg"));
    if (!QFileInfo(file).isFile())
        return false;
    const QPixmap picture(file);
    if (picture.isNull())
        return false;
    QPalette palette = window.palette();
    palette.setBrush(QPalette::Window, QBrush(picture));
    window.setPalette(palette);
    // Child widgets paint their Window brush only with this set.
    window.setAutoFillBackground(true);
    return true;
}
