/*
 * Builds a modal picker from a SearchWindowDef and answers the caller with one record. SetFormMode
 * stores the caller and the text, Refresh_Sheet has the grid source refill the grid, and
 * ChoiceValue reads key and name from a row, passes them to CallInputData and accepts. Buttons,
 * grid events and preview keys are further ways into these methods and into openEditWindow. The
 * constructor builds the controls, but a subclass must still call Form_Load before the window is
 * used.
 */
#include "shell/SearchWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "shell/EditDialog.h"
#include "shell/GridSource.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/SpreadCellAccess.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"

// The definition is moved into m_def, so the body reads only m_def. Form_Load is left to the
// subclass constructor because it calls the virtual designSheet, and an override is not reached
// while this base is being constructed.
SearchWindow::SearchWindow(SearchWindowDef def, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      KeyPreview(static_cast<QWidget&>(*this)), m_def(std::move(def))
{
    setObjectName(m_def.name);
    setWindowTitle(m_def.caption);
    setModal(true);
    // Opened by a lookup in the middle of the typing: the keys typed ahead were meant for the caller.
    TakeOnlyKeysPressedAfterShown(*this);
    WindowParts::SetDialogSize(*this, m_def.width, m_def.height);
    buildControls();
    connectGrid();
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::buildControls()
{
    const int inner = WindowParts::DialogInnerWidth(m_def.width);
    const int barWidth = inner - 120;
    m_pnlTop = WindowParts::Bar(this, QStringLiteral("pnlTop"));
    WindowParts::Place(m_pnlTop, 60, 60, barWidth, 480);
    m_pnlList = WindowParts::Bar(this, QStringLiteral("pnlList"));
    // The top bar ends at 60 + 480 = 540 twips; the list starts 45 below it and keeps 60 free at
    // the bottom.
    const int listHeight = WindowParts::DialogInnerHeight(m_def.height) - 585 - 60;
    WindowParts::Place(m_pnlList, 60, 585, barWidth, listHeight);

    m_spList = new SpreadGrid(m_pnlList);
    m_spList->setObjectName(QStringLiteral("spList"));
    WindowParts::Place(m_spList, 45, 45, barWidth - 105, listHeight - 105);

    // A search window without an edit window has no 추가 and 수정.
    const int buttonCount = m_def.editWindow ? 5 : 3;
    // Works back from the right edge: 90 twips of margin, the buttons, and 30 twips between
    // neighbours. Three buttons have two gaps, so 60; five have four, so 120. The text box further
    // down ends 90 before the first button.
    const int buttonsLeft = barWidth - 90 - buttonCount * WindowParts::kButtonWidth - (buttonCount - 1) * 30;
    m_label1 = new QLabel(QStringLiteral("검색(F3) :"), m_pnlTop);
    m_label1->setObjectName(QStringLiteral("Label1"));
    WindowParts::Place(m_label1, 120, 120, 1020, 255);
    m_txtinput = new QLineEdit(m_pnlTop);
    m_txtinput->setObjectName(QStringLiteral("txtinput"));
    QFont font(QStringLiteral("굴림"));
    font.setPointSizeF(9.75);
    m_txtinput->setFont(font);
    WindowParts::Place(m_txtinput, 1170, 90, buttonsLeft - 90 - 1170, 315);

    const auto button = [this, buttonsLeft](int index, const char* name, const QString& caption) {
        chameleonButton* b = WindowParts::Button(m_pnlTop, QString::fromLatin1(name), caption);
        b->move(Twips::toPixelsX(buttonsLeft + index * (WindowParts::kButtonWidth + 30)), Twips::toPixelsY(52));
        return b;
    };
    m_btnQuery = button(0, "btnQuery", QStringLiteral("조회 F5  "));
    m_btnSel = button(1, "btnSel", QStringLiteral("선택 &S   "));
    if (m_def.editWindow) {
        m_btnRecAdd = button(2, "btnRecAdd", QStringLiteral("추가 F2  "));
        m_btnRecEdit = button(3, "btnRecEdit", QStringLiteral("수정 &E   "));
        connect(m_btnRecAdd, &QPushButton::clicked, this, [this] { openEditWindow(UpdateModeNew, 0); });
        connect(m_btnRecEdit, &QPushButton::clicked, this, &SearchWindow::EditRecord);
    }
    // Close takes the last slot: index 4 of five buttons, or 2 of three, straight after the select
    // button.
    m_btnClose = button(buttonCount - 1, "btnClose", QStringLiteral("닫기 &C   "));
    // The add and edit buttons stay null without an edit window. Auto-default is off because Enter
    // in a QDialog could otherwise click one of these buttons.
    for (chameleonButton* b : {m_btnQuery, m_btnSel, m_btnRecAdd, m_btnRecEdit, m_btnClose}) {
        if (b)
            b->setAutoDefault(false);
    }

    connect(m_btnQuery, &QPushButton::clicked, this, &SearchWindow::Refresh_Sheet);
    connect(m_btnSel, &QPushButton::clicked, this, [this] { ChoiceValue(-1); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void SearchWindow::connectGrid()
{
    connect(m_spList, &SpreadGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode == 13) {
            keyCode = 0;
            ChoiceValue(-1);
        }
    });
    connect(m_spList, &SpreadGrid::DblClick, this, [this](int, int row) {
        // Rows below 1 are not records, and -1 would make ChoiceValue take the active row.
        if (row >= 1)
            ChoiceValue(row);
    });
    ConnectSearchGridServices(*this, *m_spList);
}

void ConnectSearchGridServices(QDialog& window, SpreadGrid& grid)
{
    QObject::connect(&grid, &SpreadGrid::MouseDown, &window, [&window, &grid](int button, int, int, int) {
        if (button == 2)
            ShowSheetMenu(window, grid, false, QString(), false, true);
    });
    QObject::connect(&grid, &SpreadGrid::ColWidthChanged, &window, [&window, &grid](int col1, int col2) {
        for (int c = col1; c <= col2; ++c)
            SaveColWidthIni(window, grid, c, QString(), -1);
    });
}

void SearchWindow::Form_Load()
{
    SetFormStyle(this, true);
    designSheet();
    m_txtinput->clear();
    WindowParts::CentreOnScreen(*this);
    LoadFormIni(*this, false, QString());
    // Recorded last, after centring and the layout file have had their effect, so that done
    // compares against the place the window starts from.
    m_position.record(*this);
}

void SearchWindow::designSheet()
{
    DesignSheet(*m_spList, *m_def.grid);
}

QString SearchWindow::standOf(int) const
{
    return {};
}

void SearchWindow::SetFormMode(QWidget* frmTemp, const QString& sInput)
{
    // A null caller keeps the one set before; the text is replaced either way.
    if (frmTemp)
        m_caller = frmTemp;
    m_txtinput->setText(sInput);
}

QString SearchWindow::searchText() const
{
    return m_txtinput->text();
}

int SearchWindow::rowCount() const
{
    return m_spList->MaxRows();
}

void SearchWindow::Refresh_Sheet()
{
    WaitCursor wait;
    m_spList->setReDraw(false);
    m_spList->setMaxRows(0);
    int count = 0;
    try {
        count = m_def.grid->fill(*m_spList);
    } catch (const AppError& error) {
        m_spList->setMaxRows(0);
        m_spList->setReDraw(true);
        ShowDBSearchFailure(error);
    }
    m_spList->SetActiveCell(1, 1);
    // The emptied grid is on screen before the message shows.
    m_spList->setReDraw(true);
    if (count <= 0 && isVisible())
        ShowFloatMsg(QStringLiteral("검색된 결과가 없습니다."), 500, 1);
}

void SearchWindow::ChoiceValue(int nRow)
{
    const int row = nRow == -1 ? m_spList->ActiveRow() : nRow;
    const qint64 key = GetSelCode(*m_spList, row);
    if (key == 0)
        return;
    const QString name = SpreadGetText(m_spList, 2, row);
    CallInputData(m_caller, m_def.answerList, this, key, name, standOf(row));
    accept();
}

void SearchWindow::SyncUpdate(qint32 eUpdateMode, qint64 nCode)
{
    SyncGridRow(*m_spList, *m_def.grid, eUpdateMode, nCode);
}

void SearchWindow::EditRecord()
{
    const qint64 key = GetSelCode(*m_spList, -2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
        m_spList->SetFocus();
        return;
    }
    openEditWindow(UpdateModeEdit, key);
}

void SearchWindow::openEditWindow(qint32 mode, qint64 key)
{
    // F2 reaches this even without an edit window; then only the focus returns to the grid.
    if (m_def.editWindow) {
        // The dialog is also a Qt child of this window. Deleting it at the end of the block takes
        // it off the parent's list, so closed edit windows do not pile up and none is deleted
        // twice.
        std::unique_ptr<EditDialog> dialog(m_def.editWindow(this));
        dialog->SetFormMode(mode, this, key, QString());
        ExecDialog(*dialog);
    }
    m_spList->SetFocus();
}

bool SearchWindow::previewKey(QKeyEvent& event)
{
    // Ctrl and Alt combinations pass on, so button mnemonics such as Alt+S keep working.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_F5: Refresh_Sheet(); return true;
    case Qt::Key_F2: openEditWindow(UpdateModeNew, 0); return true;
    case Qt::Key_Escape: return true;  // the search window has no key to close it
    default: return false;
    }
}

void SearchWindow::done(int result)
{
    // A lookup with a single match closes the window without ever showing it; its position is then
    // not saved.
    if (isVisible())
        m_position.saveIfChanged(*this);
    QDialog::done(result);
}
