#pragma once
#include <array>
#include <memory>

#include "masters/rules/AssignmentRules.h"
#include "shell/ListWindow.h"
#include "shell/WindowCalls.h"

class AssignmentGrid;
class DUText;
class QLabel;
class QRadioButton;

/// The two mirrored client-site windows, one class set apart by its side (AssignmentRules::window):
/// `FrmClient_Site` "거래처 - 현장 관리" (one client, the sites of the business place) and
/// `FrmSite_Client` "현장 - 거래처 관리" (one site, the clients). A click on a row's "투입여부" button
/// assigns the pair or removes its assignment at once.
///
/// The window stands on the list window: its print, Excel, close and query buttons, keys, grid menu
/// and saved layout. It has no edit window: 추가, 수정 and 삭제 are disabled, and F2, F4, Enter and a
/// double-click in the grid do nothing. It opens empty.
///
/// The chosen record: its name is the text of `txtSelect`, its key the box's Tag; a Tag whose number is
/// not above 1 means nothing is chosen. Enter in the box looks the text up, as typed, through the side's
/// search window (FrmClient_Search with no site filter, or FrmSite_Search, which offers managed sites
/// only): one match is taken at once, several show the search window, no match shows the side's
/// not-found box and the box keeps its text; the choice comes back through InputData. Any change of the box's text empties the
/// Tag and the grid and disables the view options.
///
/// The view options `optSelect(0..2)` (all, assigned, not assigned) are stored per window under the
/// application title, section the window's name, key "검색조건_RadioButton".
class AssignmentWindow final : public ListWindow, public InputDataTarget {
    Q_OBJECT
public:
    explicit AssignmentWindow(AssignmentRules::Side side, QWidget* parent = nullptr);
    ~AssignmentWindow() override;

    /// Takes the record chosen in the side's search window (any other window changes nothing): the name
    /// into the box, then the key into its Tag; enables the view options and refreshes the list.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

    /// With nothing chosen: while the window is visible the side's "...정상적으로 입력되지 않았습니다." box
    /// and the focus into the box, the grid untouched. Otherwise the list of the chosen record in the
    /// checked view.
    void RefreshList() override;

    /// The chosen key: the number value of the box's Tag (0 or 1: nothing chosen).
    qint64 chosenKey() const;
    AssignmentRules::Side side() const { return m_side; }

protected:
    /// The house style with every option on; the listed key (2) and the assigned key (12) hidden.
    void designSheet() override;

private:
    AssignmentWindow(AssignmentRules::Side side, std::shared_ptr<AssignmentGrid> grid, QWidget* parent);
    void buildControls();
    void selectChanged();
    void selectKeyDown(int& keyCode);
    void viewClicked(int index);
    void gridClicked(int col, int row);
    void setViewsEnabled(bool enabled);
    AssignmentRules::View checkedView() const;

    AssignmentRules::Side m_side;
    std::shared_ptr<AssignmentGrid> m_grid;
    QLabel* m_label = nullptr;
    DUText* m_txtSelect = nullptr;
    std::array<QRadioButton*, 3> m_optSelect{};
};
