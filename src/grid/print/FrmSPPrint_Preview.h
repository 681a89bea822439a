#pragma once
#include <QDialog>
#include <QIcon>
#include <map>

class QLabel;
class QToolButton;
class SpreadPageView;

/// The grid print preview ("스프레드 인쇄 미리보기"): the printed pages of g_objPrintSheet under a bar of
/// buttons that page forward and back, switch the zoom, open the print dialog and the page setup, or
/// close. Shown modally by SpreadPreview, maximised.
///
/// While it is open, a grid whose first column merges equal cells gets a hidden first column tagged
/// "MERGE_COL" that numbers the rows by printed page, and the former first column merges only within
/// those numbers: its merged cells end at every page end. Closing the window takes the column out again.
class FrmSPPrint_Preview : public QDialog {
    Q_OBJECT
public:
    /// Bar columns of the buttons (and the page counter).
    enum BarColumn { ColNext = 2, ColPrevious = 4, ColZoom = 6, ColPrint = 8, ColSetup = 10, ColCounter = 14, ColClose = 16 };

    explicit FrmSPPrint_Preview(QWidget* parent = nullptr);
    ~FrmSPPrint_Preview() override;

    /// True once the print dialog has printed; SpreadPreview answers it.
    bool m_bPrintedOK = false;

    /// Activation (when the window is shown and when a dialog opened from it has closed): binds the
    /// pages to the grid anew, numbers the page-number column, and updates the page counter.
    void Form_Activate();
    /// The press of the bar's button in column col; a disabled button does nothing.
    void ButtonCellClicked(int col);

    bool isButtonEnabled(int col) const;
    /// The page counter: "Page " current " of " count.
    QString pageCounterText() const;
    /// The tip the bar shows for column col: an enabled button's caption, the counter's text, else "".
    QString textTip(int col) const;
    SpreadPageView* pageView() const { return m_view; }

    /// Unloads the window: the page-number column leaves the grid.
    void done(int result) override;

private:
    void SetupToolbar();
    void DisableButton(int col, int picture);
    void EnableButton(int col, int picture);
    void setButtonPicture(int col, int picture, bool enabled);
    void UpdatePageCount();
    void numberPages();
    void removePageNumberColumn();
    void openPrintDialog();
    void openPageSetup();

    QWidget* m_bar = nullptr;
    std::map<int, QToolButton*> m_buttons;
    QLabel* m_counter = nullptr;
    SpreadPageView* m_view = nullptr;
    int m_savedMerge = 0;
    bool m_unloaded = false;
};
