/*
 * Runs a single-line entry that filters keys, reformats numbers while they are typed and tidies
 * its text when the focus leaves. Key events reach keyDownRules, keyPressRules and keyUpRules,
 * while a text change arrives through the line edit's textChanged signal and ends in changeRule,
 * which reformats, sets the changed flag and raises Change. Writes by code go through
 * writeBoxText, so they pass the same signal; the change guard is what keeps a nested or quiet
 * write from raising Change. Entering and leaving swap the current edge width and colour against
 * the configured ones and lay the entry out again. Loading works from an ordered table whose steps
 * depend on the keys read before them.
 */
#include "controls/DUText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

#include "controls/DUControlColours.h"
#include "controls/DUTextBox.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/MduETC.h"
#include "core/modMsgBox.h"
#include "ui/ImeMode.h"
#include "ui/KeyCodes.h"
#include "ui/Twips.h"

namespace {

// Removes plain spaces from the end only: "ab  " becomes "ab", while leading blanks and other
// white space stay.
QString trimTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

}  // namespace

using namespace DUTextKeys;

DUText::DUText(QWidget* parent) : DUControlBase(parent), m_txtBox(new DUTextBox(*this))
{
    // Focus given to the control lands in the entry; the control takes over the entry's focus
    // policy so that Tab and clicks treat both alike.
    setFocusProxy(m_txtBox);
    setFocusPolicy(m_txtBox->focusPolicy());
    QFont font(QStringLiteral("굴림"));
    font.setPointSizeF(9.75);  // the house size; a whole-point size would round it down to 9
    setDefaultFont(font);      // the entry inherits it
    m_txtBox->setFrame(true);
    connect(m_txtBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Recorded before changeRule() runs, because a reformatting there writes the box again and
        // re-enters this slot. In the other order the outer call would overwrite the reformatted
        // text with the one typed.
        m_txtBox->guard().m_lastText = text;
        changeRule();
    });
    applyBackground(kWhite);
    resize(Twips::toPixelsX(1215), Twips::toPixelsY(330));
}

QWidget* DUText::entryWidget() const
{
    return m_txtBox;
}

QString DUText::numberPattern(bool separators, int decimals) const
{
    return DUTextFormat::NumberPattern(separators, decimals);
}

// ---- Text and the change rule -------------------------------------------------------------------

void DUText::writeBoxText(const QString& text)
{
    DUTextPasteGuard& guard = m_txtBox->guard();
    // Writes nest: setText() raises textChanged, and changeRule() may call this method again
    // before the outer write is done. Restoring the previous value instead of false keeps the
    // outer write marked as coming from code.
    const bool was = guard.m_writing;
    guard.m_writing = true;
    m_txtBox->setText(text);
    guard.m_writing = was;
}

