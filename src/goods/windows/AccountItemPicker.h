#pragma once
#include <QString>
#include <functional>
#include <memory>

class QWidget;

/// The cash-book item picker `FrmAccount_Search` as the cost record dialog uses it: a modal picker of
/// the distinct categories or item names already used in the cash book. The picker belongs to the cash
/// book; it plugs in here with RegisterAccountItemPicker when the program starts.
///
/// Order of a lookup: make the picker, SetFormMode, Refresh_Sheet, then by rowCount: none, one
/// (ChoiceValue(1) at once, the picker never shown) or more (showModal). The picker hands the chosen
/// value to its caller through InputData2 (AccountItemInputTarget) while it is still open.
class AccountItemPicker {
public:
    virtual ~AccountItemPicker() = default;

    /// The picker as a window: the frmTemp of its callback, named "FrmAccount_Search".
    virtual QWidget* window() = 0;
    /// frmTemp becomes the caller when given; sSelect is the kind of value picked ("구분" the category,
    /// "항목" the item name); sInput is the search text.
    virtual void SetFormMode(QWidget* frmTemp, const QString& sSelect, const QString& sInput) = 0;
    /// Lists the distinct values of the kind that contain the search text (every value for an empty
    /// text), sorted; while the picker is hidden an empty result shows nothing.
    virtual void Refresh_Sheet() = 0;
    /// The number of values listed.
    virtual int rowCount() const = 0;
    /// Hands the value of a row (-1 the active row) to the caller and closes the picker.
    virtual void ChoiceValue(int nRow) = 0;
    /// Shows the picker modally until a choice or 닫기.
    virtual void showModal() = 0;
};

/// A window that takes a cash-book item name picked for it (the cost record dialog).
class AccountItemInputTarget {
public:
    virtual ~AccountItemInputTarget() = default;
    /// frmTemp is the picker that answers, sName the chosen value.
    virtual void InputData2(QWidget* frmTemp, const QString& sName) = 0;
};

/// Makes a cash-book item picker, loaded, owned by the given parent.
using AccountItemPickerFactory = std::function<std::unique_ptr<AccountItemPicker>(QWidget* parent)>;

/// Registers the cash book's picker (an empty factory removes it).
void RegisterAccountItemPicker(AccountItemPickerFactory factory);

/// A new picker, or nullptr while none is registered.
std::unique_ptr<AccountItemPicker> MakeAccountItemPicker(QWidget* parent);
