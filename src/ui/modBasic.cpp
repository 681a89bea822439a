/*
 * Styles title panels and gives widgets the indexes of control arrays. SetControlIndex writes an
 * index twice, as a property and in the object name; ControlIndex reads the property first and
 * falls back on the name, so widgets that only follow the naming pattern count as members too.
 */
#include "ui/modBasic.h"

#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include "ui/SSPanel.h"

namespace {

constexpr char kIndexProperty[] = "Index";

constexpr quint32 kTitleBack = 0xE9E9EA;
constexpr quint32 kTitleText = 0xAE9F57;
constexpr int kTitlePointSize = 16;

// "name_index": a name of at least one character before the last "_", digits after it.
const QRegularExpression& indexedName()
{
    // The first group is greedy, so the split falls at the last underscore: "a_1_2" gives "a_1"
    // and 2, while "_3" doesn't match.
    static const QRegularExpression re(QStringLiteral("^(.+)_(\\d+)$"));
    return re;
}

}  // namespace

void SetTitleLabelStyle(SSPanel* panel)
{
    if (!panel)
        return;
    panel->setBackColor(kTitleBack);
    panel->setForeColor(kTitleText);
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    panel->setTextEffect(SSPanel::TextEffect::Raised);
    font.setPointSize(kTitlePointSize);
    panel->setFont(font);
}

void SetControlIndex(QWidget* control, const QString& name, int index)
{
    if (!control)
        return;
    control->setObjectName(name + QLatin1Char('_') + QString::number(index));
    control->setProperty(kIndexProperty, index);
}

std::optional<int> ControlIndex(const QWidget* control)
{
    if (!control)
        return std::nullopt;
    const QVariant property = control->property(kIndexProperty);
    bool ok = false;
    // A property that doesn't convert to an int is passed over, and the name decides.
    if (property.isValid()) {
        const int index = property.toInt(&ok);
        if (ok)
            return index;
    }
    const QRegularExpressionMatch match = indexedName().match(control->objectName());
    if (!match.hasMatch())
        return std::nullopt;
    // Digits too many for an int make the conversion fail, which gives no index.
    const int index = match.captured(2).toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

bool HasIndex(const QWidget* control)
{
    return ControlIndex(control).has_value();
}

// Goes by the object name alone; the "Index" property plays no part here.
QString ControlArrayName(const QWidget* control)
{
    if (!control)
        return {};
    const QRegularExpressionMatch match = indexedName().match(control->objectName());
    return match.hasMatch() ? match.captured(1) : control->objectName();
}