// Reformats a separated number in place, puts the caret back beside the character it followed,
// then sets the changed flag and raises Change. Other boxes go straight to the flag and the event.
void DUText::changeRule()
{
    // With the guard on, the text stays exactly as written: no reformatting, no changed flag, no
    // event. writeValueQuietly() therefore has to format for itself.
    if (changeGuardOn())
        return;
    if (separatedNumber()) {
        const QString text = m_txtBox->text();
        // Read before any rewrite, since QLineEdit::setText() moves the caret to the end.
        const int s = m_txtBox->cursorPosition();
        const QString pattern = numberPattern(true, m_decPlace);
        // Surplus decimals are cut, never rounded: a digit typed among the decimals pushes the last out.
        qsizetype excess = 0;
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // With two decimals, typing 9 after the point of "1.23" gives "1.923": 5 characters less 2
        // up to the point less 2 allowed leaves an excess of 1, so "1.92" is formatted.
        if (m_decPlace > 0 && point >= 0)
            excess = text.size() - (point + 1) - m_decPlace;
        QString shown;
        if (excess > 0)
            shown = DUTextFormat::FormatNumber(text.left(text.size() - excess), pattern);
        else if (text == QLatin1String("-"))
            shown = text;
        else if (text != QLatin1String("-0"))
            shown = DUTextFormat::FormatNumber(text, pattern);
        else
            shown = QLatin1Char('-') + DUTextFormat::FormatNumber(QStringLiteral("0"), pattern);
        // A lone "-" and "-0" were handled apart above so that the sign survives while a negative
        // number is still being typed.
        if (shown.contains(QLatin1Char('-'))) {
            // "-" may be typed anywhere; it ends up once, in front.
            shown.remove(QLatin1Char('-'));
            shown.prepend(QLatin1Char('-'));
        }
        if (shown != text) {
            // Growth normally means a new separator before the caret: "1234" becomes "1,234" and
            // the caret moves from 4 to 5. If the text had no point and decimals are in use, the
            // growth is taken to be the decimals added behind the caret, which stays. Shrinking
            // means a separator went: "1,23" becomes "123" and the caret goes from 4 to 3. Cut
            // decimals lie at the end and leave it alone.
            qsizetype caret = s;
            if (shown.size() > text.size())
                caret = (point < 0 && m_decPlace > 0) ? s : s + 1;
            else if (shown.size() < text.size())
                caret = excess > 0 ? s : std::max<qsizetype>(0, s - 1);
            {
                // The rewrite fires textChanged again; the guard makes that inner call return at
                // once, so one edit raises Change once, after the final text is in place.
                ChangeGuard guard(*this);
                writeBoxText(shown);
            }
            m_txtBox->setCursorPosition(int(caret));
        }
    }
    m_bChanged = true;
    emit Change();
}

QString DUText::Text() const
{
    if (separatedNumber())
        return DUTextFormat::FormatNumber(m_txtBox->text(), numberPattern(false, m_decPlace));
    return m_txtBox->text();
}

// The first write lets changeRule() cut surplus decimals and format. The second formats when that
// rule did not run, as when the text was already the same or the guard is on; if it finds nothing
// to alter, the line edit sends no signal and Change is not raised twice.
void DUText::setText(const QString& value)
{
    writeBoxText(value);
    if (separatedNumber())
        writeBoxText(DUTextFormat::FormatNumber(m_txtBox->text(), numberPattern(true, m_decPlace)));
    recordPropertyChange(QStringLiteral("Text"));
}

void DUText::writeValueQuietly(const QString& value)
{
    // As setText() shows it, with the change guard on (set by the caller): no Change, no bChanged.
    if (!separatedNumber()) {
        writeBoxText(value);
        return;
    }
    QString shown = value;
    // changeRule() is held off here, so surplus decimals are cut before formatting: with two
    // decimals "12.345" has its point at 2 and is truncated to 5 characters, "12.34".
    const qsizetype point = shown.indexOf(QLatin1Char('.'));
    if (m_decPlace > 0 && point >= 0 && shown.size() - (point + 1) > m_decPlace)
        shown.truncate(point + 1 + m_decPlace);
    writeBoxText(DUTextFormat::FormatNumber(shown, numberPattern(true, m_decPlace)));
}

// ---- Keys ---------------------------------------------------------------------------------------

bool DUText::keyDownRules(QKeyEvent* event)
{
    int keyCode = KeyCodeOf(event);
    int shift = ShiftStateOf(event);
    if (keyCode == vbKeyDown && AutoTab())
        moveFocus(false);
    else if (keyCode == vbKeyUp && AutoTab())
        moveFocus(true);
    else if ((keyCode == vbKeyDecimal || keyCode == vbKeyFullStop) && m_decPlace > 0) {
        // The caret goes just after the first "." (to the start without one).
        const qsizetype point = m_txtBox->text().indexOf(QLatin1Char('.'));
        m_txtBox->setCursorPosition(point < 0 ? 0 : int(point + 1));
    }
    emit KeyDown(keyCode, shift);
    return keyCode != 0;
}

