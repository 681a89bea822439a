#pragma once
#include <QFont>
#include <QString>

#include "controls/DUControlBase.h"

class QLineEdit;
class DUTextBox;

/// The validated text box: a single-line entry ("txtBox", a QLineEdit child) with an input kind
/// (`AcceptType`) that filters keys and tidies the entry on leaving, a byte limit in code page 949,
/// case conversion, the changed flag `bChanged`, focus colours and edges, and the house keys (Enter and
/// Down to the next field, Up to the previous one).
///
/// Input kinds (`AcceptType`; any other value behaves as 0):
///   0 free text, 1 number, 2 Latin letters, 3 telephone number, 4 time "HH:MM", 5 ten-digit group.
///
/// Events, in the order the box raises them for one keystroke:
///   `KeyDown(KeyCode, Shift)`  after the box's own Up/Down/decimal-key rules (a handler cannot stop
///                              their focus moves; KeyCode 0 stops the key's editing action);
///   `KeyPress(KeyAscii)`       before the box's own character rules, which use KeyAscii as the handler
///                              left it (0 swallows the key; in kinds 1-5 that beeps);
///   `KeyUp(KeyCode, Shift)`    before the byte-limit cut.
/// `Change` follows every real change of the text (typing, pasting, any write) while the change guard
/// is off, after the box has reformatted the text and set `bChanged`. `LostFocus` follows the leaving
/// rules, so its handler reads the tidied text.
///
/// Pasting into kinds 1-5 (context menu, Shift+Insert, dropping; Ctrl+V is a refused key there): an edit that
/// adds a character the kind cannot hold is refused whole, with a beep, and the text stays as it was.
/// A number box holds digits, "-" and "," and, with DecPlace > 0, one "."; kind 2 letters A-Z/a-z;
/// kinds 3 and 5 digits and "-"; kind 4 digits and ":". A number box holds amounts from
/// -999,999,999,999 to 999,999,999,999 (whole parts of at most kMaxWholeDigits digits, as the grid's
/// number cells): a typed digit or a paste that would take it beyond is refused with a beep, never
/// turned into another amount. Writes by code are not checked, and a text written by code stays
/// editable.
///
/// Colours are &H00BBGGRR values (DUControlColours). Sizes in twips where the name says so.
class DUText : public DUControlBase {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change USER true)
    // The name the shell's text services (ControlText, CheckRequired) read and write.
    Q_PROPERTY(QString text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(int AcceptType READ AcceptType WRITE setAcceptType)
    Q_PROPERTY(int ConvertCase READ ConvertCase WRITE setConvertCase)
    Q_PROPERTY(bool ShowSeparate READ ShowSeparate WRITE setShowSeparate)
    Q_PROPERTY(int DecPlace READ DecPlace WRITE setDecPlace)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool bChanged READ bChanged)

