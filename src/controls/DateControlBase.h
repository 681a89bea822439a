#pragma once
#include "controls/DUControlBase.h"
#include "controls/DateEntryGroup.h"

/// What the date box (DUDateAdv, duDate) and the period box (DUTerm) add to the control base: the
/// settings `AllowEmpty` and the stored-only `ForeColor`, `BackStyle`, `BorderStyle`, the events
/// `Change` and `DateClick`, and the wiring of their date parts (DateEntryGroup), which read the
/// control's entry settings.
///
/// Events of the date parts reach the host as the control's own: `KeyDown`, `KeyPress`, `KeyUp` (raised
/// before the part's own key rules; a handler that sets the key to 0 switches them off), `Change` for
/// every change of a part's text (none while the change guard is on), `DateClick` when the calendar
/// picker changed a part's date, and `GotFocus`/`LostFocus` for the control as a whole, so that a move
/// between its own parts raises neither. No event tells which part raised it. The input-method mode
/// is recorded only.
class DateControlBase : public DUControlBase {
    Q_OBJECT
public:
    /// Stored only; no visible effect. Defaults 0.
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    /// Does nothing.
    void Refresh() {}

    /// An empty date part passes the entry check and is not filled with today when entered. Default
    /// false.
    bool AllowEmpty() const { return entrySettings()->AllowEmpty; }
    void setAllowEmpty(bool on);

    int IMEMode() const { return m_imeMode; }
    void setIMEMode(int mode) { m_imeMode = mode; }

signals:
    void Change();
    void DateClick();

protected:
    explicit DateControlBase(QWidget* parent);

    /// Makes a date part of the control, reading the control's entry settings, with its events
    /// handed to the control.
    DateEntryGroup* addDatePart(DateEntryGroup::Options options, const QString& suffix);
    /// Records "Font" for the designer when the font changes, and keeps the control at least as wide as
    /// its date parts need (fittingWidth()).
    void changeEvent(QEvent* event) override;
    /// The least width of the whole control at which each of its date parts shows a full date whole
    /// in its present font.
    virtual int fittingWidth() const = 0;
    /// Takes fittingWidth() as the minimum width, so that no placement makes the control narrower;
    /// called by the controls once their parts are made, and again on every font change.
    void keepFittingWidth();

private:
    quint32 m_foreColor = 0;
    int m_backStyle = 0;
    int m_borderStyle = 0;
    int m_imeMode = 0;
    bool m_hasFocus = false;
};
