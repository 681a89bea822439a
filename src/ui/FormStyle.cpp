/*
 * Restyles a window whose controls already exist: the icon first, then, if the global switch is
 * on, its label panels and buttons. Descendants are looked up once, so controls created after the
 * call keep their design look.
 */
#include "ui/FormStyle.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "core/AppState.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

QIcon mainWindowIcon()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("frmMain"))
            return top->windowIcon();
    }
    return QApplication::windowIcon();
}

void styleLabelPanel(SSPanel& panel)
{
    using namespace HouseColors;
    // The design colour doubles as the mark of an unstyled panel: 0x808000 becomes 0xF4E2CC, which
    // matches neither branch, so styling again leaves the panel alone.
    if (panel.BackColor() == kLabelDesign) {
        const bool required = panel.Caption().startsWith(QLatin1Char('*'));
        panel.setBackColor(kLabelBack);
        panel.setForeColor(required ? kRequiredText : kLabelText);
    } else if (panel.BackColor() == kAccentDesign) {
        panel.setBackColor(kAccentBack);
        panel.setForeColor(kAccentText);
    }
}

}  // namespace

void SetFormStyle(QWidget* window, bool setIcon)
{
    if (!window)
        return;
    if (setIcon)
        window->setWindowIcon(mainWindowIcon());
    if (!g_bUseFormStyle)
        return;
    for (SSPanel* panel : window->findChildren<SSPanel*>())
        styleLabelPanel(*panel);
    for (chameleonButton* button : window->findChildren<chameleonButton*>())
        button->setMousePointer(chameleonButton::kPointerDefault);
}
