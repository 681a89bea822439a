/*
 * Hooks three windows into ChildWindowRegistry by name, each with a factory that makes a new
 * window per call, and gives BillLookups the callbacks that start the site, client and goods
 * lookups.
 */
#include "bills/Register.h"

#include "bills/windows/FrmAccount_Edit.h"
#include "bills/windows/FrmAccount_Search.h"
#include "bills/windows/FrmRepair_Admin.h"
#include "bills/windows/BillLookups.h"
#include "bills/windows/FrmBill_Admin.h"
#include "goods/windows/GoodsLookup.h"
#include "masters/windows/MasterLookup.h"
#include "shell/ChildWindowRegistry.h"

void RegisterBillsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmAccount_Edit"), [] { return new FrmAccount_Edit; });
    RegisterAccountSearchAsItemPicker();
    ChildWindowRegistry::registerChild(QStringLiteral("FrmRepair_Admin"), [] { return new FrmRepair_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmBill_Admin"), [] { return new FrmBill_Admin; });
    // Sites, clients and goods that are not found are offered for registration.
    MasterLookup::Options offer;
    offer.offerCreate = true;
    // The site and client callbacks copy offer because they can run after this function has
    // returned, when a reference to the local would dangle. The goods callback needs no copy: it
    // names its own not-found choice and passes the in places before the out places.
    BillLookups::registerLookups(
        {[offer](QWidget& window, const QString& text) { MasterLookup::LookupSite(window, text, offer); },
         [offer](QWidget& window, const QString& text, qint64 nSiteCode) {
             MasterLookup::LookupClient(window, text, nSiteCode, offer);
         },
         [](QWidget& window, const QString& text, const BillLookups::GoodsPlaces& places) {
             GoodsLookup::Run(window, text, GoodsLookup::WhenNotFound::OfferToCreate,
                              {places.inSite, places.inClient, places.outSite, places.outClient});
         }});
}
