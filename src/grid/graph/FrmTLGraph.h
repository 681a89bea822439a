#pragma once
#include <QWidget>

class chameleonButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SSPanel;
class ucTLGraph;

/// The graph window ("그래프"): a series of labelled values as a bar or line graph, page by page, with
/// display switches, two colours, a print title and printing. Every choice the user makes is saved at
/// once (settings "탈보GraphOCX" / "Config", and the title under the application title / "Config_Form")
/// and comes back at the next opening.
///
/// A caller fills it with ClearGraph, AddData for each point and ReDrawGraph, then shows it (Show).
/// While the window is not yet visible its change handlers do nothing, so loading saves nothing.
class FrmTLGraph : public QWidget {
    Q_OBJECT
public:
    explicit FrmTLGraph(QWidget* parent = nullptr);

    /// "총 <n>건" with the number of points, then the refresh.
    void ReDrawGraph();
    /// Empties the point count label and drops every point.
    void ClearGraph();
    /// Appends one point.
    void AddData(double fData, const QString& sName);

    /// Shows the window maximised.
    void Show();

    ucTLGraph* graph() const { return m_graph; }
    int currentPage() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTopBar();
    void buildSecondRow();
    void loadSettings();
    void Form_Resize();
    void Refresh();
    void UpdatePageButtons();
    void MovePage(int index);
    void GraphTypeChosen();
    void DataUnitChosen();
    void SwitchClicked(int index);
    void NumberChanged(int index);
    void TitleChanged();
    void ColorClicked(int index);
    void btnPrint_Click();
    bool handleKey(int key);

    SSPanel* m_pnlTop;
    SSPanel* m_pnlList;
    QWidget* m_picBoard;
    ucTLGraph* m_graph;
    QPushButton* m_cmdMovePage[2];
    QLabel* m_lblPage;
    QLabel* m_lblDataCnt;
    QLineEdit* m_htMax[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_cmdRefresh;
    QComboBox* m_cboGraphType;
    QComboBox* m_cboUnit;
    chameleonButton* m_btnColor[2];
    QCheckBox* m_chkGrpStat[4];
    QLineEdit* m_txtTitle;
    chameleonButton* m_btnPrint;
    chameleonButton* m_btnClose;
    int m_page = 1;
    bool m_skipNumberChange = false;
};
