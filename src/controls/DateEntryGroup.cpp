#include "controls/DateEntryGroup.h"

#include "ui/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/FrmCalendar.h"
#include "core/Clock.h"
#include "ui/DialogService.h"
#include "ui/KeyInjection.h"
#include "ui/Twips.h"

namespace {

// Sizes of the parts in twips.
constexpr int kGap = 30;
constexpr int kSpinWidth = 240;
constexpr int kCalendarWidth = 285;

QIcon calendarIcon()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 12, 11);
    painter.fillRect(2, 3, 11, 3, QColor(200, 40, 40));
    painter.setPen(QColor(96, 96, 96));
    for (int y = 7; y <= 11; y += 2)
        for (int x = 3; x <= 11; x += 2)
            painter.drawPoint(x, y);
    return QIcon(pixmap);
}

QToolButton* innerButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The form a widget belongs to: its top-level window, or the MDI child window that holds it.
const QWidget* formOf(const QWidget* widget)
{
    while (widget && !widget->isWindow() && !widget->inherits("QMdiSubWindow"))
        widget = widget->parentWidget();
    return widget;
}

bool isWindowFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason
           || reason == Qt::NoFocusReason;
}

}  // namespace

DateEntryGroup::DateEntryGroup(const EntrySettings* settings, Options options, const QString& suffix, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_options(options)
{
    setFocusPolicy(Qt::NoFocus);
    m_field = new DateMaskEdit(this);
    m_field->setObjectName(QStringLiteral("meDate") + suffix);
    m_field->setFrame(false);
    // A frameless field draws its text from its very edge: keep the first digit clear of the border.
    m_field->setTextMargins(Twips::toPixelsX(kGap), 0, 0, 0);
    setFocusProxy(m_field);

    if (m_options.spinArrows) {
        m_spin = new QWidget(this);
        m_spin->setObjectName(QStringLiteral("udMvDay") + suffix);
        auto* column = new QVBoxLayout(m_spin);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_up = innerButton(m_spin, QStringLiteral("Up"));
        m_up->setArrowType(Qt::UpArrow);
        m_down = innerButton(m_spin, QStringLiteral("Down"));
        m_down->setArrowType(Qt::DownArrow);
        for (QToolButton* arrow : {m_up, m_down}) {
            arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            arrow->setAutoRepeat(true);
            column->addWidget(arrow);
        }
        connect(m_up, &QToolButton::clicked, this, [this] { spin(+1); });
        connect(m_down, &QToolButton::clicked, this, [this] { spin(-1); });
    }

    m_calendar = innerButton(this, QStringLiteral("cmdCaln") + suffix);
    m_calendar->setIcon(calendarIcon());
    connect(m_calendar, &QToolButton::clicked, this, &DateEntryGroup::openCalendar);

    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &DateEntryGroup::Change);
    connect(m_field, &DateMaskEdit::focusEntered, this, &DateEntryGroup::onFocusEntered);
    connect(m_field, &DateMaskEdit::focusLeft, this, &DateEntryGroup::onFocusLeft);
    setMinimumWidth(fittingWidth());
    layoutParts();
}

void DateEntryGroup::setCancelsMove(std::function<bool(QWidget*)> cancelsMove)
{
    m_cancelsMove = std::move(cancelsMove);
}

bool DateEntryGroup::passesCheck() const
{
    if (m_field->isEmptyMask() && m_settings->AllowEmpty)
        return true;
    if (m_field->heldDate())
        return true;
    // The field as it was before the user entered it is nothing the user typed: leaving it so refuses
    // nothing (a box that was empty may be left empty after a refused entry was taken back).
    return m_entryOpen && m_field->shownText() == m_textBeforeEntering;
}

void DateEntryGroup::applyEnteringRule()
{
    if (m_settings->FocusEffect)
        setFieldBackground(colorFromBgr(m_settings->FocusEffectParam));
    if (!m_field->heldDate() && !m_settings->AllowEmpty)
        m_field->showDate(Clock::today());
}

