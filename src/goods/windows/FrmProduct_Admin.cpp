/*
 * Sets up the goods list on ListWindow with filters for class, name, view and print mark, which
 * currentFilter() gathers when the grid source asks. The view option has two uses: it is a query
 * condition, and through ApplyColumnSet it decides which columns are shown. Both option groups are
 * saved as soon as they change and read back by LoadOptionValues. A click in the mark column goes
 * to the database first and to the grid afterwards. The class list is read again after a click on
 * delete and after the edit window closes.
 */
#include "goods/windows/FrmProduct_Admin.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "goods/rules/GoodsColumnSet.h"
#include "goods/windows/FrmProduct_ColumSet.h"
#include "goods/windows/FrmProduct_Sub.h"
#include "goods/windows/GoodsListGrid.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/WindowParts.h"
#include "ui/DialogService.h"
#include "ui/FrmProgress.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

const QString kAllClasses = QStringLiteral("모두보기");
const QString kSection = QStringLiteral("FRMPRODUCT_ADMIN");
const QString kViewKey = QStringLiteral("FRMPRODUCT_ADMIN_OPTVALUE");
const QString kPrintMarkKey = QStringLiteral("FRMPRODUCT_ADMIN_OPTVALUE2");
const QString kMarked = QStringLiteral("표시");

constexpr int kFrozenColumns = 5;

/// The position of the ColumSet button from the right edge of the second bar.
constexpr int kColumSetIndex = 5;

// Runs while the base class is being constructed, when the filter boxes do not exist yet. The
// lambda therefore only keeps the window pointer and calls currentFilter() when a query needs it.
ListWindowDef goodsList(FrmProduct_Admin* window)
{
    return {QStringLiteral("FrmProduct_Admin"),
            QStringLiteral("물품 관리"),
            std::make_shared<GoodsListGrid>([window] { return window->currentFilter(); }),
            ProductRepo::deleteGuards(),
            {1},
            &ProductRepo::remove,
            [](QWidget* parent) -> EditDialog* { return new FrmProduct_Sub(parent); }};
}

/// An option group under its label panel, left to right, in a bar (twips).
QButtonGroup* optionGroup(QWidget* bar, const QString& name, const QString& caption, int left, int labelWidth,
                          std::initializer_list<std::pair<const char*, int>> options)
{
    SSPanel* label = WindowParts::Label(bar, QStringLiteral("lbl") + name, caption);
    WindowParts::Place(label, left, 75, labelWidth, 330);
    auto* group = new QButtonGroup(bar);
    // The options start 60 after the label, and each moves the next one on by its own width. For
    // the print marks that is 60 + 1200 + 60 = 1320, then 2520 and 3720, ending at 5100 within the
    // bar's 5220.
    int x = left + labelWidth + 60;
    // The ids 0, 1, 2 follow the order of the options. They go into the filter and into the saved
    // settings, so reordering the texts would change what a stored number means.
    int id = 0;
    for (const auto& [text, width] : options) {
        auto* option = new QRadioButton(QString::fromUtf8(text), bar);
        option->setObjectName(name + QStringLiteral("_%1").arg(id));
        WindowParts::Place(option, x, 90, width, 300);
        group->addButton(option, id++);
        x += width;
    }
    return group;
}

}  // namespace

FrmProduct_Admin::FrmProduct_Admin(QWidget* parent) : ListWindow(goodsList(this), parent)
{
    buildFilters();
}

FrmProduct_Admin::~FrmProduct_Admin() = default;

