#pragma once
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class SpreadGrid;

/// The report column chooser ("보고서용 컬럼설정"): the user ticks which visible columns of a grid are meant
/// for reports. The choice is kept in the calling window's layout file ("FormIni/<window name>.ini"),
/// section grid name + "_RPTCOL", one key per listed column (the column number) with "1" ticked or "0"
/// not ticked; a missing key counts as ticked. Opened modally through ExecDialog by command 4 of the grid
/// context menu.
class FrmSprRPTCol : public QDialog {
    Q_OBJECT
public:
    explicit FrmSprRPTCol(QWidget* parent = nullptr);

    /// Lists every visible column of grid sp of window Frm by its header text (hidden columns are not
    /// listed) and ticks the items from the stored choice: all of them when the window has no layout file.
    /// Leaves the grid's Row at 0 and its Col at the last column.
    void SetParam(QWidget* Frm, SpreadGrid* sp);

    /// Stores the ticks of the listed columns, says "저장을 완료하였습니다." and closes. The keys of columns
    /// not listed stay as they were. When the file cannot be written, an error box is shown and the
    /// window stays open with its changes.
    void cmdSave_Click();

    /// Closes (cmdClose, Esc, the close box); after a change the user is asked first and No keeps the
    /// window open. Closing releases the window and the grid.
    void done(int result) override;

    /// True after a tick changed while the window was shown, until it is saved.
    bool changed() const { return m_changed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chkAll_Click(bool checked);

    QPointer<QWidget> m_form;
    QPointer<SpreadGrid> m_grid;
    bool m_changed = false;
    QCheckBox* m_chkAll;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdClose;
    QListWidget* m_list;
    QLabel* m_label;
};
