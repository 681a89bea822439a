/*
 * Sets up the stock-in and stock-out dialog: stockEntry() supplies captions, size and the two
 * kinds, and the overrides hand the kind layout, the checks and the save to the StockEntry rules.
 * SetFormMode_ADD is a second way in beside SetFormMode. It opens a new entry, chooses the kind
 * and only then fills the boxes by code, because the kind rule empties them.
 */
#include "movements/windows/FrmProdMove_Sub.h"

#include "controls/DUText.h"
#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"
#include "movements/rows/MovementKind.h"

namespace {

const QString kListWindow = QStringLiteral("FrmProdMove_Admin");

MovementItemDef stockEntry()
{
    MovementItemDef def;
    def.dialog.name = QStringLiteral("FrmProdMove_Sub");
    def.dialog.designCaption = QStringLiteral("입고 관리");
    def.dialog.newCaption = QStringLiteral("입고, 출고 관리 - 『신규등록』");
    def.dialog.editCaption = QStringLiteral("입고, 출고 관리 - 『수정』");
    def.dialog.listWindow = kListWindow;
    def.dialog.syncUpdateCallers = CallerNames{kListWindow};
    def.dialog.width = 8535;
    def.dialog.height = 8355;
    def.kinds = {MovementKind::kIn, MovementKind::kOut};
    return def;
}

}  // namespace

FrmProdMove_Sub::FrmProdMove_Sub(QWidget* parent) : MovementEntryDialog(stockEntry(), parent)
{
    Form_Load();
}

StockEntry::KindLayout FrmProdMove_Sub::kindRule(const QString& kind) const
{
    return StockEntry::KindRule(kind);
}

std::optional<StockEntry::CheckFailure> FrmProdMove_Sub::checkRules(const MovementRow& row) const
{
    return StockEntry::CheckFields(row);
}

bool FrmProdMove_Sub::saveRow(MovementRow& row)
{
    // The row goes in by reference: MovementItemDialog::SaveRecord takes the record key from it
    // after a successful save.
    return StockEntry::SaveRecord(row, UpdateMode(Mode())) == StockEntry::SaveOutcome::Saved;
}

void FrmProdMove_Sub::SetFormMode_ADD(QWidget* Frm, ClientCode nClientCode, SiteCode nSiteCode, qint64 nProdCode)
{
    EditDialog::SetFormMode(UpdateModeNew, Frm, 0);
    SelectComboText(MovementKind::kIn);
    emptyBox(OutSite);
    emptyBox(OutClient);
    try {
        const std::optional<SiteRow> site = SiteRepo::byKey(nSiteCode.value);
        // The site goes in before its firm, since a changed site text empties the firm box of its
        // side.
        takeIntoBox(InSite, nSiteCode.value, site ? site->site_name : QString());
        const std::optional<ClientRow> client = ClientRepo::byKey(nClientCode.value);
        takeIntoBox(InClient, nClientCode.value, client ? client->client_name : QString());
        const std::optional<ProductRow> goods = ProductRepo::byKey(nProdCode);
        takeIntoBox(Goods, nProdCode, goods ? goods->prod_name : QString());
        txtData[Stand]->setText(goods ? goods->prod_stand : QString());
    } catch (const AppError& error) {
        // A failed read leaves the boxes after it unfilled; the stock labels and fee defaults
        // below still run with the codes set so far.
        ShowDBQueryFailure(error);
    }
    ShowStockLabels();
    LoadPriceDefaults();
}