void FrmProduct_Admin::buildFilters()
{
    SSPanel* top = pnlTop(0);
    auto* classLabel = new QLabel(QStringLiteral("물품분류 : "), top);
    classLabel->setObjectName(QStringLiteral("lblSelect"));
    WindowParts::Place(classLabel, 120, 120, 1020, 255);
    cmbSelect = new QComboBox(top);
    cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    WindowParts::Place(cmbSelect, 1140, 75, 1800, 330);
    auto* nameLabel = new QLabel(QStringLiteral("물품명 : "), top);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    WindowParts::Place(nameLabel, 3060, 120, 840, 255);
    txtSelect = new DUText(top);
    txtSelect->setObjectName(QStringLiteral("txtSelect"));
    WindowParts::Place(txtSelect, 3900, 75, 1800, 330);

    // The print-mark options stand in a bar of their own, which keeps its width.
    SSPanel* markBar = WindowParts::Bar(top, QStringLiteral("pnlTop_3"));
    WindowParts::Place(markBar, 5880, 0, 5220, 480);
    m_printMark = optionGroup(markBar, QStringLiteral("optSelect2"), QStringLiteral(" 정산집계표"), 60, 1200,
                              {{"모두보기", 1200}, {"표시만", 1200}, {"미표시만", 1380}});
    m_view = optionGroup(pnlTop(1), QStringLiteral("optSelect"), QStringLiteral(" 물품, 차량"), 60, 1200,
                         {{"모두보기", 1200}, {"물품만보기", 1380}, {"차량만보기", 1380}});

    btnColumSet = WindowParts::Button(pnlTop(1), QStringLiteral("btnColumSet"), QStringLiteral("ColumSet"));
    // Just the height is settled here; resizeEvent gives the button its place from the right edge.
    btnColumSet->move(0, Twips::toPixelsY(45));
    connect(btnColumSet, &QPushButton::clicked, this, &FrmProduct_Admin::ShowColumnChoice);

    // A change of option raises this twice, once for the button that goes off and once for the one
    // that comes on. Handling the second alone applies the columns once and saves the new id.
    connect(m_view, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        ApplyColumnSet(id);
        SaveSetting(g_sAppTitle, kSection, kViewKey, QString::number(id));
    });
    // The print mark has no columns to switch; the choice is saved here and takes effect with the
    // next query, through printMarkIndex().
    connect(m_printMark, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            SaveSetting(g_sAppTitle, kSection, kPrintMarkKey, QString::number(id));
    });
    connect(&spList(), &SpreadGrid::Click, this, [this](int col, int row) {
        if (col == GoodsListGrid::kMarkColumn)
            TogglePrintMark(row);
    });
    // After a deletion the class list follows the goods that are left.
    if (auto* del = findChild<chameleonButton*>(QStringLiteral("btnRecDel")))
        connect(del, &QPushButton::clicked, this, [this] {
            refillClassCombo();
            spList().SetFocus();
        });
}

ProductRepo::ListFilter FrmProduct_Admin::currentFilter() const
{
    ProductRepo::ListFilter filter;
    filter.officeCode = g_nOfficeCode;
    filter.nameContains = txtSelect->Text();
    if (cmbSelect->currentText() != kAllClasses)
        filter.className = cmbSelect->currentText();
    filter.view = viewIndex();
    filter.printMark = printMarkIndex();
    return filter;
}

int FrmProduct_Admin::viewIndex() const
{
    // checkedId() is -1 while no option is checked, as before LoadOptionValues has run; that
    // counts as 0, "모두보기".
    return qMax(0, m_view->checkedId());
}

int FrmProduct_Admin::printMarkIndex() const
{
    return qMax(0, m_printMark->checkedId());
}

void FrmProduct_Admin::designSheet()
{
    ListWindow::designSheet();
    SpreadGrid& grid = spList();
    SetColHidden(grid, GoodsListGrid::kCarColumn, true);
    grid.setFrozenColCount(kFrozenColumns);
    // setCellType takes no position of its own, so column and row are set first; row -1 stands for
    // the whole column.
    grid.setCol(GoodsListGrid::kMarkColumn);
    grid.setRow(-1);
    grid.setCellType(Spread::CellTypeButton);
    for (int col : GoodsListGrid::NumberColumns())
        SetNumberCell(grid, col, 0, true, -1, true, false);
    // Comes after the grid's design, because checking the stored view runs ApplyColumnSet, which
    // goes by the column headings.
    LoadOptionValues();
    // FillClassCombo leaves nothing chosen, so the window starts on the first entry, "모두보기".
    cmbSelect->setCurrentIndex(0);
}

