#pragma once
#include <memory>

#include "goods/repo/ProductRepo.h"
#include "shell/ListWindow.h"

class DUText;
class QButtonGroup;
class QComboBox;
class QRadioButton;

/// The goods list "물품 관리": the goods, equipment and vehicles of the user's business place in 32
/// columns, filtered by class (cmbSelect), by a part of the name (txtSelect), by the view (optSelect:
/// all, goods only, vehicles only) and by the print mark (optSelect2: all, marked, unmarked); the
/// filters take effect at the next query (조회, F5).
///
/// Each view shows its own column set, chosen in the column-choice dialog ("ColumSet") and applied
/// whenever a view is chosen and when the dialog closes; columns 1 (key) and 19 (vehicle flag) never
/// show. A click on the print-mark button of a row (column 2) sets or clears the mark "표시" at once.
/// A deletion is refused while a voucher line, an older in/out record, a goods code equal to the key, a
/// cost record, an older goods snapshot, a movement or a repair refers to the goods.
///
/// The chosen view and print-mark options are kept per user (section FRMPRODUCT_ADMIN).
class FrmProduct_Admin final : public ListWindow {
    Q_OBJECT
public:
    explicit FrmProduct_Admin(QWidget* parent = nullptr);
    ~FrmProduct_Admin() override;

    /// Shows and hides the columns as the column set of a view says (with the progress window).
    void ApplyColumnSet(int view);
    /// Opens the column-choice dialog, then applies the current view's column set.
    void ShowColumnChoice();
    /// Toggles the print mark of a data row: "표시" becomes empty, empty becomes "표시".
    void TogglePrintMark(int row);

    /// The chosen view (0 when none is chosen) and print-mark option.
    int viewIndex() const;
    int printMarkIndex() const;
    /// The filters as the controls hold them, read by each query.
    ProductRepo::ListFilter currentFilter() const;

protected:
    void designSheet() override;
    void editWindowClosed(qint32 mode) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters();
    void LoadOptionValues();
    void FillClassCombo();
    void SelectComboText(const QString& text);
    /// Refills the class combo keeping the chosen class.
    void refillClassCombo();

    QComboBox* cmbSelect = nullptr;
    DUText* txtSelect = nullptr;
    QButtonGroup* m_view = nullptr;
    QButtonGroup* m_printMark = nullptr;
    chameleonButton* btnColumSet = nullptr;
};
