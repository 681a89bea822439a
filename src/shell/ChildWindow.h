#pragma once
#include <QString>
#include <QWidget>

#include "shell/KeyPreview.h"
#include "shell/WindowParts.h"

/// A window the main window shows as an MDI child (lists, ledgers, reports): the single instance of its
/// name, which the main window brings to the front when it is chosen again (frmMain::openChild).
///
/// It sees the key presses inside it first (KeyPreview: function keys bound to its buttons). It loads
/// once, when it is first shown in its frame (the MDI sub-window), before it is painted: formLoad()
/// places the frame, restores the layout file and records the position (recordPosition). Closing it
/// (CloseWindow, its close box, or the main window closing) writes the position to its layout file
/// only when the frame has been moved or resized since.
class ChildWindow : public QWidget, public KeyPreview {
    Q_OBJECT
public:
    ~ChildWindow() override;

    /// Closes the window with its frame.
    void CloseWindow();
    /// True once the window has loaded.
    bool loaded() const { return m_loaded; }

protected:
    /// A window named name (its layout file, its print settings, the name callers know it by) with a
    /// caption.
    ChildWindow(const QString& name, const QString& caption, QWidget* parent);

    /// The loading, run once when the window is first shown in its frame.
    virtual void formLoad() = 0;
    /// True while formLoad runs: the window is not yet visible to the user (no floating message).
    bool loading() const { return m_loading; }

    /// Places the frame (twips, from the MDI area's top left) as the window opens.
    void placeFrame(int left, int top, int width, int height);
    /// Records the frame's position; called by formLoad once the layout file is applied.
    void recordPosition() { m_position.record(*this); }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_loaded = false;
    bool m_loading = false;
    FormPosition m_position;
};
