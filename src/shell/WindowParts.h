#pragma once
#include <QRect>
#include <QString>
#include <initializer_list>

class QWidget;
class SSPanel;
class chameleonButton;

/// The parts the list, edit and search windows are built of, in their house sizes. Positions and sizes
/// are in twips, measured from the parent.
namespace WindowParts {

/// Size of a command button.
inline constexpr int kButtonWidth = 1125;
inline constexpr int kButtonHeight = 375;
/// Face colour of the command buttons (&H00BBGGRR).
inline constexpr quint32 kButtonFace = 13160660;
/// Text colour of the delete button.
inline constexpr quint32 kDeleteText = 255;

/// A command button (chameleonButton) with the house face and font (굴림 9), named and captioned.
chameleonButton* Button(QWidget* parent, const QString& name, const QString& caption);
/// A 3-D bar that holds controls: a raised panel without caption.
SSPanel* Bar(QWidget* parent, const QString& name);
/// The label panel of a field, in the design colour that SetFormStyle turns into the house colours
/// (its caption starting with "*" marks a required field).
SSPanel* Label(QWidget* parent, const QString& name, const QString& caption);
/// Places a widget (twips).
void Place(QWidget* widget, int left, int top, int width, int height);
/// The inner size of a dialog whose outer size is given (twips): the border and the caption bar aside.
int DialogInnerWidth(int outerWidth);
int DialogInnerHeight(int outerHeight);
/// Gives a dialog the fixed inner size that belongs to its outer size (twips).
void SetDialogSize(QWidget& dialog, int outerWidth, int outerHeight);
/// Moves a window to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);
/// The frame that holds a window's position: its MDI sub-window, or the window itself.
QWidget& FrameOf(QWidget& window);
/// The frame's position and size in twips.
QRect FrameTwips(QWidget& window);

/// Chains the tab order of the widgets in the order given.
void ChainTabOrder(std::initializer_list<QWidget*> widgets);
template <class... Widgets>
void SetTabOrder(Widgets*... widgets)
{
    ChainTabOrder({static_cast<QWidget*>(widgets)...});
}

}  // namespace WindowParts

/// The hourglass mouse pointer while it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// The layout a window had right after loading. Closing writes the window's layout file only when its
/// frame has since been moved or resized (SaveFormPositionIni), so that a window closed as it opened
/// leaves its file untouched.
class FormPosition {
public:
    void record(QWidget& window);
    /// Writes the position when it differs from the recorded one; nothing before record().
    void saveIfChanged(QWidget& window) const;

private:
    bool m_recorded = false;
    QRect m_twips;
};
