/*
 * Describes a goods lookup as a LookupRequest and leaves the search, the windows and the outcome
 * to LookupRecord.
 */
#include "goods/windows/GoodsLookup.h"

#include "goods/windows/FrmProduct_Search.h"
#include "goods/windows/FrmProduct_Sub.h"

namespace GoodsLookup {

QString NotFoundText()
{
    return QStringLiteral("검색된 물품이 존재하지 않습니다.");
}

LookupOutcome Run(QWidget& entryWindow, const QString& text, WhenNotFound whenNotFound, const Locations& locations)
{
    LookupRequest request;
    request.searchWindow = [](QWidget* parent) -> std::unique_ptr<SearchWindow> {
        return std::make_unique<FrmProduct_Search>(parent);
    };
    request.setMode = [locations](SearchWindow& search, QWidget* entry, const QString& boxText) {
        // The cast holds only because searchWindow above makes a FrmProduct_Search; change the two
        // together. The locations are captured by value, so the callback does not depend on the
        // caller's object.
        static_cast<FrmProduct_Search&>(search).SetFormMode(entry, boxText, locations.inSite, locations.inClient,
                                                            locations.outSite, locations.outClient);
    };
    request.notFoundText = NotFoundText();
    // With Message, editWindow stays empty and the request carries no dialog to open.
    if (whenNotFound == WhenNotFound::OfferToCreate) {
        request.editWindow = [](QWidget* parent) -> std::unique_ptr<EditDialog> {
            return std::make_unique<FrmProduct_Sub>(parent);
        };
    }
    return LookupRecord(entryWindow, text, request);
}

}  // namespace GoodsLookup
