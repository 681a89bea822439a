/*
 * Lists the distinct values of one kind and hands the chosen one to its opener, which is
 * recognised by its name and then reached through its interface. SetFormMode has to come first,
 * since ValueGrid reads the kind and the search text back from the window when it fills the grid.
 * ChoiceValue takes the text from the kind's column, passes it on and closes the dialog.
 */
#include "bills/windows/FrmAccount_Search.h"

#include "bills/repo/AccountRepo.h"
#include "bills/windows/AccountInput.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "ui/DialogService.h"
#include "ui/SpreadCellAccess.h"

namespace {

const QString kName = QStringLiteral("FrmAccount_Search");
constexpr int kCategoryCol = 1;
constexpr int kItemCol = 2;

/// The distinct values of the picker's kind containing its search text, one a row, in the kind's
/// column. Values have no key: a row is never read back by one.
class ValueGrid final : public GridSource {
public:
    explicit ValueGrid(const FrmAccount_Search* window) : m_window(window) {}

    int columnCount() const override { return 2; }
    QString header(int col) const override
    {
        return col == kCategoryCol ? QStringLiteral("구    분") : QStringLiteral("항    목");
    }
    double width(int) const override { return 72.37; }

    int fill(SpreadGrid& grid) const override
    {
        const QString kind = m_window->kind();
        // The kind is empty until SetFormMode has run, so a fill before that lists nothing and
        // asks the database nothing.
        if (kind != AccountKind::kCategory && kind != AccountKind::kItem)
            return 0;
        const bool category = kind == AccountKind::kCategory;
        const QStringList values = AccountRepo::valuesContaining(
            category ? AccountRepo::PickKind::Category : AccountRepo::PickKind::Item, m_window->searchText());
        FillGridRows(grid, {header(1), header(2)}, [&](SpreadRowWriter& cells) {
            // Cells are appended one after the other across the columns, so each value needs two:
            // an item goes in as an empty cell and then its text. Leaving the empty one out would
            // shift the values into the wrong columns.
            for (const QString& value : values) {
                cells.append(category ? value : QString());
                cells.append(category ? QString() : value);
            }
        });
        return int(values.size());
    }
    bool fillRow(SpreadGrid&, int, qint64) const override { return false; }

private:
    const FrmAccount_Search* m_window;
};

SearchWindowDef pickerDef(const FrmAccount_Search* window)
{
    SearchWindowDef def;
    def.name = kName;
    def.caption = QStringLiteral("현금출납장 입력 자료 검색");
    def.grid = std::make_shared<ValueGrid>(window);
    return def;
}

}  // namespace

FrmAccount_Search::FrmAccount_Search(QWidget* parent) : SearchWindow(pickerDef(this), parent)
{
    // Called here and not left to the base constructor, from which a virtual call could not reach
    // this class's designSheet.
    Form_Load();
}

void FrmAccount_Search::designSheet()
{
    SpreadGrid& grid = spList();
    grid.setMaxCols(2);
    for (int c = 1; c <= 2; ++c) {
        grid.SetText(c, 0, def().grid->header(c));
        grid.setColWidth(c, def().grid->width(c));
    }
    CommonSpreadDesign(grid, true, true, true, true, true);
}

void FrmAccount_Search::SetFormMode(QWidget* frmTemp, const QString& sSelect, const QString& sInput)
{
    SearchWindow::SetFormMode(frmTemp, sInput);
    m_sSelect = sSelect;
    // Both columns are set on each call, so a picker used again for the other kind shows the
    // column hidden before.
    SetColHidden(spList(), kItemCol, sSelect == AccountKind::kCategory);
    SetColHidden(spList(), kCategoryCol, sSelect == AccountKind::kItem);
}

void FrmAccount_Search::Refresh_Sheet()
{
    SearchWindow::Refresh_Sheet();
}

int FrmAccount_Search::rowCount() const
{
    return SearchWindow::rowCount();
}

// Reads the cell before closing. The caller's name decides which interface is used, and the cast
// then has to succeed too; a caller with another name gets nothing, but the dialog is accepted all
// the same.
void FrmAccount_Search::ChoiceValue(int nRow)
{
    const int row = nRow == -1 ? spList().ActiveRow() : nRow;
    // A header (row 0) or a row outside the list is no value.
    if (row >= 1 && row <= spList().MaxRows()) {
        QString value;
        if (m_sSelect == AccountKind::kCategory)
            value = SpreadGetText(&spList(), kCategoryCol, row);
        else if (m_sSelect == AccountKind::kItem)
            value = SpreadGetText(&spList(), kItemCol, row);
        QWidget* caller = Caller();
        if (CallerNames{QStringLiteral("FrmAccount_Edit")}.contains(caller)) {
            if (auto* target = dynamic_cast<AccountInputTarget*>(caller))
                target->InputData(this, m_sSelect, value);
        } else if (CallerNames{QStringLiteral("FrmProdInfo_Sub")}.contains(caller)) {
            if (auto* target = dynamic_cast<AccountItemInputTarget*>(caller))
                target->InputData2(this, value);
        }
    }
    accept();
}

void FrmAccount_Search::showModal()
{
    ExecDialog(*this);
}

void RegisterAccountSearchAsItemPicker()
{
    // Each call makes a new picker, owned by whoever receives the pointer.
    RegisterAccountItemPicker(
        [](QWidget* parent) -> std::unique_ptr<AccountItemPicker> { return std::make_unique<FrmAccount_Search>(parent); });
}