// Decides what character, if any, the entry gets: true with the character to insert in keyAscii,
// false when nothing is to be inserted. The order is host handler, kind filter, case conversion,
// then Enter.
bool DUText::keyPressRules(QKeyEvent*, int& keyAscii)
{
    emit KeyPress(keyAscii);
    int k = keyAscii;
    // Minus passes only in a number box, so telephone and ten-digit kinds get their dashes from
    // the formatting on leaving or from a paste.
    const bool alwaysAllowed = k == kAsciiBack || k == kAsciiEnter || (k == kAsciiMinus && isNumberBox());
    bool refused = false;
    if (m_acceptType == 2)
        refused = !alwaysAllowed && !isAsciiLetter(k);
    else if (isDigitKind())
        refused = !alwaysAllowed && !isAsciiDigit(k);
    // Tested before the check for 0, because a key zeroed by the handler counts as a refused
    // character in the filtered kinds and beeps there.
    if (refused) {
        keyAscii = 0;
        WarningBeep();
        return false;
    }
    if (k == 0)
        return false;  // swallowed by the host's handler
    // Conversion works on one UTF-16 unit; a code point from 0x10000 up would be truncated by the
    // cast, so it passes unchanged.
    if (!isDigitKind() && k < 0x10000) {
        if (m_convertCase == 1)
            k = QChar(char16_t(k)).toUpper().unicode();
        else if (m_convertCase == 2)
            k = QChar(char16_t(k)).toLower().unicode();
    }
    // Enter never reaches the entry, even with AutoTab off; the setting only decides whether the
    // focus moves on.
    if (k == kAsciiEnter) {
        keyAscii = 0;
        if (AutoTab())
            moveFocus(false);
        return false;
    }
    keyAscii = k;
    return true;
}

void DUText::keyUpRules(QKeyEvent* event)
{
    int keyCode = KeyCodeOf(event);
    int shift = ShiftStateOf(event);
    emit KeyUp(keyCode, shift);
    // Read after the host's KeyUp handler, so that text it wrote is measured too. The limit counts
    // bytes: with a limit of 5, three Hangul syllables are 6 bytes and get cut although they are
    // only three characters. The cut is an ordinary write and passes changeRule().
    const QString text = m_txtBox->text();
    if (m_maxLength > 0 && !text.isEmpty() && LenByte(text) > m_maxLength) {
        writeBoxText(DUTextFormat::CutToBytes(text, m_maxLength));
        m_txtBox->setCursorPosition(int(m_txtBox->text().size()));
    }
}

// ---- Entering and leaving -----------------------------------------------------------------------

void DUText::onEntering()
{
    // Restarts the changed flag, so that it reports edits made since this visit began.
    m_bChanged = false;
    if (FocusEffect())
        applyBackground(FocusEffectParam());
    if (m_edgeFocus) {
        // The line grows by one pixel during the focus, and layoutBox() must follow because the
        // entry's inset depends on the current width.
        m_currentEdgeWidth = m_edgeWidth + 1;
        m_currentEdgeColor = m_edgeFocusColor;
        layoutBox();
    }
    // Caret at the start and the whole text selected, so that typing replaces it.
    const int length = int(m_txtBox->text().size());
    // A negative length selects backwards from the end, which leaves the caret at position 0.
    m_txtBox->setSelection(length, -length);
    if (m_imeMode != m_savedIMEMode)
        applyIMEMode(m_savedIMEMode);
}

