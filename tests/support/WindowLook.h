#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/SSPanel.h"

/// Checks of a window as a user sees it: the controls a window places itself stand inside their window
/// or panel, and every caption fits its control.
namespace WindowLook {

/// The controls a window places itself: named widgets standing in the window or in one of its panels.
inline QList<QWidget*> placedControls(QWidget& window)
{
    QList<QWidget*> found;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (!w->isVisibleTo(&window) || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (parent == &window || qobject_cast<SSPanel*>(parent))
            found << w;
    }
    return found;
}

inline QString captionOf(const QWidget* w)
{
    QString text;
    if (const auto* panel = qobject_cast<const SSPanel*>(w))
        text = panel->Caption();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    return text.remove(QLatin1Char('&')).trimmed();
}

/// Every placed control of the window (or panel) inside its parent, every caption fitting.
inline void expectNothingCutOff(QWidget& window)
{
    const QList<QWidget*> controls = placedControls(window);
    EXPECT_FALSE(controls.isEmpty());
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << "outside its parent";
        const QString caption = captionOf(w);
        if (caption.isEmpty())
            continue;
        // Room for the text: check boxes have their indicator before it, the others a small margin.
        const int indicator = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ? 22 : 6;
        EXPECT_LE(w->fontMetrics().horizontalAdvance(caption) + indicator, w->width()) << caption.toStdString();
    }
}

/// With EQUIP_GRAB_DIR set, writes the widget there as a PNG to look at.
inline void grab(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("EQUIP_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace WindowLook
