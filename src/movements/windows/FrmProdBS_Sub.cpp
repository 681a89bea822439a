#include "movements/windows/FrmProdBS_Sub.h"

#include "controls/DUText.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/PurchaseSaleRules.h"

namespace {

const QString kListWindow = QStringLiteral("FrmProdBS_Admin");

MovementItemDef purchaseSale()
{
    MovementItemDef def;
    def.dialog.name = QStringLiteral("FrmProdBS_Sub");
    def.dialog.designCaption = QStringLiteral("매입, 매출 관리");
    def.dialog.newCaption = QStringLiteral("매입, 매출 관리 - 『신규등록』");
    def.dialog.editCaption = QStringLiteral("매입, 매출 관리 - 『수정』");
    def.dialog.listWindow = kListWindow;
    def.dialog.syncUpdateCallers = CallerNames{kListWindow};
    def.dialog.width = 8520;
    def.dialog.height = 8925;
    def.boxCount = FrmProdBS_Sub::BoxCount;
    def.standBox = FrmProdBS_Sub::Stand;
    def.priceInBox = FrmProdBS_Sub::PriceIn;
    def.priceOutBox = FrmProdBS_Sub::PriceOut;
    def.standBesideGoods = true;
    def.kinds = {MovementKind::kPurchase, MovementKind::kSale};
    return def;
}

}  // namespace

FrmProdBS_Sub::FrmProdBS_Sub(QWidget* parent) : MovementEntryDialog(purchaseSale(), parent)
{
    Form_Load();
}

StockEntry::KindLayout FrmProdBS_Sub::kindRule(const QString& kind) const
{
    return PurchaseSale::KindRule(kind);
}

std::optional<StockEntry::CheckFailure> FrmProdBS_Sub::checkRules(const MovementRow& row) const
{
    return PurchaseSale::CheckFields(row);
}

bool FrmProdBS_Sub::saveRow(MovementRow& row)
{
    return PurchaseSale::SaveRecord(row, UpdateMode(Mode())) == StockEntry::SaveOutcome::Saved;
}

void FrmProdBS_Sub::LoadPriceDefaults()
{
    MovementEntryDialog::LoadPriceDefaults();
    if (const std::optional<PurchaseSale::PriceDefaults> prices = PurchaseSale::LoadPriceDefaults(codeOf(Goods))) {
        txtData[PriceIn]->setText(numberText(prices->priceIn));
        txtData[PriceOut]->setText(numberText(prices->priceOut));
    }
}
