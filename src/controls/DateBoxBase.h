#pragma once
#include <QWidget>

#include "controls/DateEntryGroup.h"

class ControlPropertyStore;
class DateMaskEdit;

/// Colour values as the controls store them: &H00BBGGRR, or a system colour with the high bit set
/// (&H80000005 is the window background).
QColor colorFromOle(quint32 value);

/// What the date box `DUDateAdv` and the older `duDate` have in common: one date part
/// (DateEntryGroup) with its settings, properties, events and stored keys. `Text` reads
/// "YYYY-MM-DD", "" for an empty box, or a partial entry as shown.
///
/// Besides the properties of the date box, the control carries what host windows read from every
/// control: `Tag`, `TabStop`, `Index` (its place in a control array, -1 for none) and the
/// `GotFocus`/`LostFocus` events of the control as a whole. The input-method mode is recorded only.
class DateBoxBase : public QWidget {
    Q_OBJECT
public:
    /// Stored only; no visible effect.
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    /// Does nothing.
    void Refresh() {}

    /// "" when the box is empty, otherwise the text as shown (a partial entry unchanged).
    QString Text() const;
    /// A text that reads as a date shows as "YYYY-MM-DD" (a time part dropped); any other text
    /// empties the box. No message; the focus is not touched.
    void setText(const QString& text);
    /// Shows today's date (Clock::today()).
    void ToDay();

    /// The text part's enabled state; QWidget::setEnabled enables or disables all parts together.
    bool Enabled() const;

    bool FocusEffect() const { return m_settings.FocusEffect; }
    void setFocusEffect(bool on);
    quint32 FocusEffectParam() const { return m_settings.FocusEffectParam; }
    void setFocusEffectParam(quint32 colour);
    /// The text part's background (&H00BBGGRR or a system colour); default &H80000005.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour);
    bool AutoTab() const { return m_settings.AutoTab; }
    void setAutoTab(bool on);
    bool AllowEmpty() const { return m_settings.AllowEmpty; }
    void setAllowEmpty(bool on);

    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    /// Whether Tab stops in the box (it can still be clicked into).
    bool TabStop() const;
    void setTabStop(bool on);
    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int IMEMode() const { return m_imeMode; }
    void setIMEMode(int mode) { m_imeMode = mode; }

    /// Reads the stored keys in their order ("ForeColor", "BackStyle", "BorderStyle", "Text",
    /// "AllowEmpty", "Enabled", "FocusEffect", "FocusEffectParam", "BackColor", "Font",
    /// "AutoTab"); "Text" is taken as stored without a check.
    void ReadProperties(const ControlPropertyStore& store);
    /// Writes the current values; values equal to their defaults are not stored.
    void WriteProperties(ControlPropertyStore& store) const;

    DateMaskEdit* meDate() const;
    DateEntryGroup* parts() const { return m_parts; }

    QSize sizeHint() const override;

signals:
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void Change();
    void DateClick();
    void GotFocus();
    void LostFocus();
    /// A property was written (its name), for the host's designer.
    void PropertyChanged(const QString& name);

protected:
    DateBoxBase(DateEntryGroup::Options options, QWidget* parent);
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyBackColor();

    DateBoxSettings m_settings;
    DateEntryGroup* m_parts = nullptr;
    quint32 m_foreColor = 0;
    int m_backStyle = 0;
    int m_borderStyle = 0;
    quint32 m_backColor = 0x80000005;
    QString m_tag;
    int m_index = -1;
    int m_imeMode = 0;
    bool m_hasFocus = false;
};
