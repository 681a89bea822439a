/*
 * Shows a month calendar and closes with the chosen day as text. A mouse click and the Enter key,
 * caught by an event filter, both end in choose, which stores the text and accepts the dialog.
 * Closing in another way never reaches choose, so the text stays as setText left it.
 */
#include "controls/FrmCalendar.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

#include "controls/DateText.h"
#include "core/Clock.h"
#include "ui/DialogService.h"

FrmCalendar::FrmCalendar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmCalendar"));
    setWindowTitle(QStringLiteral("날짜 선택"));
    // The keys typed before it showed were meant for the date box below.
    TakeOnlyKeysPressedAfterShown(*this);

    m_monthView = new QCalendarWidget(this);
    m_monthView->setObjectName(QStringLiteral("MonthView1"));
    m_monthView->setDateRange(DateText::MinDate(), DateText::MaxDate());
    m_monthView->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_monthView->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    m_monthView->setFirstDayOfWeek(Qt::Sunday);
    m_monthView->setSelectedDate(Clock::today());

    // The window is exactly the month view.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_monthView);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_monthView, &QCalendarWidget::clicked, this, &FrmCalendar::choose);
    // Enter is taken before the month view acts on it (it would otherwise only report activation).
    for (QWidget* child : m_monthView->findChildren<QWidget*>())
        child->installEventFilter(this);
    // findChildren returns the calendar's inner widgets but not the calendar itself, which
    // therefore needs its own filter.
    m_monthView->installEventFilter(this);
}

void FrmCalendar::setText(const QString& text)
{
    const std::optional<QDate> date = DateText::ParseDate(text);
    if (!date)
        return;
    m_text = text;
    // Selecting by program does not emit clicked, so presetting a date does not close the window.
    m_monthView->setSelectedDate(*date);
}

bool FrmCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(m_monthView->selectedDate());
            // Swallowing the key keeps the calendar and the dialog from handling the same Enter
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCalendar::choose(const QDate& date)
{
    // The text must be stored before accept, since the caller reads it once the dialog has ended.
    m_text = DateText::FormatDate(date);
    accept();
}