// Restores the unfocused look, then tidies the text in a fixed order: trailing blanks, the format
// of the kind, the byte limit. Each write that alters the text passes changeRule(), so unless the
// change guard is on, tidying also sets the changed flag and raises Change.
void DUText::onLeaving()
{
    if (FocusEffect())
        applyBackground(kWhite);
    if (m_edgeFocus) {
        m_currentEdgeWidth = m_edgeWidth;
        m_currentEdgeColor = m_edgeColor;
        layoutBox();
    }
    writeBoxText(trimTrailingBlanks(m_txtBox->text()));
    if (isNumberBox()) {
        // Replaces an entry worth nothing by "0". In a box with separators, changeRule() then
        // gives that "0" its decimals.
        if (DUTextFormat::LeadingValue(m_txtBox->text()) == 0)
            writeBoxText(QStringLiteral("0"));
    } else {
        const QString text = m_txtBox->text();
        if (!text.isEmpty()) {
            if (m_acceptType == 3)
                writeBoxText(DUTextFormat::FormatTelNo(text));
            else if (m_acceptType == 4)
                writeBoxText(DUTextFormat::FormatTime(text));
            else if (m_acceptType == 5)
                writeBoxText(DUTextFormat::TenDigitGroup(text));
        }
        // Measured after the formatting, since the formats can alter the length. Number boxes do
        // not come here; their byte limit is applied on key-up only.
        const QString tidy = m_txtBox->text();
        const int bytes = tidy.isEmpty() ? 0 : LenByte(tidy);
        if (m_maxLength > 0 && bytes > m_maxLength) {
            // Tells the user the current length and the limit in bytes before the text is
            // shortened.
            MsgInfo(QStringLiteral("최대 입력 길이를 초과하였습니다. 입력된 자료는 길이에 맞게 자동으로 짤립니다.")
                        + QStringLiteral("\r\n\r\n현재 입력된 길이는 ") + QString::number(bytes)
                        + QStringLiteral(" 이며, 최대입력 길이는 ") + QString::number(m_maxLength)
                        + QStringLiteral(" 입니다.\r\n(한글은 한 글자당 길이가 2입니다.)"),
                    QStringLiteral("입력길이 초과"));
            writeBoxText(DUTextFormat::CutToBytes(tidy, m_maxLength));
        }
    }
    // Remembers the input mode in force now, for onEntering() to restore.
    m_savedIMEMode = m_imeMode;
}

// ---- Properties ---------------------------------------------------------------------------------

void DUText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends EnabledChange also when a parent is disabled. Enabled() looks only at the box's own
    // setting, so comparing it with the last known value lets a parent's change pass without
    // touching colours or recording anything.
    if (event->type() != QEvent::EnabledChange || Enabled() == m_explicitEnabled)
        return;
    m_explicitEnabled = Enabled();
    if (!loadingProperties())  // a loaded box keeps its stored background
        applyBackground(m_explicitEnabled ? kWhite : kDisabledBackColor);
    recordPropertyChange(QStringLiteral("Enabled"));
}

// Colours the entry and the surface around it together. The colour is also stored as the back
// colour, so BackColor() returns a focus or disabled colour while that is applied.
void DUText::applyBackground(quint32 bgr)
{
    m_backColor = bgr;
    m_surfaceColor = bgr;
    DUControlColours::apply(m_txtBox, bgr, m_foreColor);
    update();
}

void DUText::setForeColor(quint32 bgr)
{
    m_foreColor = bgr;
    DUControlColours::apply(m_txtBox, m_backColor, bgr);
    recordPropertyChange(QStringLiteral("ForeColor"));
}

void DUText::setBackColor(quint32 bgr)
{
    // Unlike applyBackground(), this leaves m_surfaceColor alone; the area around the entry keeps
    // its colour.
    m_backColor = bgr;
    DUControlColours::apply(m_txtBox, bgr, m_foreColor);
    recordPropertyChange(QStringLiteral("BackColor"));
}

