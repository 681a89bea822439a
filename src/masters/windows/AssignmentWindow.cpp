/*
 * Drives the assignment list of one chosen client or site. Enter in the box starts a lookup, the
 * answer arrives in InputData, and RefreshList hands the key and the checked view to the grid
 * source before the base class refreshes. The box's Tag is the only store of the choice, so a
 * change of text drops the choice, the rows and the view options together. A click on a row's
 * button toggles the pair through AssignmentRules and then repaints that row alone.
 */
#include "masters/windows/AssignmentWindow.h"

#include <QLabel>
#include <QRadioButton>

#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "masters/windows/AssignmentGrid.h"
#include "masters/windows/FrmClient_Search.h"
#include "masters/windows/FrmSite_Search.h"
#include "shell/RecordLookup.h"
#include "shell/SearchWindow.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

using AssignmentRules::Side;
using AssignmentRules::View;

/// The lookup of the chosen record: the text as typed, no offer to create a record that is not found.
LookupRequest lookupOf(Side side)
{
    LookupRequest request;
    if (side == Side::ClientSites) {
        request.searchWindow = [](QWidget* parent) { return std::make_unique<FrmClient_Search>(parent); };
        // The cast holds because the factory just above creates exactly this window type; the two
        // lambdas have to be changed together. The key -2 leaves the client search without a site
        // filter.
        request.setMode = [](SearchWindow& search, QWidget* entry, const QString& text) {
            static_cast<FrmClient_Search&>(search).SetFormMode(entry, text, -2);
        };
    } else {
        request.searchWindow = [](QWidget* parent) { return std::make_unique<FrmSite_Search>(parent); };
    }
    request.notFoundText = AssignmentRules::window(side).lookupNotFound;
    return request;
}

ListWindowDef assignmentList(Side side, std::shared_ptr<const GridSource> grid)
{
    const AssignmentRules::Window& w = AssignmentRules::window(side);
    ListWindowDef def;
    def.name = w.name;
    def.caption = w.caption;
    def.grid = std::move(grid);
    // The Tag is empty when the window opens, so a refresh at load would have no key to list.
    def.refreshOnLoad = false;
    return def;
}

}  // namespace

AssignmentWindow::AssignmentWindow(Side side, QWidget* parent)
    : AssignmentWindow(side, std::make_shared<AssignmentGrid>(side), parent)
{
}

// The base class and m_grid share one grid object, so a choice set through m_grid reaches the
// source that the list fills from. The base is initialised before the members, so its copy of the
// pointer is taken before the move empties the parameter.
AssignmentWindow::AssignmentWindow(Side side, std::shared_ptr<AssignmentGrid> grid, QWidget* parent)
    : ListWindow(assignmentList(side, grid), parent), m_side(side), m_grid(std::move(grid))
{
    buildControls();

    // The stored view selects its option; the options wait for a choice.
    const AssignmentRules::Window& w = AssignmentRules::window(side);
    const View view =
        AssignmentRules::viewFromSetting(GetSetting(g_sAppTitle, w.name, AssignmentRules::viewSettingKey(), QStringLiteral("0")));
    // setChecked does not emit clicked, so restoring the stored view neither saves it again nor
    // refreshes the list. The view's number doubles as the index of its button, as in checkedView.
    m_optSelect[size_t(view)]->setChecked(true);
    setViewsEnabled(false);
}

AssignmentWindow::~AssignmentWindow() = default;

void AssignmentWindow::buildControls()
{
    const AssignmentRules::Window& w = AssignmentRules::window(m_side);
    m_label = new QLabel(w.selectLabel, pnlTop(0));
    m_label->setObjectName(QStringLiteral("Label"));
    WindowParts::Place(m_label, 120, 105, 720, 270);
    m_txtSelect = new DUText(pnlTop(0));
    m_txtSelect->setObjectName(QStringLiteral("txtSelect"));
    m_txtSelect->setTag(QString());
    WindowParts::Place(m_txtSelect, 840, 60, 2205, 345);

    for (int i = 0; i < 3; ++i) {
        const AssignmentRules::ViewOption& option = w.views[size_t(i)];
        auto* button = new QRadioButton(option.caption, pnlTop(1));
        button->setObjectName(QStringLiteral("optSelect_%1").arg(i));
        // The option's text needs more room than its design height of 180 twips.
        WindowParts::Place(button, option.left, 105, option.width, 270);
        connect(button, &QRadioButton::clicked, this, [this, i] { viewClicked(i); });
        m_optSelect[size_t(i)] = button;
    }
    // Focus given to the window itself lands in the box, where the work begins.
    setFocusProxy(m_txtSelect);

    connect(m_txtSelect, &DUText::Change, this, &AssignmentWindow::selectChanged);
    connect(m_txtSelect, &DUText::KeyDown, this, [this](int& keyCode, int&) { selectKeyDown(keyCode); });
    connect(&spList(), &SpreadGrid::Click, this, &AssignmentWindow::gridClicked);
}

