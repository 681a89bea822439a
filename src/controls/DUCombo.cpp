/*
 * Wraps a pick-only QComboBox whose rows each carry a text, a number and a code. The texts and
 * numbers live in the inner list and the codes in m_codes, which must keep the same row order. A
 * changed selection, by the user or by a method, reaches onSelectionChanged, which copies the
 * row's code to m_text2 and emits Click unless a ChangeGuard is on. The inner list passes its key
 * and focus events to this control, which can take a key, move the focus or recolour the list.
 */
#include "controls/DUCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

#include <cmath>

#include "controls/DUControlColours.h"
#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "ui/KeyCodes.h"
#include "ui/Twips.h"

namespace {

// QComboBox::insertItem stores its data argument under this role, so ItemData reads what AddItem
// passed.
constexpr int kDatumRole = Qt::UserRole;
// The bound holds for both signs, so a code of -2147483648 also gives 0.
constexpr double kMaxDatum = 2147483647.0;

/// The item datum that a code gives: a code that reads as a number within the 32-bit range, rounded
/// half to even; any other code gives 0.
qint32 datumFromCode(const QString& code)
{
    if (!DUTextFormat::IsNumber(code))
        return 0;
    // Grouping commas go before the conversion: "1,234.5" becomes 1234.5 and, rounded half to
    // even, 1234.
    QString digits = code.trimmed();
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || std::fabs(value) > kMaxDatum)
        return 0;
    // nearbyint rounds in the default mode, to nearest with halves to even (12.5 -> 12, 13.5 -> 14).
    return static_cast<qint32>(std::nearbyint(value));
}

}  // namespace

/// The shown list: hands its key and focus events to the owning DUCombo first.
class DUComboList final : public QComboBox {
public:
    explicit DUComboList(DUCombo& owner) : QComboBox(&owner), m_owner(owner) {}

protected:
    // The order is KeyDown, KeyPress, then the list's own action. A key without text, such as an
    // arrow, emits no KeyPress.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_owner.handleKeyDown(event))
            return;
        if (!event->text().isEmpty()) {
            int keyAscii = event->text().at(0).unicode();
            emit m_owner.KeyPress(keyAscii);
            // A KeyPress handler that sets the key to 0 cancels it. Another changed value has no
            // effect on the list, which gets the original event.
            if (keyAscii == 0)
                return;
        }
        QComboBox::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        int keyCode = KeyCodeOf(event);
        int shift = ShiftStateOf(event);
        emit m_owner.KeyUp(keyCode, shift);
        QComboBox::keyReleaseEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QComboBox::focusInEvent(event);
        m_owner.entryFocusIn(event->reason());
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QComboBox::focusOutEvent(event);
        m_owner.entryFocusOut(event->reason());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QComboBox::mouseDoubleClickEvent(event);
        emit m_owner.DblClick();
    }

private:
    DUCombo& m_owner;
};

DUCombo::DUCombo(QWidget* parent) : DUControlBase(parent), m_cmbMain(new DUComboList(*this))
{
    m_cmbMain->setObjectName(QStringLiteral("cmbMain"));
    m_cmbMain->setEditable(false);
    setFocusProxy(m_cmbMain);
    setFocusPolicy(m_cmbMain->focusPolicy());
    connect(m_cmbMain, &QComboBox::currentIndexChanged, this, &DUCombo::onSelectionChanged);
    // A hidden widget gets its resize event only when shown, so placeList is also called directly.
    resize(Twips::toPixelsX(1215), m_cmbMain->sizeHint().height());
    placeList();
}

QWidget* DUCombo::entryWidget() const
{
    return m_cmbMain;
}

void DUCombo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeList();
}

void DUCombo::placeList()
{
    // The list fills the width; the control is always exactly as high as the closed list.
    const int listHeight = m_cmbMain->sizeHint().height();
    m_cmbMain->setGeometry(0, 0, width(), listHeight);
    // The resize can come back here through resizeEvent; the test ends that, as the second pass
    // finds the heights equal.
    if (height() != listHeight)
        resize(width(), listHeight);
}

void DUCombo::setBorderStyle(qint16 value)
{
    m_borderStyle = value;
    recordPropertyChange(QStringLiteral("BorderStyle"));
}

void DUCombo::setBackStyle(qint16 value)
{
    m_backStyle = value;
    recordPropertyChange(QStringLiteral("BackStyle"));
}

void DUCombo::setAutoShowItem(bool value)
{
    m_autoShowItem = value;
    recordPropertyChange(QStringLiteral("AutoShowItem"));
}

