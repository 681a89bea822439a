/*
 * Makes and places the parts the edit windows share. The free functions create widgets as children
 * of the window, which owns them through Qt; a Fields object then moves each into its panel behind
 * a numbered label.
 */
#include "masters/windows/MasterFormParts.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStyle>

#include "controls/DUText.h"
#include "masters/rules/BizNoRule.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace MasterFormParts {

// Adds the frame that DialogInnerWidth takes off: if it turned 6000 into 5910, the result would be
// 6000 + 90 = 6090. This holds as long as the frame is equally wide at both sizes.
int outerWidth(int innerWidth)
{
    return innerWidth + (innerWidth - WindowParts::DialogInnerWidth(innerWidth));
}

int outerHeight(int innerHeight)
{
    return innerHeight + (innerHeight - WindowParts::DialogInnerHeight(innerHeight));
}

DUText* textBox(QWidget* window, int index)
{
    auto* box = new DUText(window);
    box->setObjectName(QStringLiteral("txtData_%1").arg(index));
    box->setIndex(index);
    return box;
}

QPlainTextEdit* noteBox(QWidget* window)
{
    auto* note = new QPlainTextEdit(window);
    note->setObjectName(QStringLiteral("txtBigo"));
    note->setTabChangesFocus(true);
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return note;
}

chameleonButton* zipButton(QWidget* window)
{
    chameleonButton* button = WindowParts::Button(window, QStringLiteral("btnCharge"), QString());
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Out of the tab chain: Tab goes from 우편번호 on to 주소 (Enter in 우편번호 looks up), and a blank
    // typed after Tab never starts a lookup. A click runs it and leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void Fields::label(QWidget* panel, int left, int top, const QString& caption, int height)
{
    // Numbering starts at 0 and runs per Fields object, so one object per window keeps the label
    // names distinct.
    SSPanel* label = WindowParts::Label(panel, QStringLiteral("pnlLabel_%1").arg(m_count++), caption);
    WindowParts::Place(label, left, top, kLabelWidth, height);
}

void Fields::field(QWidget* panel, int labelLeft, int top, const QString& caption, QWidget* widget, int fieldLeft, int width,
                   int height, int labelHeight)
{
    label(panel, labelLeft, top, caption, labelHeight);
    // The widget was made on the window; as a child of the panel, its position counts from the
    // panel's corner.
    widget->setParent(panel);
    WindowParts::Place(widget, fieldLeft, top, width, height);
}

void leaveBizNoBox(DUText* box)
{
    // A refused number stays as typed for correction.
    const BizNoRule::Entry entry = BizNoRule::onLeave(box->Text());
    if (!entry.accepted) {
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (entry.text != box->Text())
        box->setText(entry.text);
}

}  // namespace MasterFormParts