void DateEntryGroup::focusFieldQuietly()
{
    m_refocusing = true;
    m_field->setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
}

void DateEntryGroup::MoveDay(int step)
{
    if (const std::optional<QDate> date = m_field->heldDate()) {
        const QDate moved = date->addDays(step);
        if (DateText::InRange(moved))
            m_field->showDate(moved);
    } else if (m_field->isEmptyMask() && m_options.spinFillsEmpty) {
        m_field->showDate(Clock::today());
    }
}

void DateEntryGroup::openCalendar()
{
    if (!innerButtonMayAct())
        return;
    const QString before = m_field->shownText();
    QString answer;
    {
        FrmCalendar picker(window());
        picker.setText(before);
        // Just under the field: its top-left corner, one calendar-button height lower.
        picker.move(m_field->mapToGlobal(QPoint(0, 0)) + QPoint(0, m_calendar->height()));
        ExecDialog(picker);
        answer = picker.Text();
    }
    if (answer.isEmpty())
        m_field->clearDate();
    else
        m_field->writeDateText(answer);
    const bool changed = m_field->shownText() != before;
    // The picker has been the active window; the field's window takes the focus back.
    window()->activateWindow();
    focusFieldQuietly();
    applyEnteringRule();
    if (changed)
        emit DateClick();
}

void DateEntryGroup::setFieldBackground(const QColor& colour)
{
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, colour);
    m_field->setPalette(palette);
}

QSize DateEntryGroup::sizeHint() const
{
    if (m_options.border)
        return {Twips::toPixelsX(1815), Twips::toPixelsY(390)};
    return {Twips::toPixelsX(1500), Twips::toPixelsY(330)};
}

int DateEntryGroup::fittingWidth() const
{
    return m_field->fittingWidth() + partsWidth();
}

void DateEntryGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The field has its new font already (a font reaches the children first).
    if (event->type() == QEvent::FontChange)
        setMinimumWidth(fittingWidth());
}

