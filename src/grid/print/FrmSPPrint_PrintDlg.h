#pragma once
#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class FrmSPPrint_Preview;

/// The print dialog of the grid print preview ("Print"): the print range (all, the selected cells, the
/// current page, pages from-to), the nine print options, and printing. Each option is stored for the
/// window at the click and set on the grid at once.
class FrmSPPrint_PrintDlg : public QDialog {
    Q_OBJECT
public:
    /// preview: the preview the dialog was opened from; printing closes it.
    explicit FrmSPPrint_PrintDlg(FrmSPPrint_Preview* preview, QWidget* parent = nullptr);

    /// Sets the print range from the dialog and prints. False when the printer could not be opened.
    bool PrintSpread();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void optionClicked(int option);
    void rangeChosen();
    void pageBoxKeyReleased(QLineEdit* box);
    void printClicked();
    void printerSetupClicked();
    void pageSetupClicked();

    FrmSPPrint_Preview* m_preview;
    bool m_loading = true;
    std::array<QRadioButton*, 4> m_range{};
    std::array<QLineEdit*, 2> m_pages{};
    std::array<QCheckBox*, 9> m_options{};
    QPushButton* m_print = nullptr;
};
