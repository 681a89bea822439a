/*
 * Connects the stock movement windows to the places that open them, by handing over functions that
 * make or run a window when called. Nothing is built here except the registrations themselves, so
 * a window costs nothing until it is asked for.
 */
#include "movements/Register.h"

#include "goods/windows/GoodsLookup.h"
#include "masters/windows/MasterLookup.h"
#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdBS_Sub.h"
#include "movements/windows/FrmProdMove_Change.h"
#include "movements/windows/FrmProdMove_Admin.h"
#include "movements/windows/FrmProdMove_Simple.h"
#include "movements/windows/MovementDialogs.h"
#include "shell/ChildWindowRegistry.h"
#include "ui/DialogService.h"

void RegisterMovementsWindows()
{
    // The dialogs the lists open: registered before the lists are made, which enable their buttons.
    MovementDialogs::registerFeeTermChange([](QWidget* owner) {
        // The dialog lives on the stack, so it is gone when ExecDialog returns and each call
        // starts with a fresh one.
        FrmProdMove_Change dialog(owner);
        ExecDialog(dialog);
    });
    MovementDialogs::registerPurchaseSaleEntry([](QWidget* parent) -> EditDialog* { return new FrmProdBS_Sub(parent); });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdMove_Admin"), [] { return new FrmProdMove_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdMove_Simple"), [] { return new FrmProdMove_Simple; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdBS_Admin"), [] { return new FrmProdBS_Admin; });
    // The pickers of the stock entry dialog; goods that are not found are offered for registration.
    MovementDialogs::registerEntryLookups(
        {[](QWidget& entry, const QString& text) { MasterLookup::LookupSite(entry, text); },
         [](QWidget& entry, const QString& text, qint64 nSiteCode) { MasterLookup::LookupClient(entry, text, nSiteCode); },
         [](QWidget& entry, const QString& text, const MovementDialogs::GoodsLookupPlaces& places) {
             // The four places are passed by position, incoming site and partner before outgoing;
             // swapping them would still compile if their types agree.
             GoodsLookup::Run(entry, text, GoodsLookup::WhenNotFound::OfferToCreate,
                              {places.inSite, places.inClient, places.outSite, places.outClient});
         }});
}
