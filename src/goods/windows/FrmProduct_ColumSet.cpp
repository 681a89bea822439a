/*
 * Lets the user tick, for each view of the goods list, which grid columns that view shows. The
 * constructor stacks one checkable list per view in the same place, and the combo only raises the
 * chosen one, so ticks in the covered lists survive a change of view. SetFormMode has to run after
 * construction, because the lists take their entries from the calling window's grid headers and
 * their ticks from GoodsColumnSet. Saving gathers the ticks of all the lists in one call and
 * accepts the dialog, while Esc or the close button rejects it and stores nothing.
 */
#include "goods/windows/FrmProduct_ColumSet.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>

#include "core/modMsgBox.h"
#include "goods/rules/GoodsColumnSet.h"
#include "grid/SpreadGrid.h"
#include "shell/WindowParts.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

constexpr int kWidth = 4920;
constexpr int kHeight = 7155;

}  // namespace

FrmProduct_ColumSet::FrmProduct_ColumSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      KeyPreview(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("FrmProduct_ColumSet"));
    setWindowTitle(QStringLiteral("Colum Set"));
    setModal(true);
    WindowParts::SetDialogSize(*this, kWidth, kHeight);
    const int inner = WindowParts::DialogInnerWidth(kWidth);
    const int innerHeight = WindowParts::DialogInnerHeight(kHeight);

    SSPanel* top = WindowParts::Bar(this, QStringLiteral("pnlTop"));
    WindowParts::Place(top, 60, 60, inner - 120, 480);
    SSPanel* label = WindowParts::Label(top, QStringLiteral("pnlLabel"), QStringLiteral("*검색조건"));
    WindowParts::Place(label, 75, 75, 1200, 330);
    cmbSelect = new QComboBox(top);
    cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    WindowParts::Place(cmbSelect, 1305, 75, inner - 120 - 1305 - 75, 330);

    const int listTop = 585;
    const int buttonBar = 540;
    // The list takes what the fixed parts leave over: 585 above it, a gap of 45, the 540 button
    // bar and 60 below, so the inner height less 1230.
    const int listHeight = innerHeight - listTop - 45 - buttonBar - 60;
    // The panels share one rectangle, so only the raised one can be seen. The member arrays hold
    // three entries, which kViewCount must not exceed.
    for (int view = 0; view < GoodsColumnSet::kViewCount; ++view) {
        SSPanel* panel = WindowParts::Bar(this, QStringLiteral("pnlSelect_%1").arg(view));
        WindowParts::Place(panel, 60, listTop, inner - 120, listHeight);
        auto* list = new QListWidget(panel);
        list->setObjectName(QStringLiteral("listColum_%1").arg(view));
        WindowParts::Place(list, 45, 45, inner - 120 - 90, listHeight - 90);
        m_panels[size_t(view)] = panel;
        m_lists[size_t(view)] = list;
    }

    SSPanel* buttons = WindowParts::Bar(this, QStringLiteral("pnlButton"));
    WindowParts::Place(buttons, 60, innerHeight - buttonBar - 60, inner - 120, buttonBar);
    btnClose = WindowParts::Button(buttons, QStringLiteral("btnClose"), QStringLiteral("닫기 &C   "));
    btnSave = WindowParts::Button(buttons, QStringLiteral("btnSave"), QStringLiteral("저장 F2  "));
    const int closeLeft = inner - 120 - 90 - WindowParts::kButtonWidth;
    WindowParts::Place(btnClose, closeLeft, 75, WindowParts::kButtonWidth, WindowParts::kButtonHeight);
    WindowParts::Place(btnSave, closeLeft - 30 - WindowParts::kButtonWidth, 75, WindowParts::kButtonWidth,
                       WindowParts::kButtonHeight);
    // Without auto-default, Enter in a list or the combo presses neither button.
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);

    connect(btnSave, &QPushButton::clicked, this, &FrmProduct_ColumSet::save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // An emptied combo reports index -1, which names no view and is skipped.
    connect(cmbSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            showView(cmbSelect->itemData(index).toInt());
    });
    bindKey(Qt::Key_F2, btnSave);

    SetFormStyle(this, true);
    WindowParts::CentreOnScreen(*this);
    // Filling the combo fires the handler connected above, and showView then needs the panels and
    // lists in place.
    FillViewCombo();
}

// Each entry carries its view number as item data. showView and the column sets work with that
// number, not with the position in the combo.
void FrmProduct_ColumSet::FillViewCombo()
{
    cmbSelect->clear();
    cmbSelect->addItem(QStringLiteral("모두보기"), 0);
    cmbSelect->addItem(QStringLiteral("물품만 보기"), 1);
    cmbSelect->addItem(QStringLiteral("차량만 보기"), 2);
    cmbSelect->setCurrentIndex(0);
}

void FrmProduct_ColumSet::showView(int view)
{
    if (view < 0 || view >= GoodsColumnSet::kViewCount)
        return;
    m_panels[size_t(view)]->raise();
    m_lists[size_t(view)]->setFocus(Qt::OtherFocusReason);
}

// Each call refills the lists, so ticks not yet stored are lost.
void FrmProduct_ColumSet::SetFormMode(QWidget* frmTemp)
{
    if (frmTemp)
        m_caller = frmTemp;
    LoadColumnList();
    // Refilling does not change the combo's index and so sends no signal; the view is raised here
    // directly.
    showView(cmbSelect->currentData().toInt());
}

void FrmProduct_ColumSet::LoadColumnList()
{
    // Clearing comes before the grid lookup, so a caller that is gone or has no spList leaves
    // empty lists, not old entries.
    for (QListWidget* list : m_lists)
        list->clear();
    const auto* grid = m_caller ? m_caller->findChild<SpreadGrid*>(QStringLiteral("spList")) : nullptr;
    if (!grid)
        return;
    for (int col = 1; col <= grid->MaxCols(); ++col) {
        const QString header = grid->sheet().text(col, 0);
        if (!GoodsColumnSet::IsSelectable(header))
            continue;
        for (int view = 0; view < GoodsColumnSet::kViewCount; ++view) {
            // Passing the list as parent appends the item and gives the list ownership. The header
            // text is the column's identity here and in SaveColumnSet.
            auto* item = new QListWidgetItem(header, m_lists[size_t(view)]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(GoodsColumnSet::IsShown(view, header) ? Qt::Checked : Qt::Unchecked);
        }
    }
    for (QListWidget* list : m_lists)
        list->setCurrentRow(list->count() > 0 ? 0 : -1);
}

bool FrmProduct_ColumSet::SaveColumnSet()
{
    std::vector<GoodsColumnSet::Choice> choices;
    for (int view = 0; view < GoodsColumnSet::kViewCount; ++view) {
        const QListWidget* list = m_lists[size_t(view)];
        for (int i = 0; i < list->count(); ++i)
            choices.push_back({view, list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
    }
    GoodsColumnSet::StoreAll(choices);
    return true;
}

void FrmProduct_ColumSet::save()
{
    // Storing comes before accept(), so the choices are in place when the caller goes on.
    SaveColumnSet();
    ShowFloatMsg(QStringLiteral("자료가 저장되었습니다."), 500, 1);
    accept();
}

bool FrmProduct_ColumSet::previewKey(QKeyEvent& event)
{
    // Shift+Esc closes too; only Ctrl or Alt sends Esc on to the base handling.
    if (event.key() == Qt::Key_Escape && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        reject();
        return true;
    }
    return KeyPreview::previewKey(event);
}
