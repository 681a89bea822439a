#pragma once
#include <QLineEdit>

#include <optional>

class QDate;

/// The masked date field of the date box, the period box and the period picker: mask "####-##-##"
/// with the prompt "_". An empty field shows "____-__-__" and reads ""; a typed digit overwrites the
/// character at the cursor. The field only stores and shows the text; the rules of entering,
/// leaving and keys belong to the control that owns it (see DateEntryGroup).
///
/// Every text the program writes (showText() and the writes built on it) leaves the caret at the
/// start, so that digits typed next rewrite the shown date from its first digit.
class DateMaskEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit DateMaskEdit(QWidget* parent = nullptr);

    /// The text as shown: "____-__-__", a partial entry such as "2024-05-__", or a date.
    QString shownText() const;
    /// The date text: "" for the empty mask, otherwise the text exactly as shown.
    QString dateText() const;
    /// Shows a text as given (a stored text, taken without a check), the caret at the start.
    void showText(const QString& text);
    /// Writes a text by the `Text` write rule: a text that reads as a date (DateText::ParseDate)
    /// shows as "YYYY-MM-DD"; anything else empties the field. Returns whether it was a date.
    bool writeDateText(const QString& text);
    /// Shows a date as "YYYY-MM-DD"; an invalid date empties the field.
    void showDate(const QDate& date);
    /// Shows the empty mask.
    void clearDate();
    /// True when the field shows the empty mask.
    bool isEmptyMask() const;
    /// The date shown, when the field holds a complete real date.
    std::optional<QDate> heldDate() const;

    /// Selects the one character at the cursor, so that a typed digit overwrites it.
    void selectCharAtCursor();
    /// Lets the field act on a key as if typed (used when a host handler changed the character).
    void typeKey(QKeyEvent* event);

    /// The least width in pixels at which the field shows its widest text whole in its present font,
    /// wherever the caret stands: the text, the field's frame and text margins, and the room the line
    /// edit keeps around its text and for its caret.
    int fittingWidth() const;

signals:
    /// The field got the focus (after the field's own handling). `reason` as Qt gives it.
    void focusEntered(Qt::FocusReason reason);
    /// The field lost the focus (after the field's own handling); the focus is already on its new
    /// widget, if any.
    void focusLeft(Qt::FocusReason reason);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
