#pragma once
#include <optional>

#include "movements/windows/MovementEntryDialog.h"

/// The purchase and sale entry dialog "매입, 매출 관리": one purchase ("매입") or sale ("매출") of the
/// movement ledger, new or existing. Its caller is the purchase and sale list `FrmProdBS_Admin`
/// (SetFormMode; it is told of each save by SyncUpdate and offers the continue box for new entries).
///
/// Fields (MovementItemDialog): the kind, the four location boxes, the goods with its standard
/// txtData(13) beside it, the quantities with their stock labels, the purchase price txtData(11) and the
/// sale price txtData(12), the fees and their basis, the three dates and the remarks.
///
/// A purchase opens the destination side, a sale the source side (PurchaseSale::KindRule); picking a
/// site opens its side's firm box; every pick (goods, site or firm) loads the goods' fee and price
/// defaults over the fields; the stock labels show the ledger's stock at each side whose site and firm
/// are chosen. Enter in a lookup box runs its lookup (MovementDialogs::entryLookups). F2 saves after the
/// box being left has run its rule (the fee conversion of the daily and monthly boxes); Esc closes
/// without saving.
class FrmProdBS_Sub final : public MovementEntryDialog {
    Q_OBJECT
public:
    explicit FrmProdBS_Sub(QWidget* parent = nullptr);

    /// Indexes of the txtData boxes: those of every item dialog, then the prices and the standard.
    enum Box {
        OutSite = MovementItemDialog::OutSite,
        OutClient = MovementItemDialog::OutClient,
        InSite = MovementItemDialog::InSite,
        InClient = MovementItemDialog::InClient,
        OutCount = MovementItemDialog::OutCount,
        OutQuality = MovementItemDialog::OutQuality,
        Goods = MovementItemDialog::Goods,
        InCount = MovementItemDialog::InCount,
        InQuality = MovementItemDialog::InQuality,
        PriceDay = MovementItemDialog::PriceDay,
        PriceMonth = MovementItemDialog::PriceMonth,
        PriceIn = 11,
        PriceOut = 12,
        Stand = 13,
        BoxCount = 14
    };

protected:
    StockEntry::KindLayout kindRule(const QString& kind) const override;
    std::optional<StockEntry::CheckFailure> checkRules(const MovementRow& row) const override;
    bool saveRow(MovementRow& row) override;
    /// The fee defaults, then the goods' purchase and sale prices where it has them.
    void LoadPriceDefaults() override;
};