void FrmProduct_Admin::LoadOptionValues()
{
    FillClassCombo();
    // A missing entry or a text that is no number gives 0, and so does a number outside 0 to 2:
    // "2" stays 2, "7" becomes 0. Without the range test button() would return a null pointer for
    // such an id, and the calls below would use it.
    const auto stored = [](const QString& key) {
        const int index = GetSetting(g_sAppTitle, kSection, key, QStringLiteral("0")).toInt();
        return index >= 0 && index <= 2 ? index : 0;
    };
    // Checking the button raises idToggled, so the columns of the stored view are applied here
    // without a call of their own.
    m_view->button(stored(kViewKey))->setChecked(true);
    m_printMark->button(stored(kPrintMarkKey))->setChecked(true);
}

void FrmProduct_Admin::FillClassCombo()
{
    cmbSelect->clear();
    cmbSelect->addItem(kAllClasses);
    try {
        cmbSelect->addItems(ProductRepo::classNames(g_nOfficeCode));
    } catch (const AppError& error) {
        // After a failed read the list holds "모두보기" alone and the window stays usable.
        ShowDBQueryFailure(error);
    }
    // Nothing is chosen on purpose: designSheet takes the first entry, refillClassCombo the class
    // it noted.
    cmbSelect->setCurrentIndex(-1);
}

void FrmProduct_Admin::SelectComboText(const QString& text)
{
    if (text.isEmpty())
        return;
    const int index = cmbSelect->findText(text, Qt::MatchExactly);
    cmbSelect->setCurrentIndex(index >= 0 ? index : cmbSelect->count() - 1);
}

void FrmProduct_Admin::refillClassCombo()
{
    // Noted before the refill, because FillClassCombo clears the box and the choice with it.
    const QString noted = cmbSelect->currentText();
    FillClassCombo();
    SelectComboText(noted);
}

// Runs for whatever code the edit window closes with, since a saved item may have brought a new
// class or ended an old one.
void FrmProduct_Admin::editWindowClosed(qint32)
{
    refillClassCombo();
}

void FrmProduct_Admin::ApplyColumnSet(int view)
{
    SpreadGrid& grid = spList();
    FrmProgress& progress = FrmProgress::instance();
    progress.SetFormMode(windowTitle(), grid.MaxCols());
    for (int col = 1; col <= grid.MaxCols(); ++col) {
        // Row 0 holds the headings. Whether a column shows is decided by view and heading text,
        // not by column number, so a reworded heading has to match GoodsColumnSet.
        SetColHidden(grid, col, !GoodsColumnSet::IsShown(view, grid.sheet().text(col, 0)));
        progress.ProgInc();
    }
    FrmProgress::Unload();
}

void FrmProduct_Admin::ShowColumnChoice()
{
    {
        // The inner block destroys the dialog before the columns are set again.
        FrmProduct_ColumSet dialog(this);
        dialog.SetFormMode(this);
        ExecDialog(dialog);
    }
    // The dialog's result is not looked at; the columns of the current view are applied again in
    // either case.
    ApplyColumnSet(viewIndex());
}

void FrmProduct_Admin::TogglePrintMark(int row)
{
    SpreadGrid& grid = spList();
    // A click on the heading arrives as row 0 and must not reach the database.
    if (row < 1 || row > grid.MaxRows())
        return;
    const QString caption = grid.sheet().text(GoodsListGrid::kMarkColumn, row);
    QString mark = caption;
    if (caption == kMarked)
        mark.clear();
    else if (caption.isEmpty())
        mark = kMarked;
    // Stays 0 when the write throws, so a failure leaves by the same exit as an update that
    // changed no row, and the grid keeps its old mark.
    int changed = 0;
    try {
        changed = ProductRepo::setPrintMark(GetSelCode(grid, row), mark);
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
    }
    if (changed < 1) {
        MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
        return;
    }
    ShowFloatMsg(QStringLiteral("자료가 저장되었습니다."), 500, 1);
    // The grid follows only now that a row has changed in the database, so it does not show a mark
    // that was not stored.
    ShowPrintMark(grid, row, mark);
}

void FrmProduct_Admin::resizeEvent(QResizeEvent* event)
{
    ListWindow::resizeEvent(event);
    // The button's place counts from the right edge, so it is worked out again at each resize,
    // with the width converted from pixels to twips.
    if (btnColumSet)
        CtrlAlignRight(btnColumSet, Twips::fromPixelsX(width()), kColumSetIndex);
}
