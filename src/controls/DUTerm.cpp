/*
 * Joins two date parts and a period button into one from-to control whose value is both dates with
 * "~" between them. Index 0 of m_groups is the from-date and index 1 the to-date. Dates come from
 * the entry fields, from ToDay(), ThisMonth() and ThisYear(), from stored settings, or from the
 * picker that openEasyDate() runs. The constructor has to create both groups before it shows a
 * date, because ToDay() and the layout use both.
 */
#include "controls/DUTerm.h"

#include <QToolButton>

#include "controls/DUControlColours.h"
#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/EasyDateRules.h"
#include "controls/FrmEasyDate.h"
#include "core/Clock.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"

namespace {
constexpr int kAdvanceWidth = 240;  // twips
constexpr int kGap = 30;
const QChar kPeriodSeparator = QLatin1Char('~');

QString todayText()
{
    return DateText::FormatDate(Clock::today());
}
}  // namespace

DUTerm::DUTerm(QWidget* parent) : DateControlBase(parent)
{
    for (int i = 0; i < 2; ++i) {
        const QString suffix = QStringLiteral("_%1").arg(i);
        m_groups[i] = addDatePart(DateEntryGroup::Options{}, suffix);
        m_groups[i]->setObjectName(QStringLiteral("RectRound") + suffix);
        if (i == 0) {
            // Created between the parts so that the tab chain runs from-date, to-date.
            m_advance = new QToolButton(this);
            m_advance->setObjectName(QStringLiteral("cmdAdvn"));
            m_advance->setText(QStringLiteral("▼"));
            // Without a focus policy a click leaves the focus in the date field, which is how
            // focusedPartMayBeLeft() can still find the part being edited.
            m_advance->setFocusPolicy(Qt::NoFocus);
            m_advance->setAutoFillBackground(true);
            QPalette palette = m_advance->palette();
            palette.setColor(QPalette::Button, colorFromBgr(0x0080FF));
            m_advance->setPalette(palette);
            connect(m_advance, &QToolButton::clicked, this, &DUTerm::openEasyDate);
        }
    }
    // A failed check on a move from one part to the other cancels the move: the entry stays.
    m_groups[0]->setCancelsMove([this](QWidget* to) { return to == meDate(1); });
    m_groups[1]->setCancelsMove([this](QWidget* to) { return to == meDate(0); });
    // Setting the focus on the control as a whole lands in the from-date.
    setFocusProxy(meDate(0));
    ToDay();
    keepFittingWidth();
    resize(sizeHint());
}

int DUTerm::fittingWidth() const
{
    // Two halves as wide as the wider part needs, the period button and its two gaps between them.
    const int half = std::max(m_groups[0]->fittingWidth(), m_groups[1]->fittingWidth());
    // Inverse of the split in resizeEvent(). At 15 twips per pixel the button takes 16 pixels and
    // each gap 2, so halves of 122 need 2 * 122 + 16 + 4 = 264.
    return 2 * half + Twips::toPixelsX(kAdvanceWidth) + 2 * Twips::toPixelsX(kGap);
}

DateMaskEdit* DUTerm::meDate(int index) const
{
    return m_groups[index]->field();
}

QWidget* DUTerm::entryWidget() const
{
    return meDate(0);
}

QWidgetList DUTerm::entryWidgets() const
{
    // Both parts are listed so that setTabStop() reaches the to-date as well; the base default
    // would cover the from-date alone.
    return {meDate(0), meDate(1)};
}

QSize DUTerm::sizeHint() const
{
    return {Twips::toPixelsX(3960), Twips::toPixelsY(390)};
}

QString DUTerm::Text1() const
{
    return meDate(0)->dateText();
}

void DUTerm::setText1(const QString& text)
{
    meDate(0)->writeDateText(text);
    recordPropertyChange(QStringLiteral("Text1"));
}

QString DUTerm::Text2() const
{
    return meDate(1)->dateText();
}

void DUTerm::setText2(const QString& text)
{
    meDate(1)->writeDateText(text);
    recordPropertyChange(QStringLiteral("Text2"));
}

void DUTerm::setEasyDateShowPos(int position)
{
    m_easyDateShowPos = position;
    recordPropertyChange(QStringLiteral("EasyDateShowPos"));
}

void DUTerm::ToDay()
{
    meDate(0)->showDate(Clock::today());
    // Copies the shown text instead of asking the clock again, so both parts agree even when
    // midnight passes between the two lines.
    meDate(1)->showText(meDate(0)->shownText());
}

void DUTerm::ThisMonth()
{
    // One clock reading serves both dates, so the period cannot begin in one month and end in the
    // next.
    const QDate today = Clock::today();
    meDate(0)->showDate(QDate(today.year(), today.month(), 1));
    meDate(1)->showDate(today);
}

void DUTerm::ThisYear()
{
    const QDate today = Clock::today();
    meDate(0)->showDate(QDate(today.year(), 1, 1));
    meDate(1)->showDate(today);
}

QFont DUTerm::Font() const
{
    return meDate(0)->font();
}