void DUCombo::AddItem(const QString& item, int index, const QString& item2)
{
    const int at = (index < 0 || index > m_cmbMain->count()) ? m_cmbMain->count() : index;
    {
        // A pick-only list selects nothing by being filled: QComboBox would select the first item.
        ChangeGuard guard(*this);
        // Taken before the insertion, which may move or set the selection. With row 2 selected,
        // inserting at 1 gives 3, inserting at 3 leaves 2, and no selection stays -1.
        const int selected = m_cmbMain->currentIndex();
        m_cmbMain->insertItem(at, item, datumFromCode(item2));
        m_cmbMain->setCurrentIndex(selected < 0 ? -1 : (selected >= at ? selected + 1 : selected));
    }
    m_newIndex = at;
    m_codes.insert(at, item2);
}

void DUCombo::Clear()
{
    ChangeGuard guard(*this);
    m_cmbMain->clear();
    m_codes.clear();
    // Needed besides the list's own signal: with nothing selected no change is signalled, and a
    // text from setText2 would remain.
    m_text2.clear();
    m_newIndex = -1;
}

int DUCombo::ListCount() const
{
    return m_cmbMain->count();
}

int DUCombo::ListIndex() const
{
    return m_cmbMain->currentIndex();
}

void DUCombo::setListIndex(int index)
{
    if (index < -1 || index >= m_cmbMain->count())
        throw AppError(380, QStringLiteral("Invalid property value"));
    m_cmbMain->setCurrentIndex(index);
}

// The size test matters when the first item enters an empty list: QComboBox selects row 0 before
// AddItem has stored its code.
void DUCombo::onSelectionChanged(int index)
{
    m_text2 = (index >= 0 && index < m_codes.size()) ? m_codes.at(index) : QString();
    if (!changeGuardOn())
        emit Click();
}

void DUCombo::SetListSize(qint32 TwipWidth, qint32 TwipHeight)
{
    // The list window's height includes the closed list itself; the rest holds the dropped rows.
    const int heightPx = Twips::toPixelsY(TwipHeight);
    // An empty list has no row to measure, so the font height stands in; the minimum of 1 prevents
    // a division by zero.
    const int rowHeight = std::max(1, m_cmbMain->view()->sizeHintForRow(0) > 0 ? m_cmbMain->view()->sizeHintForRow(0)
                                                                               : m_cmbMain->fontMetrics().height());
    // With 200 pixels asked for, a closed list of 20 and rows of 18, (200 - 20) / 18 shows 10
    // rows.
    m_cmbMain->setMaxVisibleItems(std::max(1, (heightPx - m_cmbMain->height()) / rowHeight));
    m_cmbMain->view()->setMinimumWidth(Twips::toPixelsX(TwipWidth));
}

QString DUCombo::Text() const
{
    return m_cmbMain->currentIndex() < 0 ? QString() : m_cmbMain->currentText();
}

void DUCombo::setText(const QString& text)
{
    if (text.isEmpty()) {
        m_cmbMain->setCurrentIndex(-1);
        return;
    }
    const int index = m_cmbMain->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        throw AppError(383, QStringLiteral("'Text' property is read-only"));
    m_cmbMain->setCurrentIndex(index);
}

void DUCombo::setText2(const QString& text)
{
    m_text2 = text;
}

// Tests the list's count, yet also guards m_codes in List2 and setList2: AddItem and Clear change
// both together, so their sizes agree.
void DUCombo::checkIndex(int index) const
{
    if (index < 0 || index >= m_cmbMain->count())
        throw AppError(381, QStringLiteral("Invalid property array index"));
}

QString DUCombo::List(int index) const
{
    checkIndex(index);
    return m_cmbMain->itemText(index);
}

void DUCombo::setList(int index, const QString& text)
{
    checkIndex(index);
    m_cmbMain->setItemText(index, text);
}

QString DUCombo::List2(int index) const
{
    checkIndex(index);
    return m_codes.at(index);
}

void DUCombo::setList2(int index, const QString& code)
{
    checkIndex(index);
    m_codes[index] = code;
}

qint32 DUCombo::ItemData(int index) const
{
    // -2 stands for the selected row; with nothing selected it becomes -1 and checkIndex throws.
    const int at = index == -2 ? m_cmbMain->currentIndex() : index;
    checkIndex(at);
    return m_cmbMain->itemData(at, kDatumRole).toInt();
}

void DUCombo::setItemData(int index, qint32 value)
{
    checkIndex(index);
    m_cmbMain->setItemData(index, value, kDatumRole);
}

// Returns the first match. Items added with a non-numeric code hold 0, so a search for 0 can find
// one of them.
int DUCombo::FindItemData(qint32 nItem) const
{
    for (int i = 0; i < m_cmbMain->count(); ++i) {
        if (m_cmbMain->itemData(i, kDatumRole).toInt() == nItem)
            return i;
    }
    return -1;
}

// With bMoveListidx a found row is selected, which emits Click if the selection changes; an
// unknown code leaves the selection alone.
int DUCombo::FindCODE(const QString& code, bool bMoveListidx)
{
    const int index = int(m_codes.indexOf(code));  // exact, case-sensitive
    if (index >= 0 && bMoveListidx)
        m_cmbMain->setCurrentIndex(index);
    return index;
}

