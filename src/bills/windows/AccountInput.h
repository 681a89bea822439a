#pragma once
#include <QString>

class QWidget;

/// The cash book as the picker of categories and items answers it: the picked value goes into the
/// category or item cell of its active row.
class AccountInputTarget {
public:
    virtual ~AccountInputTarget() = default;
    /// frmTemp is the picker that answers, sSelect the kind ("구분" or "항목"), sInputString the value.
    virtual void InputData(QWidget* frmTemp, const QString& sSelect, const QString& sInputString) = 0;
};

/// The two kinds of value the picker lists.
namespace AccountKind {
inline const QString kCategory = QStringLiteral("구분");
inline const QString kItem = QStringLiteral("항목");
}  // namespace AccountKind
