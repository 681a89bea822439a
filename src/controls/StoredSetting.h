#pragma once
#include <QString>
#include <QVariant>

#include <functional>
#include <type_traits>

class DUControlBase;

/// One design-time setting of a control as the host's designer stores it: the key and its default, how
/// the current value is taken when the designer saves, and how a stored value is taken when the host
/// loads the control. A control lists its settings once, in the order of its stored keys
/// (DUControlBase::storedSettings()); ReadProperties and WriteProperties walk that one list.
///
/// A row without a key is a loading step that runs between two keys (alignment, formatting, layout).
struct StoredSetting {
    QString key;
    /// A value equal to the default is not stored, and a missing key reads as it. An invalid default
    /// ("Font": the host window's font) stores only a valid value.
    QVariant defaultValue;
    /// For a default that depends on the moment (the period box's today), asked at each read and write.
    QVariant (*defaultNow)() = nullptr;
    /// The current value; empty for a key that is read but never written.
    std::function<QVariant(const DUControlBase&)> save;
    /// Takes the stored value (or the default); empty for a key that is written but never read.
    std::function<void(DUControlBase&, const QVariant&)> load;

    QVariant currentDefault() const { return defaultNow ? defaultNow() : defaultValue; }
};

namespace StoredSettingDetail {

template <class>
struct SetterArg;
template <class Owner, class Arg>
struct SetterArg<void (Owner::*)(Arg)> {
    using type = std::decay_t<Arg>;
};

}  // namespace StoredSettingDetail

/// Builds the rows of a control of type C. `get` is a const member function of C or a callable taking
/// `const C&`; `set` is a member function of C taking the value, or a callable taking `(C&, const
/// QVariant&)` for a key whose loading differs from the property write.
template <class C>
struct StoredSettingsOf {
    /// A key written from `get` and read into `set`.
    template <class Get, class Set>
    static StoredSetting key(const char* name, QVariant defaultValue, Get get, Set set)
    {
        return {QString::fromLatin1(name), std::move(defaultValue), nullptr, saver(get), loader(set)};
    }
    /// A key whose default is asked anew at each read and write.
    template <class Get, class Set>
    static StoredSetting keyWithDefaultNow(const char* name, QVariant (*defaultNow)(), Get get, Set set)
    {
        return {QString::fromLatin1(name), QVariant(), defaultNow, saver(get), loader(set)};
    }
    /// A key that the designer writes and loading never reads.
    template <class Get>
    static StoredSetting writtenOnly(const char* name, QVariant defaultValue, Get get)
    {
        return {QString::fromLatin1(name), std::move(defaultValue), nullptr, saver(get), {}};
    }
    /// A loading step between two keys.
    static StoredSetting step(void (*run)(C&))
    {
        return {QString(), QVariant(), nullptr, {}, [run](DUControlBase& control, const QVariant&) {
                    run(static_cast<C&>(control));
                }};
    }

private:
    template <class Get>
    static std::function<QVariant(const DUControlBase&)> saver(Get get)
    {
        return [get](const DUControlBase& control) {
            const auto value = std::invoke(get, static_cast<const C&>(control));
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QVariant>)
                return value;
            else
                return QVariant::fromValue(value);
        };
    }
    template <class Set>
    static std::function<void(DUControlBase&, const QVariant&)> loader(Set set)
    {
        return [set](DUControlBase& control, const QVariant& stored) {
            if constexpr (std::is_member_function_pointer_v<Set>) {
                using Value = typename StoredSettingDetail::SetterArg<Set>::type;
                std::invoke(set, static_cast<C&>(control), stored.value<Value>());
            } else {
                set(static_cast<C&>(control), stored);
            }
        };
    }
};
