#pragma once
#include <QStringList>

#include "movements/rules/MovementDelete.h"
#include "shell/ListWindow.h"

class QComboBox;
class QLabel;

/// What the two movement lists (stock-ins and stock-outs, purchases and sales) share over the list
/// framework: they list the movements of their own two kinds, of all business places, and edit and
/// delete only rows of those kinds (the refusal comes first, an empty list included).
class MovementListWindow : public ListWindow {
    Q_OBJECT
public:
    /// Deletes the active row's movement (MovementDelete::RecDelete); a deleted row leaves the grid
    /// with no empty row behind and "자료를 삭제하였습니다." shows.
    void RecDelete() override;
    /// Edits the active row's movement; a row of another kind shows the list's refusal.
    void EditRecord() override;

    /// The kinds a choice of the kind list stands for: both of the list's kinds for "전체", else the
    /// one chosen.
    QStringList kindsOf(const QString& choice) const;

protected:
    /// kinds: the list's two kinds and its delete refusal; editRefusal: the refusal of an edit.
    MovementListWindow(ListWindowDef def, MovementDelete::ListKinds kinds, QString editRefusal, QWidget* parent);

    /// A kind list "전체" and the list's two kinds, "전체" chosen.
    QComboBox* makeKindCombo(QWidget* bar);
    /// A filter caption on a bar, right-aligned before its box (twips).
    static QLabel* filterCaption(QWidget* bar, const QString& text, int left, int width);

private:
    /// The kind in column 2 of the active row, empty when the grid has no rows.
    QString activeKind() const;

    MovementDelete::ListKinds m_kinds;
    QString m_editRefusal;
};