void DUText::setAcceptType(int value)
{
    m_acceptType = value;
    // Built in code rather than loaded, a number box is right-aligned as soon as it becomes one.
    m_txtBox->setAlignment((value == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    recordPropertyChange(QStringLiteral("AcceptType"));
}

void DUText::setConvertCase(int value)
{
    m_convertCase = value;
    recordPropertyChange(QStringLiteral("ConvertCase"));
}

void DUText::setShowSeparate(bool value)
{
    // Stored before the write below, because that write can run changeRule(), which reads the
    // setting.
    m_showSeparate = value;
    if (isNumberBox() && DUTextFormat::IsNumber(m_txtBox->text()))
        writeBoxText(DUTextFormat::FormatNumber(m_txtBox->text(), numberPattern(value, 0)));
    recordPropertyChange(QStringLiteral("ShowSeparate"));
}

void DUText::setDecPlace(int value)
{
    if (value < 0) {
        // One OK button, no icon, the application title.
        messageService().showMessage(
            MessageRequest{QStringLiteral("음수는 설정할 수 없습니다."), g_sAppTitle, MsgIcon::None, MsgButtons::Ok, vbOK});
        // 0 also turns off the cutting of decimals and the caret jump of the decimal key, both of
        // which test for a value above 0.
        value = 0;
    }
    m_decPlace = value;
    recordPropertyChange(QStringLiteral("DecPlace"));
}

void DUText::setMaxLength(int value)
{
    // The limit is counted in bytes by the key-up and leaving rules; the line edit's own character
    // limit stays off, so that a longer text written by code reaches the leaving rule whole.
    m_maxLength = std::max(0, value);
    recordPropertyChange(QStringLiteral("MaxLength"));
}

bool DUText::Locked() const
{
    return m_txtBox->isReadOnly();
}

void DUText::setLocked(bool value)
{
    // Read-only stops the user's editing; writes by code still go through.
    m_txtBox->setReadOnly(value);
    recordPropertyChange(QStringLiteral("Locked"));
}

void DUText::setbChanged(bool)
{
    throw AppError(382, QStringLiteral("Set not supported at runtime"));
}

// Leaves m_savedIMEMode alone, which lets onEntering() tell the mode in force from the one to
// restore.
void DUText::applyIMEMode(int mode)
{
    m_imeMode = mode;
    SetImeMode(m_txtBox, static_cast<ImeMode>(mode));
}

void DUText::setIMEMode(int value)
{
    applyIMEMode(value);
    // Without this, the next entering would put the earlier mode back.
    m_savedIMEMode = value;
    recordPropertyChange(QStringLiteral("IMEMode"));
}

void DUText::setPasswordChar(const QString& value)
{
    m_passwordChar = value.left(1);
    if (m_passwordChar.isEmpty()) {
        m_txtBox->setEchoMode(QLineEdit::Normal);
        m_txtBox->setStyleSheet(QString());
    } else {
        m_txtBox->setEchoMode(QLineEdit::Password);
        // The style property takes the character's code number, so "*" is written as 42.
        m_txtBox->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(m_passwordChar.at(0).unicode()));
    }
    recordPropertyChange(QStringLiteral("PasswordChar"));
}

QString DUText::FormatTime(const QString& sTime) const
{
    return DUTextFormat::FormatTime(sTime);
}

void DUText::setAppearance(int value)
{
    m_appearance = value;
    showEdgeLines();
    recordPropertyChange(QStringLiteral("Appearance"));
}

void DUText::setBorderStyle(int value)
{
    m_borderStyle = value;
    m_txtBox->setFrame(value != 0);
    showEdgeLines();
    recordPropertyChange(QStringLiteral("BorderStyle"));
}

void DUText::setTopMagin(int twips)
{
    m_topMagin = twips;
    layoutBox();
    recordPropertyChange(QStringLiteral("TopMagin"));
}

int DUText::SelStart() const
{
    // With a selection this is its left end, wherever the caret is: in "abcdef" with "bc" selected
    // from left to right the caret is at 3 and the result is 1.
    return m_txtBox->hasSelectedText() ? m_txtBox->selectionStart() : m_txtBox->cursorPosition();
}

void DUText::setSelStart(int value)
{
    // Moving the caret this way also drops a selection.
    m_txtBox->setCursorPosition(value);
}

void DUText::setEdgeWidth(int pixels)
{
    m_edgeWidth = pixels;
    // Shown at once, even while the box has the focus; the extra focus pixel returns at the next
    // entering.
    m_currentEdgeWidth = pixels;
    layoutBox();
    recordPropertyChange(QStringLiteral("EdgeWidth"));
}

void DUText::setEdgeColor(quint32 bgr)
{
    m_edgeColor = bgr;
    m_currentEdgeColor = bgr;
    update();
    recordPropertyChange(QStringLiteral("EdgeColor"));
}

void DUText::setEdgeFocus(bool value)
{
    m_edgeFocus = value;
    recordPropertyChange(QStringLiteral("EdgeFocus"));
}

void DUText::setEdgeFocusColor(quint32 bgr)
{
    m_edgeFocusColor = bgr;
    recordPropertyChange(QStringLiteral("EdgeFocusColor"));
}

// ---- Layout and edges ---------------------------------------------------------------------------

void DUText::showEdgeLines()
{
    // Must stay the same condition as in layoutBox(), which makes room for the lines; otherwise
    // the entry would cover them or leave an empty rim.
    m_edgeLinesVisible = m_borderStyle == 0 && m_appearance == 0;
    update();
}

// Places the entry inside the edge lines and the top and bottom margins. It must run again
// whenever the size, the margin or the current edge width changes.
void DUText::layoutBox()
{
    const bool flat = m_borderStyle == 0 && m_appearance == 0;
    const int inset = flat ? m_currentEdgeWidth : 0;  // one pixel of inset per pixel of line
    const int margin = Twips::toPixelsY(m_topMagin);
    // With a margin of 3 pixels, an inset of 1 and a height of 22, the top is 4 and the entry 14
    // high. When the two margins do not fit, the entry takes the full height, without the inset
    // above and below.
    const int top = height() >= 2 * margin ? inset + margin : 0;
    if (top > 0)
        m_surfaceColor = kWhite;
    m_txtBox->setGeometry(inset, top, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * top));
    update();
}

