#pragma once
#include <QString>
#include <optional>

#include "movements/rows/StockLocation.h"
#include "movements/windows/MovementEntryDialog.h"

/// The stock entry dialog "입고 관리": one stock-in ("입고") or stock-out ("출고") of the movement
/// ledger, new or existing. Its callers: the movement list `FrmProdMove_Admin` (SetFormMode; it is told
/// of each save by SyncUpdate and offers the continue box for new entries) and the quick stock-in window
/// (SetFormMode_ADD, a new stock-in prefilled; told nothing).
///
/// Fields (MovementItemDialog): the kind, the four location boxes, the goods, its standard txtData(11),
/// the quantities with their stock labels, the fees and their basis, the three dates and the remarks.
///
/// The kind opens one side (StockEntry::KindRule); picking a site opens its side's firm box; the goods'
/// fee defaults replace the fees after every pick; the stock labels show the ledger's stock at each side
/// whose site and firm are chosen. Enter in a lookup box runs its lookup (MovementDialogs::entryLookups)
/// and moves on. F2 saves after the box being left has run its rule (the fee conversion of the daily and
/// monthly boxes); Esc closes without saving.
class FrmProdMove_Sub final : public MovementEntryDialog {
    Q_OBJECT
public:
    explicit FrmProdMove_Sub(QWidget* parent = nullptr);

    /// A new stock-in prefilled: kind "입고", no source, the destination site and firm and the goods
    /// filled in by their codes (a code with no row gives an empty name), then the stock labels and the
    /// goods' fee defaults. The destination firm box ends up disabled (its site was set after it);
    /// looking another site up opens it again. Only the caller `FrmProdMove_Admin` gets the list's caption
    /// and the continue box: any other caller keeps "입고 관리" and the dialog closes after one save.
    void SetFormMode_ADD(QWidget* Frm, ClientCode nClientCode, SiteCode nSiteCode, qint64 nProdCode);

protected:
    StockEntry::KindLayout kindRule(const QString& kind) const override;
    std::optional<StockEntry::CheckFailure> checkRules(const MovementRow& row) const override;
    bool saveRow(MovementRow& row) override;
};
