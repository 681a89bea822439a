/*
 * Ties a child window's loading to its first show event and the saving of its position to its
 * close event.
 */
#include "shell/ChildWindow.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "ui/Twips.h"

ChildWindow::ChildWindow(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), KeyPreview(static_cast<QWidget&>(*this))
{
    setObjectName(name);
    setWindowTitle(caption);
}

ChildWindow::~ChildWindow() = default;

void ChildWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    // Set before formLoad runs, so that a show event arriving during the loading does not start it
    // again.
    m_loaded = true;
    m_loading = true;
    formLoad();
    m_loading = false;
}

void ChildWindow::placeFrame(int left, int top, int width, int height)
{
    QWidget& frame = WindowParts::FrameOf(*this);
    // A window without a separate frame is only resized; left and top then have no effect.
    if (&frame != this)
        frame.setGeometry(Twips::toPixelRect(left, top, width, height));
    else
        resize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

void ChildWindow::closeEvent(QCloseEvent* event)
{
    m_position.saveIfChanged(*this);
    event->accept();
}

void ChildWindow::CloseWindow()
{
    WindowParts::FrameOf(*this).close();
}