bool DateEntryGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress)
            return handleKeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            int code = KeyCodeOf(key);
            int shift = ShiftStateOf(key);
            if (code != 0)
                emit KeyUp(code, shift);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DateEntryGroup::handleKeyPress(QKeyEvent* event)
{
    // Tab and Shift+Tab belong to the window's focus chain, not to the field's key events.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    // KeyDown: the host's handler first; a code it set to 0 is not acted on (the character of the
    // key, if any, still comes as KeyPress).
    bool keyDownSwallowed = false;
    int code = KeyCodeOf(event);
    if (code != 0) {
        int shift = ShiftStateOf(event);
        emit KeyDown(code, shift);
        if (code == 0)
            keyDownSwallowed = true;
        else if (m_settings->AutoTab && (code == vbKeyDown || code == vbKeyUp)) {
            MoveToNextField(code == vbKeyUp);
            return true;
        }
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return keyDownSwallowed;
    const int original = text.at(0).unicode();
    // Only printable characters, Backspace, Enter and Escape come as KeyPress (not Delete's 127).
    const bool isCharacter = (original >= 32 && original != 127) || original == 8 || original == vbKeyReturn || original == 27;
    if (!isCharacter)
        return keyDownSwallowed;
    int ascii = original;
    emit KeyPress(ascii);
    if (ascii == 0)
        return true;
    if (ascii == vbKeyReturn) {
        if (!m_settings->AutoTab)
            return false;
        MoveToNextField(false);
        return true;
    }
    if (ascii >= '0' && ascii <= '9')
        m_field->selectCharAtCursor();
    if (ascii != original) {
        QKeyEvent replaced(QEvent::KeyPress, 0, event->modifiers(), QString(QChar(ascii)));
        m_field->typeKey(&replaced);
        return true;
    }
    return false;
}

void DateEntryGroup::onFocusEntered(Qt::FocusReason reason)
{
    m_fieldHasFocus = true;
    if (m_refocusing)
        return;
    // The field's text before the entering rule and the user's typing: a refused entry goes back to it.
    // A window that gives the focus back continues the entry; the first focus of a window opens one.
    if (!isWindowFocusReason(reason) || !m_entryOpen) {
        m_textBeforeEntering = m_field->shownText();
        m_entryOpen = true;
    }
    if (isWindowFocusReason(reason))
        return;
    applyEnteringRule();
    emit fieldEntered();
}

void DateEntryGroup::takeBackRefusedEntry()
{
    if (m_entryOpen)
        m_field->showText(m_textBeforeEntering);
}

void DateEntryGroup::onFocusLeft(Qt::FocusReason reason)
{
    // A field that loses a focus it never received (another field took it back at once) has
    // nothing to check.
    const bool hadFocus = m_fieldHasFocus;
    m_fieldHasFocus = false;
    if (!hadFocus || m_refocusing || isWindowFocusReason(reason))
        return;
    QWidget* newFocus = QApplication::focusWidget();
    // Only a move to another control of the same form is a leaving; a form that closes or hides,
    // another window or MDI child taking the focus, or a focus taken away altogether, is not.
    if (!newFocus || formOf(newFocus) != formOf(m_field) || !m_field->isVisible())
        return;
    if (m_settings->FocusEffect)
        setFieldBackground(Qt::white);
    if (passesCheck()) {
        emit fieldLeft(newFocus);
        return;
    }
    // The focus comes back before the message, so that the message box, when it closes, returns
    // the focus to this field and not to the control that was about to get it.
    const bool cancelled = m_cancelsMove && m_cancelsMove(newFocus);
    focusFieldQuietly();
    DateText::ShowInvalidDateMessage();
    if (m_settings->FocusEffect)
        setFieldBackground(colorFromBgr(m_settings->FocusEffectParam));
    // A cancelled move keeps the entry for the user to correct, as does a field that may be empty.
    // Otherwise the field shows what it held before it was entered: a refused date never turns into
    // another date (today's) that the user did not type.
    if (!cancelled && !m_settings->AllowEmpty)
        takeBackRefusedEntry();
}

bool DateEntryGroup::innerButtonMayAct()
{
    if (!m_field->hasFocus() || passesCheck())
        return true;
    DateText::ShowInvalidDateMessage();
    focusFieldQuietly();
    if (m_options.checkBeforeInnerButtons)
        return false;
    // The older date box checks only on leaving: the entry is taken back as on leaving, and the button
    // then acts.
    if (!m_settings->AllowEmpty)
        takeBackRefusedEntry();
    return true;
}

void DateEntryGroup::spin(int step)
{
    if (!innerButtonMayAct())
        return;
    MoveDay(step);
}

void DateEntryGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void DateEntryGroup::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_options.border)
        return;
    QPainter painter(this);
    painter.setPen(colorFromBgr(0x808080));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

int DateEntryGroup::partsWidth() const
{
    const int gapX = Twips::toPixelsX(kGap);
    const int inset = m_options.border ? gapX : 0;
    const int buttons = (m_spin ? Twips::toPixelsX(kSpinWidth) + gapX : 0) + Twips::toPixelsX(kCalendarWidth) + gapX;
    return 2 * inset + buttons;
}

void DateEntryGroup::layoutParts()
{
    const int gapX = Twips::toPixelsX(kGap);
    const int gapY = Twips::toPixelsY(kGap);
    const int spinWidth = m_spin ? Twips::toPixelsX(kSpinWidth) : 0;
    const int calendarWidth = Twips::toPixelsX(kCalendarWidth);
    const int inset = m_options.border ? gapX : 0;
    const int insetY = m_options.border ? gapY : 0;
    const int fieldWidth = qMax(0, width() - partsWidth());
    const int fieldHeight = qMax(0, height() - 2 * insetY);
    m_field->setGeometry(inset, insetY, fieldWidth, fieldHeight);
    int x = inset + fieldWidth + gapX;
    if (m_spin) {
        m_spin->setGeometry(x, insetY, spinWidth, fieldHeight);
        x += spinWidth + gapX;
    }
    m_calendar->setGeometry(x, insetY, calendarWidth, fieldHeight);
}
