#pragma once
#include "controls/EntrySettings.h"
#include "controls/StoredSetting.h"
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>

class ControlPropertyStore;

/// What the system's own input controls share: the text box (DUText), the coded list (DUCombo), the
/// date boxes (DUDateAdv, duDate) and the period box (DUTerm).
/// - The house entry settings `AutoTab`, `FocusEffect`, `FocusEffectParam` (EntrySettings).
/// - The members a host window gives every control: `Tag`, `TabStop`, the control-array `Index`, and
///   the `GotFocus`/`LostFocus` events of the control as a whole (`SetFocus` is QWidget::setFocus(),
///   which the control hands to its entry part).
/// - The key events `KeyDown`, `KeyPress`, `KeyUp`; each control documents whether it raises them
///   before or after its own key rules.
/// - The design-time settings: ReadProperties() and WriteProperties() walk the control's one list of
///   stored keys and defaults (storedSettings()); every property write is recorded (PropertyChanged)
///   for the designer, except during loading.
/// - The change guard and the quiet write.
///
/// Change guard: while it is on, the control's value is being set by the control itself (a reformat,
/// a quiet load) and the control raises none of its change events. setValueQuietly() is the one place
/// where a host sets a value without events; a plain write (`Text`, `ListIndex`) raises the events as a
/// user's edit does, because the host windows rely on that.
///
/// Key events carry the key by reference (`int& KeyAscii`): connect them with a direct connection (the
/// default within the user-interface thread); a handler that sets the key to 0 switches the control's
/// own handling of that key off where the control raises the event first.
class DUControlBase : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoTab READ AutoTab WRITE setAutoTab)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE setFocusEffect)
    Q_PROPERTY(quint32 FocusEffectParam READ FocusEffectParam WRITE setFocusEffectParam)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
    Q_PROPERTY(int Index READ Index WRITE setIndex)
    Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)

public:
    /// Default focus background, &HC0E0FF (a light orange), as &H00BBGGRR.
    static constexpr quint32 kDefaultFocusEffectParam = DUControlColours::kDefaultFocusEffectParam;
    static constexpr quint32 kWhite = 0xFFFFFF;

    /// Enter and the arrow keys that the control's own rules name move the focus. Default true.
    bool AutoTab() const { return m_entry.AutoTab; }
    void setAutoTab(bool value);
    /// While focused, the entry part takes FocusEffectParam as background, and white after leaving.
    /// Default false.
    bool FocusEffect() const { return m_entry.FocusEffect; }
    void setFocusEffect(bool value);
    /// Focus background as &H00BBGGRR. Default kDefaultFocusEffectParam.
    quint32 FocusEffectParam() const { return m_entry.FocusEffectParam; }
    void setFocusEffectParam(quint32 bgr);

    /// Free text of the host window (lookup boxes keep a record key here). Empty at first.
    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    /// Position in the host's control array; -1 when the control is not an array member. Setting it
    /// does not rename the control: the host names array members name + "_" + index itself.
    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    /// Whether Tab (and the AutoTab moves) stop at the control's entry parts. Default true.
    bool TabStop() const;
    void setTabStop(bool value);

    /// Sets the control's value as data loaded by the host, without any change event and without
    /// marking the control changed. What the value is depends on the control (see the subclass).
    void setValueQuietly(const QString& value);
    /// The value as setValueQuietly() takes it.
    virtual QString Value() const = 0;

    /// True while the control rewrites its own value (its change events are held back).
    bool changeGuardOn() const { return m_changeGuard; }

    /// Loads the design-time settings: the stored keys in the control's order, a missing key reading
    /// as its default, with the control's loading steps between them. Records no property change.
    void ReadProperties(const ControlPropertyStore& store);
    /// Saves every design-time setting; the store keeps only those that differ from their defaults.
    void WriteProperties(ControlPropertyStore& store) const;

    /// The warning beep for refused keys. Tests replace it to count beeps; nullptr restores the
    /// platform beep.
    static void setWarningBeep(std::function<void()> beep);
    static void WarningBeep();

signals:
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    /// The control got the focus (after its own entering rules). A move between two entry parts of
    /// one control raises nothing.
    void GotFocus();
    /// The control lost the focus (after its own leaving rules, so the host reads the tidied value).
    void LostFocus();
    /// A property was written; the designer stores properties named here.
    void PropertyChanged(const QString& name);

protected:
    explicit DUControlBase(QWidget* parent);

    /// The inner widget that takes the focus and the keys (the first one, for a control with more).
    virtual QWidget* entryWidget() const = 0;
    /// Every entry part that Tab stops at; by default entryWidget() alone.
    virtual QWidgetList entryWidgets() const { return {entryWidget()}; }

    /// The control's design-time settings in the order of its stored keys (see StoredSetting).
    virtual std::span<const StoredSetting> storedSettings() const = 0;
    /// True while ReadProperties() runs.
    bool loadingProperties() const { return m_loadingProperties; }

    /// The entry parts' focus events call these. A focus period begins when an entry part gets the
    /// focus and ends when the focus moves elsewhere in the window: a popup (a context menu, the
    /// dropped list) or another window taking the focus for a while is no leaving, as on the
    /// original platform, so onEntering()/onLeaving() run once per period, each followed by
    /// GotFocus / LostFocus.
    void entryFocusIn(Qt::FocusReason reason);
    void entryFocusOut(Qt::FocusReason reason);
    /// True inside a focus period (after onEntering, before onLeaving).
    bool hasEntered() const { return m_entered; }
    /// The control's own entering and leaving rules; by default none.
    virtual void onEntering() {}
    virtual void onLeaving() {}
    /// Writes the value for setValueQuietly(); runs with the change guard on.
    virtual void writeValueQuietly(const QString& value) = 0;

    /// The settings the entry parts read (the date parts keep a pointer to them).
    const EntrySettings* entrySettings() const { return &m_entry; }
    void setAllowEmptySetting(bool value) { m_entry.AllowEmpty = value; }

    /// The font the control gives itself when it is made; the "Font" key is stored only for a font
    /// that the host or the designer set afterwards.
    void setDefaultFont(const QFont& font);
    /// The value of the "Font" key: the control's own font, or nothing while it shows the font it
    /// inherits from the host window or the one it was made with.
    QVariant storedFont() const;
    /// Takes a stored "Font" value; nothing for a missing key (the host window's font stays).
    void loadFont(const QVariant& stored);

    /// Switches the change guard on for its lifetime (nesting keeps it on).
    class ChangeGuard {
    public:
        explicit ChangeGuard(DUControlBase& control) : m_control(control), m_was(control.m_changeGuard)
        {
            m_control.m_changeGuard = true;
        }
        ~ChangeGuard() { m_control.m_changeGuard = m_was; }
        ChangeGuard(const ChangeGuard&) = delete;
        ChangeGuard& operator=(const ChangeGuard&) = delete;

    private:
        DUControlBase& m_control;
        bool m_was;
    };

    /// Records a property write for the designer (nothing while loading).
    void recordPropertyChange(const QString& name);

    /// Moves from this field to the next one (or the previous one) of its window: the focus has moved on
    /// when the call returns (MoveToNextField), also when a window the field opened has just closed.
    void moveFocus(bool previous);

private:
    EntrySettings m_entry;
    QString m_tag;
    int m_index = -1;
    std::optional<QFont> m_defaultFont;
    bool m_changeGuard = false;
    bool m_entered = false;
    bool m_loadingProperties = false;
};
