#pragma once
#include <QWidget>

#include "controls/DateEntryGroup.h"

class ControlPropertyStore;
class DateMaskEdit;
class QToolButton;

/// The period box: two date parts side by side, the from-date (`meDate_0`, `udMvDay_0`, `cmdCaln_0`
/// in `RectRound_0`) and the to-date (index 1), each behaving like the date box, with the orange
/// "▼" button `cmdAdvn` between them that opens the period picker FrmEasyDate for both dates.
/// `Text1` and `Text2` read "YYYY-MM-DD", "" for an empty part, or a partial entry as shown. The
/// order of the two dates is never checked. A new period box shows today in both parts.
///
/// Like the date box it carries `Tag`, `TabStop`, `Index`, the recorded input-method mode and the
/// `GotFocus`/`LostFocus` events of the control as a whole. Events do not tell which part raised
/// them.
class DUTerm final : public QWidget {
    Q_OBJECT
public:
    explicit DUTerm(QWidget* parent = nullptr);

    /// Stored only; no visible effect.
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    /// Does nothing.
    void Refresh() {}

    /// The from-date and the to-date, read and written like DateBoxBase::Text.
    QString Text1() const;
    void setText1(const QString& text);
    QString Text2() const;
    void setText2(const QString& text);

    /// Where the period picker opens: 0 left edges aligned, 1 right edges aligned, 2 centred on the
    /// period box; any other value leaves the picker where the platform puts it.
    int EasyDateShowPos() const { return m_easyDateShowPos; }
    void setEasyDateShowPos(int position);

    /// Both parts today.
    void ToDay();
    /// From the first day of today's month to today.
    void ThisMonth();
    /// From 1 January of today's year to today.
    void ThisYear();

    bool FocusEffect() const { return m_settings.FocusEffect; }
    void setFocusEffect(bool on);
    quint32 FocusEffectParam() const { return m_settings.FocusEffectParam; }
    void setFocusEffectParam(quint32 colour);
    bool AutoTab() const { return m_settings.AutoTab; }
    void setAutoTab(bool on);
    bool AllowEmpty() const { return m_settings.AllowEmpty; }
    void setAllowEmpty(bool on);
    /// The font of the from-date; QWidget::setFont sets both parts.
    QFont Font() const;

    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    bool TabStop() const;
    void setTabStop(bool on);
    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int IMEMode() const { return m_imeMode; }
    void setIMEMode(int mode) { m_imeMode = mode; }

    /// Reads the stored keys in their order ("ForeColor", "BackStyle", "BorderStyle", "Text1",
    /// "Text2", "AllowEmpty", "FocusEffect", "FocusEffectParam", "Font", "AutoTab",
    /// "EasyDateShowPos"); a missing "Text1" or "Text2" reads as today; stored texts are taken
    /// without a check.
    void ReadProperties(const ControlPropertyStore& store);
    void WriteProperties(ControlPropertyStore& store) const;

    /// The from-date part (0) and the to-date part (1).
    DateMaskEdit* meDate(int index) const;
    DateEntryGroup* dateGroup(int index) const { return m_groups[index]; }
    QToolButton* cmdAdvn() const { return m_advance; }

    /// The "▼" button: opens the period picker placed by EasyDateShowPos and takes its period when
    /// confirmed; the focus then returns to the from-date.
    void openEasyDate();

    QSize sizeHint() const override;

signals:
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void Change();
    void DateClick();
    void GotFocus();
    void LostFocus();
    void PropertyChanged(const QString& name);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectGroup(DateEntryGroup* group);
    bool focusedPartMayBeLeft();

    DateBoxSettings m_settings;
    DateEntryGroup* m_groups[2] = {};
    QToolButton* m_advance = nullptr;
    quint32 m_foreColor = 0;
    int m_backStyle = 0;
    int m_borderStyle = 0;
    int m_easyDateShowPos = 0;
    QString m_tag;
    int m_index = -1;
    int m_imeMode = 0;
    bool m_hasFocus = false;
};
