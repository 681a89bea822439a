/*
 * Filters what the user enters into a DUText's line edit and passes keys, focus changes and clicks
 * to the owner's rules. A key runs through the key-down rules, becomes a character code, passes
 * the key-press rules and only then reaches QLineEdit. The validator stands behind that path and
 * judges the resulting text, so it also catches pastes and drops. It compares with m_lastText,
 * which is only read here and has to be brought up to date after each accepted change.
 */
#include "controls/DUTextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include "controls/DUText.h"
#include "ui/KeyCodes.h"

namespace DUTextKeys {

int keyAsciiOf(const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return kAsciiEnter;
    if (key == Qt::Key_Backspace)
        return kAsciiBack;
    const auto mods = event->modifiers();
    // Ctrl+C gives 3 (C is two after A, plus 1). Ctrl together with Alt is left out because
    // Windows reports AltGr that way, and such a key types a real character.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    const QString text = event->text();
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return 0;
    return text.at(0).unicode();
}

}  // namespace DUTextKeys

using namespace DUTextKeys;

DUTextPasteGuard::DUTextPasteGuard(DUText& owner) : QValidator(&owner), m_owner(owner)
{
}

QValidator::State DUTextPasteGuard::validate(QString& input, int&) const
{
    if (m_writing || m_owner.changeGuardOn() || (!m_owner.isDigitKind() && m_owner.m_acceptType != 2))
        return Acceptable;
    // Counts are compared, not mere presence: in kind 3, with "12a" as the last text, "12a3" still
    // has one foreign character and passes, while "12ab" has two and is refused.
    const bool foreign = foreignCount(input) > foreignCount(m_lastText);
    const int digits = m_owner.isNumberBox() ? wholeDigits(input) : 0;
    // A whole part that is already too long can still be shortened, since only growth over the
    // last text is refused.
    const bool beyondRange = digits > DUText::kMaxWholeDigits && digits > wholeDigits(m_lastText);
    if (!foreign && !beyondRange)
        return Acceptable;
    DUControlBase::WarningBeep();
    return Invalid;
}

int DUTextPasteGuard::wholeDigits(const QString& text)
{
    int digits = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            break;
        // "-007.50" gives 1 and "1,050.25" gives 4: signs and commas are skipped, and a zero
        // counts only after another digit.
        if (isAsciiDigit(c.unicode()) && (digits > 0 || c != QLatin1Char('0')))
            ++digits;
    }
    return digits;
}

DUTextBox::DUTextBox(DUText& owner) : QLineEdit(&owner), m_owner(owner), m_guard(new DUTextPasteGuard(owner))
{
    setObjectName(QStringLiteral("txtBox"));
    setValidator(m_guard);
}

void DUTextBox::keyPressEvent(QKeyEvent* event)
{
    // Key down: the box's own rules, then KeyDown. KeyCode 0 stops the key's editing action.
    const bool keyCodeKept = m_owner.keyDownRules(event);
    int keyAscii = keyAsciiOf(event);
    if (keyAscii == 0) {
        const bool arrowMoved = m_owner.AutoTab() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down);
        if (keyCodeKept && !arrowMoved)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    // Ctrl+A selects the whole text in every kind, as entering the box does; the kinds that take only
    // digits or letters would otherwise refuse its character with a beep.
    if (event->matches(QKeySequence::SelectAll) && (m_owner.isDigitKind() || m_owner.m_acceptType == 2)) {
        if (keyCodeKept)
            selectAll();
        event->accept();
        return;
    }
    // Key press: KeyPress, then the character rules on the character as the handler left it.
    const int typed = keyAscii;
    if (!m_owner.keyPressRules(event, keyAscii)) {
        event->accept();
        return;
    }
    // The untouched event keeps its key and modifiers, which QLineEdit needs to recognise
    // shortcuts such as Ctrl+C.
    if (keyAscii == typed) {
        QLineEdit::keyPressEvent(event);
    } else if (keyAscii == kAsciiBack) {
        // QLineEdit deletes on the key, not on character 8, so Backspace needs an event of its
        // own.
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QLineEdit::keyPressEvent(&back);
    } else {
        QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(keyAscii)));
        QLineEdit::keyPressEvent(&changed);
    }
}

void DUTextBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    m_owner.keyUpRules(event);
}

void DUTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed input (Hangul) obeys the key filter of kinds 1-5 as typed keys do.
    const QString commit = event->commitString();
    if (!commit.isEmpty() && (m_owner.isDigitKind() || m_owner.m_acceptType == 2)) {
        for (const QChar c : commit) {
            const int k = c.unicode();
            const bool ok =
                m_owner.m_acceptType == 2 ? isAsciiLetter(k) : isAsciiDigit(k) || (k == kAsciiMinus && m_owner.isNumberBox());
            if (!ok) {
                DUControlBase::WarningBeep();
                // One unfit character drops the whole commit; the preedit text and attributes
                // still go on, so that the composition display stays in step.
                QInputMethodEvent dropped(event->preeditString(), event->attributes());
                QLineEdit::inputMethodEvent(&dropped);
                return;
            }
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void DUTextBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const bool entering = !m_owner.hasEntered();
    m_owner.entryFocusIn(event->reason());
    // A click that enters the box keeps the whole text selected (typing replaces it, as after Tab):
    // the press and the drag of that click do not place the caret.
    m_enteringClick = entering && event->reason() == Qt::MouseFocusReason;
}

void DUTextBox::mousePressEvent(QMouseEvent* event)
{
    // Qt gives the focus before it delivers the press, so focusInEvent has already set the flag.
    // It stays set here for the drag and the release.
    if (m_enteringClick && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    m_enteringClick = false;
    QLineEdit::mousePressEvent(event);
}

void DUTextBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_enteringClick) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void DUTextBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_owner.entryFocusOut(event->reason());
}

void DUTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_enteringClick && event->button() == Qt::LeftButton) {
        m_enteringClick = false;
        event->accept();
    } else {
        QLineEdit::mouseReleaseEvent(event);
    }
    // Raised for any button, and also for the click that entered the box. A double click ends in a
    // release too, so it gives Click, DblClick, Click.
    emit m_owner.Click();
}

void DUTextBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit m_owner.DblClick();
}

int DUTextPasteGuard::foreignCount(const QString& text) const
{
    const int kind = m_owner.m_acceptType;
    int count = 0;
    int points = 0;
    for (const QChar c : text) {
        const int k = c.unicode();
        bool ok = false;
        switch (kind) {
        // With decimals allowed, "1.2.3" counts one foreign character, the second point; with
        // m_decPlace 0 both points count. The place of a minus or comma is not checked.
        case 1: ok = isAsciiDigit(k) || k == '-' || k == ',' || (k == '.' && m_owner.m_decPlace > 0 && ++points == 1); break;
        case 2: ok = isAsciiLetter(k); break;
        case 3:
        case 5: ok = isAsciiDigit(k) || k == '-'; break;
        case 4: ok = isAsciiDigit(k) || k == ':'; break;
        default: ok = true;
        }
        if (!ok)
            ++count;
    }
    return count;
}
