#include "controls/DUTerm.h"
#include "controls/DUControlColours.h"

#include <QEvent>
#include <QToolButton>

#include "controls/ControlPropertyStore.h"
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
using DUControlColours::kDefaultFocusEffectParam;

QString todayText()
{
    return DateText::FormatDate(Clock::today());
}
}  // namespace

DUTerm::DUTerm(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < 2; ++i) {
        const QString suffix = QStringLiteral("_%1").arg(i);
        m_groups[i] = new DateEntryGroup(&m_settings, DateEntryGroup::Options{}, suffix, this);
        m_groups[i]->setObjectName(QStringLiteral("RectRound") + suffix);
        connectGroup(m_groups[i]);
        if (i == 0) {
            // Created between the parts so that the tab chain runs from-date, to-date.
            m_advance = new QToolButton(this);
            m_advance->setObjectName(QStringLiteral("cmdAdvn"));
            m_advance->setText(QStringLiteral("▼"));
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
    setFocusProxy(meDate(0));
    ToDay();
    resize(sizeHint());
}

void DUTerm::connectGroup(DateEntryGroup* group)
{
    forwardDateEntryEvents(group, this, &m_hasFocus);
}

DateMaskEdit* DUTerm::meDate(int index) const
{
    return m_groups[index]->field();
}

QSize DUTerm::sizeHint() const
{
    return {Twips::toPixelsX(3960), Twips::toPixelsY(390)};
}

void DUTerm::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void DUTerm::setBackStyle(int style)
{
    m_backStyle = style;
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void DUTerm::setBorderStyle(int style)
{
    m_borderStyle = style;
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

QString DUTerm::Text1() const
{
    return meDate(0)->dateText();
}

void DUTerm::setText1(const QString& text)
{
    meDate(0)->writeDateText(text);
    emit PropertyChanged(QStringLiteral("Text1"));
}

QString DUTerm::Text2() const
{
    return meDate(1)->dateText();
}

void DUTerm::setText2(const QString& text)
{
    meDate(1)->writeDateText(text);
    emit PropertyChanged(QStringLiteral("Text2"));
}

void DUTerm::setEasyDateShowPos(int position)
{
    m_easyDateShowPos = position;
    emit PropertyChanged(QStringLiteral("EasyDateShowPos"));
}

void DUTerm::ToDay()
{
    meDate(0)->showDate(Clock::today());
    meDate(1)->setText(meDate(0)->shownText());
}

void DUTerm::ThisMonth()
{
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

void DUTerm::setFocusEffect(bool on)
{
    m_settings.FocusEffect = on;
    emit PropertyChanged(QStringLiteral("FocusEffect"));
}

void DUTerm::setFocusEffectParam(quint32 colour)
{
    m_settings.FocusEffectParam = colour;
    emit PropertyChanged(QStringLiteral("FocusEffectParam"));
}

void DUTerm::setAutoTab(bool on)
{
    m_settings.AutoTab = on;
    emit PropertyChanged(QStringLiteral("AutoTab"));
}

void DUTerm::setAllowEmpty(bool on)
{
    m_settings.AllowEmpty = on;
    emit PropertyChanged(QStringLiteral("AllowEmpty"));
}

QFont DUTerm::Font() const
{
    return meDate(0)->font();
}

bool DUTerm::TabStop() const
{
    return meDate(0)->focusPolicy() == Qt::StrongFocus;
}

void DUTerm::setTabStop(bool on)
{
    for (DateEntryGroup* group : m_groups)
        group->field()->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void DUTerm::ReadProperties(const ControlPropertyStore& store)
{
    m_foreColor = store.read(QStringLiteral("ForeColor"), 0u).toUInt();
    m_backStyle = store.read(QStringLiteral("BackStyle"), 0).toInt();
    m_borderStyle = store.read(QStringLiteral("BorderStyle"), 0).toInt();
    meDate(0)->setText(store.read(QStringLiteral("Text1"), todayText()).toString());
    meDate(1)->setText(store.read(QStringLiteral("Text2"), todayText()).toString());
    m_settings.AllowEmpty = store.read(QStringLiteral("AllowEmpty"), false).toBool();
    m_settings.FocusEffect = store.read(QStringLiteral("FocusEffect"), false).toBool();
    m_settings.FocusEffectParam = store.read(QStringLiteral("FocusEffectParam"), kDefaultFocusEffectParam).toUInt();
    const QVariant font = store.read(QStringLiteral("Font"), QVariant());
    if (font.isValid())
        setFont(font.value<QFont>());
    m_settings.AutoTab = store.read(QStringLiteral("AutoTab"), true).toBool();
    m_easyDateShowPos = store.read(QStringLiteral("EasyDateShowPos"), 0).toInt();
}

void DUTerm::WriteProperties(ControlPropertyStore& store) const
{
    store.write(QStringLiteral("ForeColor"), m_foreColor, 0u);
    store.write(QStringLiteral("BackStyle"), m_backStyle, 0);
    store.write(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    // Today is the default: a part saved showing today shows the day of each later run.
    store.write(QStringLiteral("Text1"), meDate(0)->shownText(), todayText());
    store.write(QStringLiteral("Text2"), meDate(1)->shownText(), todayText());
    store.write(QStringLiteral("AllowEmpty"), m_settings.AllowEmpty, false);
    store.write(QStringLiteral("FocusEffect"), m_settings.FocusEffect, false);
    store.write(QStringLiteral("FocusEffectParam"), m_settings.FocusEffectParam, kDefaultFocusEffectParam);
    store.write(QStringLiteral("Font"), testAttribute(Qt::WA_SetFont) ? QVariant(Font()) : QVariant(), QVariant());
    store.write(QStringLiteral("AutoTab"), m_settings.AutoTab, true);
    store.write(QStringLiteral("EasyDateShowPos"), m_easyDateShowPos, 0);
}

bool DUTerm::focusedPartMayBeLeft()
{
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
    bool confirmed = false;
    QString from;
    QString to;
    {
        FrmEasyDate picker(window());
        picker.setText1(meDate(0)->shownText());
        picker.setText2(meDate(1)->shownText());
        const QPoint topLeft = mapToGlobal(QPoint(0, 0));
        const std::optional<double> left = EasyDateRules::PickerLeft(
            m_easyDateShowPos, topLeft.x(), width(), picker.frameGeometry().width());
        if (left)
            picker.move(qRound(*left), topLeft.y());
        ExecDialog(picker);
        confirmed = picker.OK();
        from = picker.Text1();
        to = picker.Text2();
    }
    if (confirmed) {
        meDate(0)->setText(from);
        meDate(1)->setText(to);
    }
    window()->activateWindow();
    m_groups[0]->focusFieldQuietly();
    m_groups[0]->applyEnteringRule();
}

void DUTerm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        emit PropertyChanged(QStringLiteral("Font"));
}

void DUTerm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int advanceWidth = Twips::toPixelsX(kAdvanceWidth);
    const int gap = Twips::toPixelsX(kGap);
    const int half = qMax(0, (width() - advanceWidth - 2 * gap) / 2);
    m_groups[0]->setGeometry(0, 0, half, height());
    m_advance->setGeometry(half + gap, 0, advanceWidth, height());
    m_groups[1]->setGeometry(half + advanceWidth + 2 * gap, 0, half, height());
}
