#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "db/InUseGuard.h"
#include "shell/ChildWindow.h"
#include "shell/ListFilters.h"
#include "shell/WindowCalls.h"

class EditDialog;
class GridSource;
class SSPanel;
class SpreadGrid;
class chameleonButton;

/// What a list window of an entity is made of: the data its Part gives, declared once.
struct ListWindowDef {
    /// The window's name ("FrmUser_Admin"): its layout file, its print settings and the name its edit
    /// window knows it by.
    QString name;
    /// The caption ("사용자 관리"), also the title of its printout.
    QString caption;
    /// The grid: columns, the list's query and the read of one record by key.
    std::shared_ptr<const GridSource> grid;
    /// The in-use guards of a deletion, in the order they run.
    std::vector<InUseGuard> guards;
    /// Keys of built-in records, which are never deleted.
    QList<qint64> builtInKeys;
    /// Deletes the record of a key; the number of rows deleted. Throws AppError on failure. Empty for a
    /// list whose records are not deleted there: 삭제 is disabled and F4 does nothing.
    std::function<int(qint64 key)> remove;
    /// Makes a new instance of the entity's edit window, loaded, owned by the given parent. Empty for a
    /// list without an edit window: 추가 and 수정 are disabled, and F2, Enter and a double-click in the
    /// grid do nothing.
    std::function<EditDialog*(QWidget* parent)> editWindow;
    /// False for a list that opens empty: loading runs no query.
    bool refreshOnLoad = true;
    /// A query that finds nothing shows "검색된 결과가 없습니다." (while the window is visible);
    /// otherwise the grid just stays empty.
    bool reportNothingFound = true;
};

/// The list window of an entity (`Frm<Entity>_Admin`): an MDI child (ChildWindow) with one grid
/// `spList` of the records of the user's business place, and the buttons to query, add, edit, delete,
/// print and export. It opens at 15300 x 9195 twips before its layout file applies.
///
/// Keys: F5 조회, F2 추가, F4 삭제, F7 인쇄, F8 엑셀 wherever the focus is (each focuses its button
/// first); Alt+C 닫기, Alt+E 수정. In the grid Enter and a double-click edit the active row, the right
/// mouse button opens the grid's menu, other keys are the grid's shortcut keys, and column widths are
/// stored as they change.
///
/// An entity with more than the Part's common steps derives from it: more controls in the bars, its own
/// conditions in the grid source's query, further refusals of a deletion (deletionRefused).
class ListWindow : public ChildWindow, public SyncUpdateTarget {
    Q_OBJECT
public:
    explicit ListWindow(ListWindowDef def, QWidget* parent = nullptr);
    ~ListWindow() override;

    /// Re-reads one saved record into the grid: UpdateModeNew appends it as the new last row, any other
    /// mode rewrites the active row; the row becomes the active row. A record not found writes nothing
    /// (an appended row stays empty).
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override;

    /// Runs the query and fills the grid; afterwards row 1 is the active row. An empty result shows
    /// "검색된 결과가 없습니다." while the window is visible (not while it loads), unless the entity
    /// says otherwise (reportNothingFound). An entity whose query needs more than the business place (a
    /// chosen record) checks it first and then calls this; one whose list stays empty until the first
    /// query, or that adds a step after it (a total), overrides it too.
    virtual void RefreshList();
    /// Deletes the active row's record after its guards and the user's confirmation. Entities whose
    /// refusals come before the common ones (the kind of a row), or that add a step after it, give their
    /// own.
    virtual void RecDelete();
    /// 조회 and F5: RefreshList, unless the list's period (addPeriod) starts after it ends: then a box
    /// says so (ListFilters::RefuseReversedPeriod) and the grid keeps what it shows.
    void QueryList();
    /// 추가 and 수정: the entity's edit window, modal, for a new record or the active row's. Entities
    /// that refuse to edit some rows give their own 수정.
    void AddRecord();
    virtual void EditRecord();
    /// 인쇄 and 엑셀. Entities whose grid holds a row that is no record (an entry row) give their own.
    virtual void PrintList();
    virtual void ExportList();

    SpreadGrid& spList() const { return *m_spList; }
    const ListWindowDef& def() const { return m_def; }

protected:
    /// A refusal of the entity's own, checked after the guards and the built-in keys and before the
    /// question: shows its message and returns true to stop the deletion. None by default.
    virtual bool deletionRefused(qint64 key);
    /// Called when the edit window of 추가 or 수정 (mode UpdateModeNew or UpdateModeEdit) has closed,
    /// saved or not, before the grid gets the focus. Nothing by default.
    virtual void editWindowClosed(qint32 mode);
    /// True (the default) when Enter in the grid edits the active row; an entity whose grid is typed into
    /// leaves Enter to the grid.
    virtual bool enterEditsRow() const { return true; }
    /// Called when RefreshList has filled the grid (or emptied it after a failure), before any message
    /// about the result: entities show their totals of the rows here. Nothing by default.
    virtual void listRefreshed() {}
    /// The grid's design; the default is the source's columns with the house style and the key
    /// column hidden. Entities that hide more columns or give cell types add to it.
    virtual void designSheet();

    /// The three bars and the buttons, for entities that add controls.
    SSPanel* pnlTop(int index) const { return m_pnlTop[index]; }
    /// A bar of the list's total (ListFilters::AddTotal) below the two filter bars, the grid's bar moved
    /// down below it. Widths in twips; the bar as wide as the window opens unless barWidth is given.
    ListFilters::Total addTotalBar(int captionWidth, int boxWidth, int barWidth = 0);
    /// The list's period (ListFilters::AddPeriod), which 조회 checks before it queries.
    ListFilters::Period addPeriod(QWidget* bar, const QString& windowName, const QRect& boxTwips, int checkLeft,
                                  const QString& boxName = QStringLiteral("mbDate"));

    void formLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void arrange();
    /// The grid's bar at the given top (twips), reaching down to the bottom of the window as it opens,
    /// and the grid inside it.
    void placeGrid(int top);
    void connectGrid();
    /// Runs the guards; true when the record is in use (the guard has shown its message).
    bool inUse(qint64 key) const;
    void openEditWindow(qint32 mode, qint64 key);

    ListWindowDef m_def;
    SSPanel* m_pnlTop[3] = {};
    SpreadGrid* m_spList = nullptr;
    chameleonButton* m_btnClose = nullptr;
    chameleonButton* m_btnExcel = nullptr;
    chameleonButton* m_btnPrint = nullptr;
    chameleonButton* m_btnRecDel = nullptr;
    chameleonButton* m_btnRecEdit = nullptr;
    chameleonButton* m_btnRecAdd = nullptr;
    chameleonButton* m_btnQuery = nullptr;
    ListFilters::Period m_period;
};
