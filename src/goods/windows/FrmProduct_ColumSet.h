#pragma once
#include <QDialog>
#include <QPointer>
#include <array>

#include "shell/KeyPreview.h"

class QComboBox;
class QListWidget;
class SSPanel;
class chameleonButton;

/// The column choice of the goods list, "Colum Set": for each of the list's three views a list of the
/// 30 columns it may show (every column but the key and the vehicle flag), ticked when the view shows
/// it. 저장 (F2) stores all 90 choices and closes; 닫기 (Esc) closes without storing. It always opens on
/// the first view; the list applies its current view's set when the dialog has closed.
class FrmProduct_ColumSet final : public QDialog, public KeyPreview {
    Q_OBJECT
public:
    explicit FrmProduct_ColumSet(QWidget* parent = nullptr);

    /// Takes the calling list window (which owns the grid spList, whose headers the lists offer; a
    /// missing window leaves the earlier one) and fills the three lists from the stored column sets.
    void SetFormMode(QWidget* frmTemp);

    /// Stores, for every offered column and every view, whether it is ticked.
    bool SaveColumnSet();

    bool previewKey(QKeyEvent& event) override;

    /// The list of a view.
    QListWidget* listColum(int view) const { return m_lists[size_t(view)]; }

private:
    void FillViewCombo();
    void LoadColumnList();
    void showView(int view);
    void save();

    QPointer<QWidget> m_caller;
    QComboBox* cmbSelect = nullptr;
    std::array<SSPanel*, 3> m_panels{};
    std::array<QListWidget*, 3> m_lists{};
    chameleonButton* btnSave = nullptr;
    chameleonButton* btnClose = nullptr;
};
