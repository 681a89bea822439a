#pragma once
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class SpreadGrid;

/// The grid's find dialog ("찾기"): finds the next cell holding a text, along the rows or down the columns
/// from the active cell, wrapping once to the start. Modal through ExecDialog (ShowFindInSheet). The last
/// text, direction and whole-cell tick are kept for the next opening while the program runs.
class FrmFindInSpread : public QDialog {
    Q_OBJECT
public:
    explicit FrmFindInSpread(QWidget* parent = nullptr);

    /// Binds the dialog to grid sp; the first searched column is 1 when MinCol is -1, the last the grid's
    /// present MaxCols when MaxCol is -1.
    void SetFormInit(SpreadGrid* sp, int MinCol, int MaxCol);
    /// Finds the next match (the Click of cmdFind, also Enter).
    void cmdFind_Click();

    void done(int result) override;

    /// Forgets the kept text, direction and tick (tests).
    static void resetKeptValues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// First visible-column match in row after column `after` up to m_lastCol, or -1.
    int searchRowVisible(int row, int after, const QString& text, int flag) const;

    QPointer<SpreadGrid> m_grid;
    int m_searchStart = 0;  // the column after which row searches begin
    int m_lastCol = 0;
    QLineEdit* m_txtFindWd;
    QComboBox* m_cboFindDir;
    QCheckBox* m_chkSameAll;
    QPushButton* m_cmdFind;
    QPushButton* m_cmdClose;
};