void AssignmentWindow::designSheet()
{
    SpreadGrid& grid = spList();
    grid.setMaxCols(m_grid->columnCount());
    for (int c = 1; c <= m_grid->columnCount(); ++c) {
        // Row 0 is the header row; the records start at row 1.
        grid.SetText(c, 0, m_grid->header(c));
        if (m_grid->width(c) > 0)
            grid.setColWidth(c, m_grid->width(c));
    }
    CommonSpreadDesign(grid, true, true, true, true, true);
    // The two hidden columns still carry data: gridClicked reads the row's key and its assigned
    // key from them.
    SetColHidden(grid, AssignmentGrid::kKeyCol, true);
    SetColHidden(grid, AssignmentGrid::kAssignedCol, true);
}

// An empty or non-numeric Tag converts to 0, which callers treat as nothing chosen.
qint64 AssignmentWindow::chosenKey() const
{
    return m_txtSelect->Tag().trimmed().toLongLong();
}

void AssignmentWindow::setViewsEnabled(bool enabled)
{
    for (QRadioButton* option : m_optSelect)
        option->setEnabled(enabled);
}

View AssignmentWindow::checkedView() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_optSelect[size_t(i)]->isChecked())
            return View(i);
    }
    return View::All;
}

// Runs on every change of the text, including one made by code, so a key never outlives the name
// it was chosen with.
void AssignmentWindow::selectChanged()
{
    m_txtSelect->setTag(QString());
    spList().setMaxRows(0);
    setViewsEnabled(false);
}

void AssignmentWindow::selectKeyDown(int& keyCode)
{
    // 13 is the key code of Enter; other keys pass through unchanged.
    if (keyCode != 13)
        return;
    LookupRecord(*this, m_txtSelect->Text(), lookupOf(m_side));
}

void AssignmentWindow::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    // Window names are compared without regard to case, and an answer from a window of the other
    // side is dropped.
    if (!frmTemp || frmTemp->objectName().toUpper() != AssignmentRules::window(m_side).searchWindow.toUpper())
        return;
    // The text goes in before the Tag, because its change runs selectChanged, which empties the
    // Tag. In the reverse order the new key would be lost and RefreshList would find nothing
    // chosen.
    m_txtSelect->setText(sName);
    m_txtSelect->setTag(QString::number(nCode));
    setViewsEnabled(true);
    RefreshList();
}

void AssignmentWindow::RefreshList()
{
    const qint64 chosen = chosenKey();
    if (chosen <= 1) {
        // A hidden window stays silent, so a refresh that comes before it is shown raises no
        // message box.
        if (isVisible()) {
            MsgPlain(AssignmentRules::window(m_side).nothingChosen);
            m_txtSelect->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // The grid source has to know the key and view before the base class refreshes, or the list
    // would show the previous choice.
    m_grid->setChoice(chosen, checkedView());
    ListWindow::RefreshList();
}

void AssignmentWindow::viewClicked(int index)
{
    // The view is stored even while the window is hidden; only the refresh waits for a visible
    // window.
    SaveSetting(g_sAppTitle, AssignmentRules::window(m_side).name, AssignmentRules::viewSettingKey(), QString::number(index));
    if (isVisible())
        RefreshList();
}

void AssignmentWindow::gridClicked(int col, int row)
{
    SpreadGrid& grid = spList();
    // Clicks on the header row, below the last row or in another column are ignored.
    if (col != AssignmentGrid::kButtonCol || row < 1 || row > grid.MaxRows())
        return;
    // A grid left from an earlier choice never takes a click without a chosen record.
    const qint64 chosen = chosenKey();
    if (chosen <= 1)
        return;
    // An empty cell converts to 0. For the row's key that ends the click below; for the assigned
    // key it means the pair is not assigned yet.
    const qint64 rowKey = grid.sheet().text(AssignmentGrid::kKeyCol, row).trimmed().toLongLong();
    const qint64 assignedTo = grid.sheet().text(AssignmentGrid::kAssignedCol, row).trimmed().toLongLong();
    if (rowKey <= 0)
        return;
    // The row changes only after the toggle reports success, so the grid does not run ahead of the
    // stored data. The view is not applied again: a row assigned while only unassigned ones are
    // listed stays visible until the next refresh.
    switch (AssignmentRules::toggle(m_side, chosen, rowKey, assignedTo)) {
    case AssignmentRules::Toggle::Assigned: AssignmentGrid::markRow(grid, row, chosen); break;
    case AssignmentRules::Toggle::Removed: AssignmentGrid::markRow(grid, row, 0); break;
    case AssignmentRules::Toggle::Unchanged:
    case AssignmentRules::Toggle::Failed: break;
    }
}
