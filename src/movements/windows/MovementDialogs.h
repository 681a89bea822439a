#pragma once
#include <QString>
#include <functional>

class EditDialog;
class QWidget;

/// The dialogs the movement windows open that are built elsewhere, each through a registration point:
/// the program registers them when it starts (src/movements/Register.cpp), tests register fakes.
/// While one is not registered, the button that opens it stays disabled.
namespace MovementDialogs {

/// `FrmProdMove_Change`, the batch change of fee terms: shown modally with the given owner, no
/// arguments; it returns nothing and tells the movement list nothing.
using FeeTermChange = std::function<void(QWidget* owner)>;
void registerFeeTermChange(FeeTermChange open);
/// The registered one; empty when none is.
const FeeTermChange& feeTermChange();

/// `FrmProdBS_Sub`, the purchase and sale entry dialog "매입, 매출 관리": makes a loaded instance owned
/// by the given parent, which the purchase and sale list sets up with SetFormMode(Mode, this list,
/// nPMoveCode) and shows modally; after each save it calls the list's SyncUpdate.
using PurchaseSaleEntry = std::function<EditDialog*(QWidget* parent)>;
void registerPurchaseSaleEntry(PurchaseSaleEntry make);
/// The registered one; empty when none is.
const PurchaseSaleEntry& purchaseSaleEntry();

/// The codes of the four location boxes of an entry dialog, for the goods picker.
struct GoodsLookupPlaces {
    qint64 inSite = 0;
    qint64 inClient = 0;
    qint64 outSite = 0;
    qint64 outClient = 0;
};

/// How the stock entry dialog looks up what is typed into its lookup boxes (Enter): the site picker
/// `FrmSite_Search`, the partner-firm picker `FrmClient_Search` (narrowed to the firms assigned to a
/// site above 1) and the goods picker `FrmProduct_Search`, each by the lookup rule of
/// shell/RecordLookup.h: no match shows its message ("검색된 현장이 존재하지 않습니다.", "검색된 거래처가
/// 존재하지 않습니다.", or for goods the offer "검색된 물품이 존재하지 않습니다." + "새로 등록하시겠습니까?"
/// that opens `FrmProduct_Sub`), one match is taken at once, several show the picker; the answer comes
/// back through the dialog's InputData.
struct EntryLookups {
    std::function<void(QWidget& entryWindow, const QString& text)> site;
    std::function<void(QWidget& entryWindow, const QString& text, qint64 nSiteCode)> client;
    std::function<void(QWidget& entryWindow, const QString& text, const GoodsLookupPlaces& places)> goods;
};
void registerEntryLookups(EntryLookups lookups);
const EntryLookups& entryLookups();

}  // namespace MovementDialogs