void DUText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

void DUText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DUControlColours::resolve(m_surfaceColor));
    if (!m_edgeLinesVisible)
        return;
    const int w = m_currentEdgeWidth;
    // A pen is centred on its line, so thicker lines are moved inwards: width 1 draws at 0 and H -
    // 1, width 2 at 1 and H - 1, width 3 at 1 and H - 2, which keeps these widths inside the box.
    const int p = w == 1 ? 0 : 1;
    const int q = w == 1 ? 1 : w - 1;
    painter.setPen(QPen(DUControlColours::resolve(m_currentEdgeColor), w));
    const int W = width();
    const int H = height();
    painter.drawLine(0, p, W, p);
    painter.drawLine(0, H - q, W, H - q);
    painter.drawLine(p, 0, p, H);
    painter.drawLine(W - q, 0, W - q, H);
}

// ---- Design-time settings -----------------------------------------------------------------------

std::span<const StoredSetting> DUText::storedSettings() const
{
    using S = StoredSettingsOf<DUText>;
    // One table serves all boxes, so its functions take the control as an argument, and being
    // static it outlives the returned span. The order matters: a new box gets its text while still
    // of kind 0, so changeRule() does not format it, and bChanged comes after the text writes
    // because those set the flag. Many entries write the field directly to avoid the side effects
    // of the public setter.
    static const StoredSetting table[] = {
        // The background stays as it is: a loaded box keeps its stored colours.
        S::key("Enabled", true, &DUText::Enabled, [](DUText& c, const QVariant& v) { c.setEnabled(v.toBool()); }),
        S::key("ForeColor", 0x80000008u, &DUText::ForeColor, [](DUText& c, const QVariant& v) { c.m_foreColor = v.toUInt(); }),
        S::key(
            "Text", QString(), [](const DUText& c) { return c.m_txtBox->text(); },
            [](DUText& c, const QVariant& v) { c.writeBoxText(v.toString()); }),
        S::key("ConvertCase", 0, &DUText::ConvertCase, [](DUText& c, const QVariant& v) { c.m_convertCase = v.toInt(); }),
        S::key("AcceptType", 0, &DUText::AcceptType, [](DUText& c, const QVariant& v) { c.m_acceptType = v.toInt(); }),
        S::key("ShowSeparate", false, &DUText::ShowSeparate, [](DUText& c, const QVariant& v) { c.m_showSeparate = v.toBool(); }),
        S::key("MaxLength", 0, &DUText::MaxLength, &DUText::setMaxLength),
        S::step([](DUText& c) {
            // Aligned by the stored kind; a number box shows a whole number (DecPlace is not read yet).
            c.m_txtBox->setAlignment((c.m_acceptType == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            // Comes before the formatting so that the inserted "0" is formatted as well.
            if (c.m_acceptType == 1 && c.m_txtBox->text().isEmpty())
                c.writeBoxText(QStringLiteral("0"));
            // With separators on, a stored "1234567" is shown as "1,234,567".
            if (c.m_acceptType == 1 && DUTextFormat::IsNumber(c.m_txtBox->text()))
                c.writeBoxText(DUTextFormat::FormatNumber(c.m_txtBox->text(), c.numberPattern(c.m_showSeparate, 0)));
        }),
        S::key("Locked", false, &DUText::Locked, &DUText::setLocked),
        S::key("BackColor", kWhite, &DUText::BackColor,
               [](DUText& c, const QVariant& v) {
                   c.m_backColor = v.toUInt();
                   c.m_surfaceColor = c.m_backColor;
                   // This also brings the stored ForeColor to the entry; its own key only filled
                   // the field.
                   DUControlColours::apply(c.m_txtBox, c.m_backColor, c.m_foreColor);
               }),
        S::key("bChanged", false, &DUText::bChanged, [](DUText& c, const QVariant& v) { c.m_bChanged = v.toBool(); }),
        S::key("IMEMode", 0, &DUText::IMEMode, [](DUText& c, const QVariant& v) { c.applyIMEMode(v.toInt()); }),
        // As stored, without the negative check.
        S::key("DecPlace", 0, &DUText::DecPlace, [](DUText& c, const QVariant& v) { c.m_decPlace = v.toInt(); }),
        S::key("PasswordChar", QString(), &DUText::PasswordChar,
               [](DUText& c, const QVariant& v) {
                   // An empty value leaves the entry's echo mode and style sheet untouched.
                   if (!v.toString().isEmpty())
                       c.setPasswordChar(v.toString());
               }),
        S::key("AutoTab", true, &DUText::AutoTab, &DUText::setAutoTab),
        S::key("Appearance", 1, &DUText::Appearance, [](DUText& c, const QVariant& v) { c.m_appearance = v.toInt(); }),
        S::key("Font", QVariant(), &DUText::storedFont, &DUText::loadFont),
        S::key("FocusEffect", false, &DUText::FocusEffect, &DUText::setFocusEffect),
        S::key("FocusEffectParam", kDefaultFocusEffectParam, &DUText::FocusEffectParam, &DUText::setFocusEffectParam),
        S::key("BorderStyle", 1, &DUText::BorderStyle,
               [](DUText& c, const QVariant& v) {
                   c.m_borderStyle = v.toInt();
                   c.m_txtBox->setFrame(c.m_borderStyle != 0);
               }),
        S::key("TopMagin", 0, &DUText::TopMagin, [](DUText& c, const QVariant& v) { c.m_topMagin = v.toInt(); }),
        S::step([](DUText& c) { c.m_savedIMEMode = c.m_imeMode; }),
        S::key("EdgeWidth", 1, &DUText::EdgeWidth, [](DUText& c, const QVariant& v) { c.m_edgeWidth = v.toInt(); }),
        // The two edge colours are stored as double-precision numbers and read back as colours.
        S::key(
            "EdgeColor", 16777215.0, [](const DUText& c) { return double(c.m_edgeColor); },
            [](DUText& c, const QVariant& v) { c.m_edgeColor = v.toUInt(); }),
        S::key("EdgeFocus", false, &DUText::EdgeFocus, [](DUText& c, const QVariant& v) { c.m_edgeFocus = v.toBool(); }),
        S::key(
            "EdgeFocusColor", 16777215.0, [](const DUText& c) { return double(c.m_edgeFocusColor); },
            [](DUText& c, const QVariant& v) { c.m_edgeFocusColor = v.toUInt(); }),
        S::step([](DUText& c) {
            // Kept last: the layout needs the border, appearance, margin and edge width, and the
            // current edge values must start from the loaded ones, not from the defaults.
            c.m_currentEdgeWidth = c.m_edgeWidth;
            c.m_currentEdgeColor = c.m_edgeColor;
            c.layoutBox();
        }),
    };
    return table;
}
