#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "shell/KeyPreview.h"
#include "shell/WindowCalls.h"
#include "shell/WindowParts.h"

class EditDialog;
class GridSource;
class QLabel;
class QLineEdit;
class SSPanel;
class SpreadGrid;
class chameleonButton;

/// What a search window of an entity is made of: the data its Part gives.
struct SearchWindowDef {
    /// The window's name ("FrmUser_Search") and caption ("사용자 검색").
    QString name;
    QString caption;
    /// The grid: column 1 the key, column 2 the name handed back; the query reads the search text
    /// (SearchWindow::searchText) and the entity's stored filters.
    std::shared_ptr<const GridSource> grid;
    /// The callers handed the chosen record by InputData (the answer list).
    CallerNames answerList;
    /// Makes a new instance of the entity's edit window for 추가 and 수정, loaded, owned by the parent.
    std::function<EditDialog*(QWidget* parent)> editWindow;
    /// Outer size of the dialog in twips.
    int width = 10230;
    int height = 7080;
};

/// The search window of an entity (`Frm<Entity>_Search`): a modal picker that finds records by a typed
/// text and hands the chosen one to the window that asked.
///
/// Order of a call: the caller makes the window (which loads at the end of its constructor; loading runs
/// no query), calls SetFormMode (the entity's overload adds its filters), Refresh_Sheet, and shows it
/// with ExecDialog, unless the lookup rule takes a single row at once (RecordLookup.h). ChoiceValue hands
/// the row to the caller when its name is in the answer list, and closes the window.
///
/// Keys: F5 조회, Alt+S 선택, F2 추가, Alt+E 수정, Alt+C 닫기 (the caller receives nothing); Enter and a
/// double-click in the grid choose. Esc does nothing, and the grid has no shortcut keys.
class SearchWindow : public QDialog, public KeyPreview, public SyncUpdateTarget {
    Q_OBJECT
public:
    ~SearchWindow() override;

    /// The caller (when given) and the search text.
    void SetFormMode(QWidget* frmTemp, const QString& sInput);
    /// Runs the search query and fills the grid; afterwards row 1 is the active row. An empty result
    /// shows "검색된 결과가 없습니다." only while the window is visible.
    void Refresh_Sheet();
    /// Hands the record of a row (-1 the active row) to the caller and closes the window. A row without a
    /// record (an empty list) hands nothing back and leaves the window open.
    virtual void ChoiceValue(int nRow);
    /// As the list's, on the search grid.
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override;

    /// Rows in the grid after the last query.
    int rowCount() const;
    QString searchText() const;
    QWidget* Caller() const { return m_caller; }
    SpreadGrid& spList() const { return *m_spList; }
    const SearchWindowDef& def() const { return m_def; }

    bool previewKey(QKeyEvent& event) override;

protected:
    SearchWindow(SearchWindowDef def, QWidget* parent);

    /// The loading: house style, the grid's design, an empty search box, the layout file, the position
    /// recorded. The entity calls it last in its constructor.
    void Form_Load();
    /// The standard handed back with a product; empty for other records.
    virtual QString standOf(int row) const;
    /// The grid's design (as the list's).
    virtual void designSheet();

    /// The top bar with the search label and box, for entities that add controls to it.
    SSPanel* pnlTop() const { return m_pnlTop; }
    QLabel* label1() const { return m_label1; }
    QLineEdit* txtinput() const { return m_txtinput; }

    void done(int result) override;

private:
    void buildControls();
    void connectGrid();
    void openEditWindow(qint32 mode, qint64 key);
    void EditRecord();

    SearchWindowDef m_def;
    QPointer<QWidget> m_caller;
    SSPanel* m_pnlTop = nullptr;
    SSPanel* m_pnlList = nullptr;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_txtinput = nullptr;
    SpreadGrid* m_spList = nullptr;
    chameleonButton* m_btnQuery = nullptr;
    chameleonButton* m_btnSel = nullptr;
    chameleonButton* m_btnRecAdd = nullptr;
    chameleonButton* m_btnRecEdit = nullptr;
    chameleonButton* m_btnClose = nullptr;
    FormPosition m_position;
};

/// The grid services of a search window's list: the right-click menu of the sheet, and column widths
/// kept when the user drags them. For search windows that keep their own grid.
void ConnectSearchGridServices(QDialog& window, SpreadGrid& grid);
