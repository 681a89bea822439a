/*
 * Stacks bars down a window while two running positions advance: m_top for the next bar, m_lineTop
 * for the next line inside the open bar. beginBar opens a bar, each line or area adds to it, and
 * endBar sizes it once its content is known. Lines need an open bar, since label and field put
 * their widgets into m_bar.
 */
#include "shell/FormBars.h"

#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

FormBars::FormBars(QWidget* window, int innerWidth) : m_window(window), m_innerWidth(innerWidth)
{
}

SSPanel* FormBars::beginBar(const QString& name)
{
    m_bar = WindowParts::Bar(m_window, name);
    m_lineTop = kLineTop;
    return m_bar;
}

SSPanel* FormBars::label(const QString& caption, int left, int top, int height)
{
    SSPanel* panel = WindowParts::Label(m_bar, QStringLiteral("pnlLabel_%1").arg(m_labels.size()), caption);
    WindowParts::Place(panel, left, top, kLabelWidth, height);
    m_labels.push_back(panel);
    return panel;
}

void FormBars::field(QWidget* widget, int left, int top, int width, int height)
{
    widget->setParent(m_bar);
    WindowParts::Place(widget, left, top, width, height);
}

void FormBars::line(const QString& caption, QWidget* widget)
{
    label(caption, kLineTop, m_lineTop);
    const int left = kLineTop + kLabelWidth + kLabelGap;
    // For an inner width of 7815 the bar is 7695 wide, so the field starts at 1440 and is 6180
    // wide, leaving kLineTop free at the right.
    field(widget, left, m_lineTop, barWidth() - left - kLineTop);
    m_lineTop += kLinePitch;
}

void FormBars::line(const QString& caption1, QWidget* widget1, const QString& caption2, QWidget* widget2, int width)
{
    // With a 7695 bar, half is 3742, each field 2377, and the second label starts at 3877.
    const int half = (barWidth() - 2 * kLineTop - 2 * kLabelGap) / 2;
    const int fieldWidth = width > 0 ? width : half - kLabelWidth - kLabelGap;
    label(caption1, kLineTop, m_lineTop);
    field(widget1, kLineTop + kLabelWidth + kLabelGap, m_lineTop, fieldWidth);
    const int second = kLineTop + half + 2 * kLabelGap;
    label(caption2, second, m_lineTop);
    field(widget2, second + kLabelWidth + kLabelGap, m_lineTop, fieldWidth);
    m_lineTop += kLinePitch;
}

void FormBars::line(const QString& caption, QWidget* widget, int fieldWidth, QWidget* after, int afterWidth)
{
    label(caption, kLineTop, m_lineTop);
    const int left = kLineTop + kLabelWidth + kLabelGap;
    field(widget, left, m_lineTop, fieldWidth);
    if (after)
        field(after, left + fieldWidth + kLabelGap, m_lineTop, afterWidth);
    m_lineTop += kLinePitch;
}

void FormBars::area(const QString& caption, QWidget* widget, int height)
{
    label(caption, kLineTop, m_lineTop);
    const int left = kLineTop + kLabelWidth + kLabelGap;
    field(widget, left, m_lineTop, barWidth() - left - kLineTop, height);
    // Advances by the height plus the usual 45 between lines.
    m_lineTop += height + kLinePitch - kFieldHeight;
}

void FormBars::endBar()
{
    // Takes back the gap after the last line, then adds the bottom margin: two lines give 795 - 45
    // + 75 = 825.
    const int height = m_lineTop - (kLinePitch - kFieldHeight) + kLineTop;
    WindowParts::Place(m_bar, kMargin, m_top, barWidth(), height);
    m_top += height + kBarGap;
    m_bar = nullptr;
}

SSPanel* FormBars::fixedBar(const QString& name, int height)
{
    SSPanel* bar = WindowParts::Bar(m_window, name);
    WindowParts::Place(bar, kMargin, m_top, barWidth(), height);
    // Leaves m_bar and m_lineTop alone, so call it between bars.
    m_top += height + kBarGap;
    return bar;
}
