#pragma once
#include "controls/DUControlColours.h"
#include <QString>
#include <QWidget>

#include <functional>

/// What the system's own input controls (the text box, the coded list) share: the house focus
/// settings (`AutoTab`, `FocusEffect`, `FocusEffectParam`), the members a host window gives every
/// control (`Tag`, `TabStop`, the control-array `Index`, the got/lost-focus events; `SetFocus` is
/// QWidget::setFocus(), which the control hands to its entry part), the
/// record of property writes for the designer, and the change guard.
///
/// Change guard: while it is on, the control's text or selection is being set by the control itself
/// (a reformat, a quiet load) and the control raises none of its change events. setValueQuietly()
/// is the one place where a host sets a value without events; a plain write (`Text`, `ListIndex`)
/// raises the events as a user's edit does, because the host windows rely on that.
///
/// Key events of the subclasses carry the key by reference (`int& KeyAscii`): connect them with a
/// direct connection (the default within the user-interface thread); a handler that sets the key to
/// 0 switches the control's own handling of that key off where the control raises the event first.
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
    bool AutoTab() const { return m_autoTab; }
    void setAutoTab(bool value);
    /// While focused, the entry part takes FocusEffectParam as background, and white after leaving.
    /// Default false.
    bool FocusEffect() const { return m_focusEffect; }
    void setFocusEffect(bool value);
    /// Focus background as &H00BBGGRR. Default kDefaultFocusEffectParam.
    quint32 FocusEffectParam() const { return m_focusEffectParam; }
    void setFocusEffectParam(quint32 bgr);

    /// Free text of the host window (lookup boxes keep a record key here). Empty at first.
    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    /// Position in the host's control array; -1 when the control is not an array member. Setting it
    /// does not rename the control: the host names array members name + "_" + index itself.
    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    /// Whether Tab (and the AutoTab moves) stop at the control. Default true.
    bool TabStop() const;
    void setTabStop(bool value);

    /// Sets the control's value as data loaded by the host, without any change event and without
    /// marking the control changed. What the value is depends on the control (see the subclass).
    void setValueQuietly(const QString& value);
    /// The value as setValueQuietly() takes it.
    virtual QString Value() const = 0;

    /// True while the control rewrites its own value (its change events are held back).
    bool changeGuardOn() const { return m_changeGuard; }

    /// The warning beep for refused keys. Tests replace it to count beeps; nullptr restores the
    /// platform beep.
    static void setWarningBeep(std::function<void()> beep);
    static void WarningBeep();

signals:
    /// The entry part got the focus (after the control's own entering rules).
    void GotFocus();
    /// The entry part lost the focus (after the control's own leaving rules, so the host reads the
    /// tidied value).
    void LostFocus();
    /// A property was written; the designer stores properties named here.
    void PropertyChanged(const QString& name);

protected:
    explicit DUControlBase(QWidget* parent);

    /// The inner widget that takes the focus and the keys.
    virtual QWidget* entryWidget() const = 0;

    /// The entry part's focus events call these. A focus period begins when the entry gets the
    /// focus and ends when the focus moves elsewhere in the window: a popup (a context menu, the
    /// dropped list) or another window taking the focus for a while is no leaving, as on the
    /// original platform, so onEntering()/onLeaving() run once per period, each followed by
    /// GotFocus / LostFocus.
    void entryFocusIn(Qt::FocusReason reason);
    void entryFocusOut(Qt::FocusReason reason);
    virtual void onEntering() = 0;
    virtual void onLeaving() = 0;
    /// Writes the value for setValueQuietly(); runs with the change guard on.
    virtual void writeValueQuietly(const QString& value) = 0;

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

    void recordPropertyChange(const QString& name) { emit PropertyChanged(name); }

    /// Sends Tab (or Shift+Tab) after the current key event has been handled.
    static void moveFocus(bool previous);

private:
    bool m_autoTab = true;
    bool m_focusEffect = false;
    quint32 m_focusEffectParam = kDefaultFocusEffectParam;
    QString m_tag;
    int m_index = -1;
    bool m_changeGuard = false;
    bool m_entered = false;
};