// An unknown value clears the selection. No guard is set here, so Click stays silent only while
// the caller holds one.
void DUCombo::writeValueQuietly(const QString& value)
{
    m_cmbMain->setCurrentIndex(int(m_codes.indexOf(value)));
    // Set directly because an unchanged selection sends no signal, and setText2 may have altered
    // m_text2 since.
    m_text2 = m_cmbMain->currentIndex() < 0 ? QString() : value;
}

void DUCombo::applyColours(quint32 background)
{
    // The focus colours replace the list's background: BackColor reads them while they last.
    m_backColor = background;
    DUControlColours::apply(m_cmbMain, background, m_foreColor);
}

void DUCombo::setBackColor(quint32 bgr)
{
    applyColours(bgr);
    recordPropertyChange(QStringLiteral("BackColor"));
}

void DUCombo::setForeColor(quint32 bgr)
{
    m_foreColor = bgr;
    applyColours(m_backColor);
    recordPropertyChange(QStringLiteral("ForeColor"));
}

void DUCombo::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes the list's size hint, and with it the height the control must keep.
    if (event->type() == QEvent::FontChange)
        placeList();
}

bool DUCombo::handleKeyDown(QKeyEvent* event)
{
    const int pressed = KeyCodeOf(event);
    int keyCode = pressed;
    int shift = ShiftStateOf(event);
    emit KeyDown(keyCode, shift);
    // The test of pressed keeps a key that had no code from the start from counting as taken by
    // the host.
    if (pressed != 0 && keyCode == 0)
        return true;  // the host took the key: the list does not act on it
    if (!AutoTab())
        return false;
    // Uses the code as the KeyDown handler left it, so a handler can turn another key into Return.
    // Up and Down still reach the list.
    if (keyCode == vbKeyReturn || keyCode == vbKeyRight || keyCode == vbKeyLeft) {
        moveFocus(keyCode == vbKeyLeft);
        return true;  // the list does not act on the key
    }
    return false;
}

void DUCombo::onEntering()
{
    if (FocusEffect())
        applyColours(FocusEffectParam());
    if (m_autoShowItem) {
        // Opened once the focus change has finished, so the popup does not interrupt it.
        QTimer::singleShot(0, m_cmbMain, [list = m_cmbMain] {
            // The focus may have moved on before the timer fires, and a popup would then open on a
            // control already left.
            if (list->hasFocus())
                list->showPopup();
        });
    }
}

void DUCombo::onLeaving()
{
    // Leaving sets white, not the background from before the focus.
    if (FocusEffect())
        applyColours(kWhite);
}

std::span<const StoredSetting> DUCombo::storedSettings() const
{
    using S = StoredSettingsOf<DUCombo>;
    // One table serves every instance, so the setters take the control as an argument. ListIndex,
    // Text and Text2 give a getter but no setter.
    static const StoredSetting table[] = {
        S::key("BorderStyle", qint16(0), &DUCombo::BorderStyle,
               [](DUCombo& c, const QVariant& v) { c.m_borderStyle = qint16(v.toInt()); }),
        S::writtenOnly("ListIndex", 0, &DUCombo::ListIndex),
        S::key("AutoTab", true, &DUCombo::AutoTab, &DUCombo::setAutoTab),
        S::key("AutoShowItem", true, &DUCombo::AutoShowItem, &DUCombo::setAutoShowItem),
        S::writtenOnly("Text", QStringLiteral("cmbMain"), &DUCombo::Text),
        S::writtenOnly("Text2", QStringLiteral("Combo2"), &DUCombo::Text2),
        S::key("BackColor", 0x80000005u, &DUCombo::BackColor, [](DUCombo& c, const QVariant& v) { c.m_backColor = v.toUInt(); }),
        S::key("ForeColor", 0x80000008u, &DUCombo::ForeColor,
               [](DUCombo& c, const QVariant& v) {
                   c.m_foreColor = v.toUInt();
                   // Paints both colours, while the BackColor setter above only stores its value;
                   // BackColor must therefore be loaded before ForeColor.
                   c.applyColours(c.m_backColor);
               }),
        S::key("Enabled", true, &DUCombo::Enabled, [](DUCombo& c, const QVariant& v) { c.setEnabled(v.toBool()); }),
        S::key("Font", QVariant(), &DUCombo::storedFont, &DUCombo::loadFont),
        S::key("BackStyle", qint16(0), &DUCombo::BackStyle,
               [](DUCombo& c, const QVariant& v) { c.m_backStyle = qint16(v.toInt()); }),
        S::key("FocusEffect", false, &DUCombo::FocusEffect, &DUCombo::setFocusEffect),
        S::key("FocusEffectParam", kDefaultFocusEffectParam, &DUCombo::FocusEffectParam, &DUCombo::setFocusEffectParam),
    };
    return table;
}