QString DUTerm::Value() const
{
    return Text1() + kPeriodSeparator + Text2();
}

void DUTerm::writeValueQuietly(const QString& value)
{
    const qsizetype separator = value.indexOf(kPeriodSeparator);
    // Text before the first "~" goes to the from-date and the rest to the to-date, matching what
    // Value() builds. Without a separator both parts take the whole text, giving a one-day period;
    // an empty value is written to both.
    meDate(0)->writeDateText(separator < 0 ? value : value.left(separator));
    meDate(1)->writeDateText(separator < 0 ? value : value.mid(separator + 1));
}

std::span<const StoredSetting> DUTerm::storedSettings() const
{
    using S = StoredSettingsOf<DUTerm>;
    // Today is the default of both dates: a part saved showing today shows the day of each later run.
    const auto today = []() -> QVariant { return todayText(); };
    // Built once and shared by all instances, so the entries reach their control only through the
    // reference passed to them.
    static const StoredSetting table[] = {
        S::key("ForeColor", 0u, &DUTerm::ForeColor, &DUTerm::setForeColor),
        S::key("BackStyle", 0, &DUTerm::BackStyle, &DUTerm::setBackStyle),
        S::key("BorderStyle", 0, &DUTerm::BorderStyle, &DUTerm::setBorderStyle),
        // The texts as shown; stored texts are taken without a check.
        S::keyWithDefaultNow(
            "Text1", today, [](const DUTerm& c) { return c.meDate(0)->shownText(); },
            [](DUTerm& c, const QVariant& v) { c.meDate(0)->showText(v.toString()); }),
        S::keyWithDefaultNow(
            "Text2", today, [](const DUTerm& c) { return c.meDate(1)->shownText(); },
            [](DUTerm& c, const QVariant& v) { c.meDate(1)->showText(v.toString()); }),
        S::key("AllowEmpty", false, &DUTerm::AllowEmpty, &DUTerm::setAllowEmpty),
        S::key("FocusEffect", false, &DUTerm::FocusEffect, &DUTerm::setFocusEffect),
        S::key("FocusEffectParam", kDefaultFocusEffectParam, &DUTerm::FocusEffectParam, &DUTerm::setFocusEffectParam),
        // The from-date's font, which the to-date then takes too.
        S::key("Font", QVariant(), &DUTerm::storedFont, &DUTerm::loadFont),
        S::key("AutoTab", true, &DUTerm::AutoTab, &DUTerm::setAutoTab),
        S::key("EasyDateShowPos", 0, &DUTerm::EasyDateShowPos, &DUTerm::setEasyDateShowPos),
    };
    return table;
}

bool DUTerm::focusedPartMayBeLeft()
{
    // Only the part holding the focus is checked. With the focus elsewhere the loop finds nothing
    // and the picker may open.
    for (DateEntryGroup* group : m_groups) {
        if (group->field()->hasFocus() && !group->passesCheck()) {
            DateText::ShowInvalidDateMessage();
            return false;
        }
    }
    return true;
}

void DUTerm::openEasyDate()
{
    // The button lies inside the control: a wrong entry in the part being left keeps the focus.
    if (!focusedPartMayBeLeft())
        return;
    // The results live outside the block because the picker is destroyed at its end, before the
    // window is activated and the focus set.
    bool confirmed = false;
    QString from;
    QString to;
    {
        FrmEasyDate picker(window());
        picker.setText1(meDate(0)->shownText());
        picker.setText2(meDate(1)->shownText());
        const QPoint topLeft = mapToGlobal(QPoint(0, 0));
        const std::optional<double> left =
            EasyDateRules::PickerLeft(m_easyDateShowPos, topLeft.x(), width(), picker.frameGeometry().width());
        // With no position from PickerLeft() the picker is not moved; otherwise its top lines up
        // with the control's top.
        if (left)
            picker.move(qRound(*left), topLeft.y());
        ExecDialog(picker);
        confirmed = picker.OK();
        from = picker.Text1();
        to = picker.Text2();
    }
    // Unless the picker was confirmed, both dates stay as they were.
    if (confirmed) {
        meDate(0)->showText(from);
        meDate(1)->showText(to);
    }
    window()->activateWindow();
    // The focus goes to the from-date after either outcome, even when the to-date held it before.
    // The entering rule is applied after the focus is there.
    m_groups[0]->focusFieldQuietly();
    m_groups[0]->applyEnteringRule();
}

void DUTerm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int advanceWidth = Twips::toPixelsX(kAdvanceWidth);
    const int gap = Twips::toPixelsX(kGap);
    // The division drops a remainder: 265 pixels less 20 leaves 245, so each half gets 122 and one
    // pixel stays free at the right. A control narrower than the button and gaps gets halves of
    // width 0 instead of negative ones.
    const int half = qMax(0, (width() - advanceWidth - 2 * gap) / 2);
    m_groups[0]->setGeometry(0, 0, half, height());
    m_advance->setGeometry(half + gap, 0, advanceWidth, height());
    m_groups[1]->setGeometry(half + advanceWidth + 2 * gap, 0, half, height());
}