public:
    static constexpr quint32 kDisabledBackColor = 0xE0E0E0;
    /// Digits of a number box's whole part, leading zeros left out.
    static constexpr int kMaxWholeDigits = 12;

    explicit DUText(QWidget* parent = nullptr);

    /// The enabled state as written with QWidget::setEnabled(). Writing it also sets the background:
    /// white when enabled, &HE0E0E0 when disabled (a window or panel disabling the box around it
    /// leaves the colours alone).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 bgr);
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 bgr);

    /// The entry. A number box with separators reads the plain number ("1,234.50" reads "1234.50";
    /// "" and "-" read as they are); any other box reads the text as shown.
    QString Text() const;
    /// Writes the text (the change rule runs, `Change` is raised when it really changed); a number box
    /// with separators then shows it formatted. No other check is made.
    void setText(const QString& value);

    int AcceptType() const { return m_acceptType; }
    /// Takes effect at the next key, change or leaving; a number box (1) is right-aligned at once.
    void setAcceptType(int value);
    /// 1 upper case, 2 lower case, other values leave typed letters (kinds 0 and 2 only).
    int ConvertCase() const { return m_convertCase; }
    void setConvertCase(int value);
    /// Thousands separators and DecPlace decimals in a number box. The write reformats a number box
    /// whose text reads as a number as a whole number (with or without separators).
    bool ShowSeparate() const { return m_showSeparate; }
    void setShowSeparate(bool value);
    /// Decimals of a number box with separators. A negative value shows "음수는 설정할 수 없습니다."
    /// and sets 0. The text is not reformatted.
    int DecPlace() const { return m_decPlace; }
    void setDecPlace(int value);
    /// Byte limit in code page 949 (a Hangul syllable counts 2); 0 for none.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int value);
    bool Locked() const;
    void setLocked(bool value);
    /// The text changed since the box last got the focus (after loading: the stored value).
    bool bChanged() const { return m_bChanged; }
    /// Always refused: throws AppError 382 (set not supported at run time); the flag stays.
    [[noreturn]] void setbChanged(bool value);
    /// Input-method mode (0 as the user left it, 1 on, 2 off, 3 disabled, 9 full-width Hangul,
    /// 10 Hangul). The write also sets the saved mode that entering restores.
    int IMEMode() const { return m_imeMode; }
    void setIMEMode(int value);
    /// "" shows the text; any other text shows its first character in place of each character.
    QString PasswordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString& value);

    /// The time rule of kind 4 on any text: "HH:MM", or "" (with the time message for a text of a
    /// right length that is no time of day).
    QString FormatTime(const QString& sTime) const;

    /// 1 three-dimensional, 0 flat. Default 1.
    int Appearance() const { return m_appearance; }
    void setAppearance(int value);
    /// The entry's font: QWidget::setFont() on the control. Default "굴림" 9.75 pt (the stored "Font"
    /// key is written only for another font).
    QFont Font() const { return font(); }
    /// 1 a single-line border, 0 none. Default 1.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int value);
    /// Margin above and below the entry in twips. Default 0.
    int TopMagin() const { return m_topMagin; }
    void setTopMagin(int twips);
    /// Caret position (characters before the caret).
    int SelStart() const;
    void setSelStart(int value);
    /// Edge lines of a flat box without border: width in pixels (default 1), colours.
    int EdgeWidth() const { return m_edgeWidth; }
    void setEdgeWidth(int pixels);
    quint32 EdgeColor() const { return m_edgeColor; }
    void setEdgeColor(quint32 bgr);
    bool EdgeFocus() const { return m_edgeFocus; }
    void setEdgeFocus(bool value);
    quint32 EdgeFocusColor() const { return m_edgeFocusColor; }
    void setEdgeFocusColor(quint32 bgr);
    /// Whether the four edge lines show (flat box without border), and their current width.
    bool edgeLinesVisible() const { return m_edgeLinesVisible; }
    int currentEdgeWidth() const { return m_currentEdgeWidth; }

    /// The value for setValueQuietly(): Text(). The quiet write shows the value as setText() would,
    /// without `Change` and without touching `bChanged`.
    QString Value() const override { return Text(); }

signals:
    void Change();
    void Click();
    void DblClick();

protected:
    QWidget* entryWidget() const override;
    /// The stored keys in the order of loading and saving, with the loading steps between them
    /// (alignment, "0" in an empty number box, the whole-number format, the saved input-method mode,
    /// the edge lines). `bChanged` takes its stored value after the load's text writes.
    std::span<const StoredSetting> storedSettings() const override;
    void writeValueQuietly(const QString& value) override;
    void onEntering() override;
    void onLeaving() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class DUTextBox;
    friend class DUTextPasteGuard;
    bool isNumberBox() const { return m_acceptType == 1; }
    /// Kinds whose keys must be digits (1, 3, 4, 5).
    bool isDigitKind() const { return m_acceptType == 1 || (m_acceptType >= 3 && m_acceptType <= 5); }
    bool separatedNumber() const { return m_acceptType == 1 && m_showSeparate; }
    QString numberPattern(bool separators, int decimals) const;

    // Key, focus and change rules, called by the entry.
    bool keyDownRules(QKeyEvent* event);
    bool keyPressRules(QKeyEvent* event, int& keyAscii);
    void keyUpRules(QKeyEvent* event);
    void changeRule();

    void writeBoxText(const QString& text);
    void applyBackground(quint32 bgr);
    void layoutBox();
    void showEdgeLines();
    void applyIMEMode(int mode);

    DUTextBox* m_txtBox;
    int m_acceptType = 0;
    int m_convertCase = 0;
    bool m_showSeparate = false;
    int m_decPlace = 0;
    int m_maxLength = 0;
    bool m_bChanged = false;
    int m_imeMode = 0;
    int m_savedIMEMode = 0;
    QString m_passwordChar;
    int m_appearance = 1;
    int m_borderStyle = 1;
    int m_topMagin = 0;
    int m_edgeWidth = 1;
    quint32 m_edgeColor = 0xFFFFFF;
    bool m_edgeFocus = false;
    quint32 m_edgeFocusColor = 0xFFFFFF;
    bool m_edgeLinesVisible = true;
    int m_currentEdgeWidth = 1;
    quint32 m_currentEdgeColor = 0xFFFFFF;
    quint32 m_surfaceColor = 0xFFFFFF;
    quint32 m_foreColor = 0x80000008;
    quint32 m_backColor = 0xFFFFFF;
    bool m_explicitEnabled = true;
};
