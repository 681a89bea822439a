/*
 * Lays out forms in twips and helps with keyboard entry. The layout functions compute in twips and
 * convert to pixels only when they set or compare a widget's geometry; sizes are cut off at zero,
 * positions may go negative. The entry helpers select the focused box's text, turn keys into Tab
 * and report required fields left empty.
 */
#include "ui/modFrmCtrl.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "core/modMsgBox.h"
#include "ui/ControlText.h"
#include "ui/KeyCodes.h"
#include "ui/KeyInjection.h"
#include "ui/Twips.h"

namespace {

// Button row and inset geometry, in twips.
constexpr double kRightMargin = 30;
constexpr double kButtonPitch = 1155;
constexpr double kInset = 105;
constexpr double kThirdControlGap = 135;
constexpr double kThirdControlOffset = 30;

int pixelsX(double twips)
{
    return std::max(0, Twips::toPixelsX(int(std::lround(twips))));
}

int pixelsY(double twips)
{
    return std::max(0, Twips::toPixelsY(int(std::lround(twips))));
}

// Unlike pixelsX, keeps negative results: a control in a container too narrow for it moves past
// the left edge instead of piling up at 0.
int signedPixelsX(double twips)
{
    return Twips::toPixelsX(int(std::lround(twips)));
}

int signedPixelsY(double twips)
{
    return Twips::toPixelsY(int(std::lround(twips)));
}

// The widget whose geometry is the window's outer size: the MDI sub-window frame, else the window.
QWidget* outerFrame(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub;
    return window;
}

}  // namespace

// Answers whether the window has a size worth laying out: false when null, minimized or without
// width or height. Only a usable window that isn't maximized is enlarged, and none is ever shrunk.
bool FrmResizeLimit(QWidget* window, int minWidth, int minHeight)
{
    if (!window)
        return false;
    QWidget* frame = outerFrame(window);
    const bool usable = !frame->isMinimized() && window->height() > 0 && window->width() > 0;
    if (frame->isMaximized() || !usable)
        return usable;

    // A negative minimum selects the default one; 0 sets no limit.
    const int minW = pixelsX(minWidth < 0 ? kMinFormWidth : minWidth);
    const int minH = pixelsY(minHeight < 0 ? kMinFormHeight : minHeight);
    // A top-level window's size excludes its title bar and borders; the minimum counts them.
    const QSize outer = frame->isWindow() ? frame->frameGeometry().size() : frame->size();
    // resize() takes the size without decoration, so it's subtracted again. With a 384x261 window,
    // a 16x39 decoration and a minimum of 500x300, the outer 400x300 becomes 500x300 and resize
    // gets 484x261. For an MDI frame inside its area the decoration is zero.
    const QSize decoration = outer - frame->size();
    const QSize wanted(std::max(outer.width(), minW), std::max(outer.height(), minH));
    if (wanted != outer)
        frame->resize(wanted - decoration);
    return usable;
}

void CtrlAlignRight(QWidget* control, double containerWidth, int position, double extraOffset)
{
    if (!control)
        return;
    control->raise();
    // Positions count from the right edge: in a container of 6000 twips, position 1 starts at 6000
    // - 30 - 1155 = 4815 and position 2 at 3660.
    const double left = containerWidth - kRightMargin - double(position) * kButtonPitch - extraOffset;
    control->move(signedPixelsX(left), control->y());
}

void CtrlResizeWidth(QWidget* control, double width, QWidget* second, QWidget* third)
{
    if (control)
        control->resize(pixelsX(width), control->height());
    // The inner controls are set even when the outer one is null; each ends up 105 twips narrower
    // than the given width.
    for (QWidget* inner : {second, third}) {
        if (inner)
            inner->resize(pixelsX(width - kInset), inner->height());
    }
}

void CtrlResizeHeight(QWidget* control, double bottom, QWidget* second, QWidget* third)
{
    if (!control)
        return;
    // The bottom is a coordinate, not a height, so the control's own top is taken off: top 600 and
    // bottom 6000 give a height of 5400.
    const double top = Twips::fromPixelsY(control->y());
    control->resize(control->width(), pixelsY(bottom - top));
    // Without a second control the third is left alone.
    if (!second)
        return;
    if (!third) {
        second->resize(second->width(), pixelsY(bottom - top - kInset));
        return;
    }
    const double thirdHeight = Twips::fromPixelsY(third->height());
    // The third control keeps its height and the second gets the rest: with top 600, bottom 6000
    // and a third of 400, 6000 - 600 - 400 - 135 = 4865. The third then starts 30 twips below it.
    // The floor of 0 keeps the third from moving above the second's top when space runs out.
    const double secondHeight = std::max(0.0, bottom - top - thirdHeight - kThirdControlGap);
    second->resize(second->width(), pixelsY(secondHeight));
    const double secondTop = Twips::fromPixelsY(second->y());
    third->move(third->x(), signedPixelsY(secondTop + secondHeight + kThirdControlOffset));
}

void SelectAllText()
{
    QWidget* active = QApplication::activeWindow();
    QWidget* control = QApplication::focusWidget();
    // Focus outside the active window is ignored, so nothing is selected in a window behind.
    if (!active || !control || control->window() != active)
        return;
    // An editable combo box holds the focus for its line edit, so the edit is fetched here. A
    // combo box that isn't editable gives null; every cast below then fails and nothing is
    // selected.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        control = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const QString text = edit->text();
        // A mask such as 000-000 filled with 123-456 gives a text of 7 characters; 7 + 2 is cut to
        // the 7 displayed.
        if (edit->inputMask().isEmpty())
            edit->setSelection(0, int(text.size()));
        else if (!text.isEmpty())
            // The masked box counts its text without the blanks of the mask; the two extra characters
            // reach the end of what it shows. The line edit stops the selection at its end.
            edit->setSelection(0, std::min(int(text.size()) + 2, int(edit->displayText().size())));
        else
            edit->setCursorPosition(0);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        spin->selectAll();
    } else if (auto* textEdit = qobject_cast<QTextEdit*>(control)) {
        textEdit->selectAll();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->selectAll();
    }
}

// Enter and Down share one direction of Tab and Up asks for the other; other keys send nothing.
void EnterToTab(int keyCode)
{
    if (keyCode == vbKeyReturn || keyCode == vbKeyDown)
        SendTabKey(false);
    else if (keyCode == vbKeyUp)
        SendTabKey(true);
}

// Answers true when the entry is missing, so true is the caller's sign to stop. With zeroIsEmpty
// only the exact text "0" counts as empty; "00" or "0.0" passes.
bool CheckRequired(QWidget* control, const QString& fieldName, bool zeroIsEmpty)
{
    const QString text = ControlText(control);
    const bool missing = text.isEmpty() || (zeroIsEmpty && text == QStringLiteral("0"));
    if (!missing)
        return false;
    const QString prompt = fieldName.isEmpty()
                               ? QStringLiteral("필수 입력사항을 입력하지 않았습니다.")
                               : QStringLiteral("[") + fieldName + QStringLiteral("]은(는) 필수 입력 사항입니다.");
    MsgInfo(prompt, QStringLiteral("필수입력"));
    // A disabled or hidden control still counts as missing and brings the message; only the focus
    // is skipped.
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
    return true;
}
