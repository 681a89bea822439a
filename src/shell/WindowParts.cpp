/*
 * Builds the windows' standard controls and handles their frames, with twips turned into pixels
 * for placing and pixels back into twips for reading a position. FormPosition takes both its
 * readings through FrameTwips, so an unmoved frame is rounded the same way twice and compares
 * equal.
 */
#include "shell/WindowParts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include "grid/modFormIni.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"

namespace WindowParts {

chameleonButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    // The parent owns the button and deletes it; the caller only borrows the pointer.
    auto* button = new chameleonButton(caption, parent);
    button->setObjectName(name);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    button->setFont(font);
    button->setBackColor(kButtonFace);
    button->resize(Twips::toPixelsX(kButtonWidth), Twips::toPixelsY(kButtonHeight));
    return button;
}

SSPanel* Bar(QWidget* parent, const QString& name)
{
    auto* bar = new SSPanel(QString(), parent);
    bar->setObjectName(name);
    return bar;
}

SSPanel* Label(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new SSPanel(caption, parent);
    label->setObjectName(name);
    label->setBackColor(0x808000);
    label->setForeColor(0xFFFFFF);
    return label;
}

void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips::toPixelRect(left, top, width, height));
}

int DialogInnerWidth(int outerWidth)
{
    // An outer width of 6000 twips leaves 5880 inside.
    return outerWidth - 120;
}

int DialogInnerHeight(int outerHeight)
{
    return outerHeight - 495;
}

void SetDialogSize(QWidget& dialog, int outerWidth, int outerHeight)
{
    dialog.setFixedSize(Twips::toPixelsX(DialogInnerWidth(outerWidth)), Twips::toPixelsY(DialogInnerHeight(outerHeight)));
}

void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's size is halved, not the content's, so that the caption bar counts in the
    // centring.
    const QSize outer = window.frameGeometry().size();
    window.move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

QWidget& FrameOf(QWidget& window)
{
    // An MDI area wraps a window in a sub-window, which becomes its parent and is what the user
    // moves.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        return *sub;
    return window;
}

QRect FrameTwips(QWidget& window)
{
    QWidget& frame = FrameOf(window);
    // For a top-level window pos() includes the frame, while geometry() would leave it out.
    const QPoint pos = frame.isWindow() ? frame.pos() : frame.geometry().topLeft();
    return {Twips::fromPixelsX(pos.x()), Twips::fromPixelsY(pos.y()), Twips::fromPixelsX(frame.width()),
            Twips::fromPixelsY(frame.height())};
}

void ChainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        // Qt links tab stops in pairs, so a, b, c becomes a to b and then b to c.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace WindowParts

WaitCursor::WaitCursor()
{
    // Override cursors stack, so nested objects each take back just their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void FormPosition::record(QWidget& window)
{
    m_twips = WindowParts::FrameTwips(window);
    m_recorded = true;
}

void FormPosition::saveIfChanged(QWidget& window) const
{
    if (m_recorded && WindowParts::FrameTwips(window) != m_twips)
        SaveFormPositionIni(window, QString());
}
