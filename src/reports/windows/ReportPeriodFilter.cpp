/*
 * Builds the year and month lists in a report's bar and turns their selections into texts and
 * numbers. The constructor only makes and places the controls; fill() must run before the getters
 * give a period.
 */
#include "reports/windows/ReportPeriodFilter.h"

#include <QComboBox>
#include <QLabel>

#include "core/Clock.h"
#include "reports/rules/ReportPeriod.h"
#include "shell/WindowParts.h"

namespace {
constexpr int kTop = 90;
constexpr int kHeight = 300;
constexpr int kLabelGap = 30;
constexpr int kLabelWidth = 330;
}  // namespace

// The bar is the parent of this object, the lists and the labels, and so deletes them. A label
// starts 30 after its list: a year list at 120, 1020 wide, puts its label at 1170.
ReportPeriodFilter::ReportPeriodFilter(QWidget& bar, int yearLeft, int yearWidth, int monthLeft, int monthWidth)
    : QObject(&bar)
{
    const int lefts[2] = {yearLeft, monthLeft};
    const int widths[2] = {yearWidth, monthWidth};
    const QString labels[2] = {QStringLiteral("년"), QStringLiteral("월")};
    QFont font(QStringLiteral("굴림"));
    font.setPointSizeF(9.75);
    for (int i = 0; i < 2; ++i) {
        m_list[i] = new QComboBox(&bar);
        m_list[i]->setObjectName(QStringLiteral("cmbSelect_%1").arg(i));
        m_list[i]->setEditable(false);
        m_list[i]->setFont(font);
        WindowParts::Place(m_list[i], lefts[i], kTop, widths[i], kHeight);
        m_label[i] = new QLabel(labels[i], &bar);
        m_label[i]->setObjectName(QStringLiteral("lblSelect_%1").arg(i));
        WindowParts::Place(m_label[i], lefts[i] + widths[i] + kLabelGap, kTop, kLabelWidth, kHeight);
    }
}

void ReportPeriodFilter::fill()
{
    const QDate today = Clock::today();
    m_list[0]->clear();
    m_list[0]->addItems(ReportPeriod::yearItems(today.year()));
    m_list[1]->clear();
    m_list[1]->addItems(ReportPeriod::monthItems());
    // Items are matched by their text, so the number is padded as they are: March is looked up as
    // "03".
    SelectComboText(0, QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0')));
    SelectComboText(1, QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
}

void ReportPeriodFilter::SelectComboText(int index, const QString& text)
{
    // The index is not checked: only 0 and 1 exist.
    QComboBox* list = m_list[index];
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // The current index goes along as the result to keep when no item matches.
    list->setCurrentIndex(ReportPeriod::selectComboIndex(items, text, list->currentIndex()));
}

QString ReportPeriodFilter::yearText() const
{
    return m_list[0]->currentText();
}

QString ReportPeriodFilter::monthText() const
{
    return m_list[1]->currentText();
}

int ReportPeriodFilter::year() const
{
    return yearText().toInt();
}

int ReportPeriodFilter::month() const
{
    // toInt() reads base 10, so a leading zero does no harm: "08" gives 8.
    return monthText().toInt();
}
