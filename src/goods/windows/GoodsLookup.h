#pragma once
#include <QString>

#include "shell/RecordLookup.h"

class QWidget;

/// Looking goods up from an entry window's goods box (Enter in the box), through the goods picker:
///   one match      the goods are handed to the entry window at once (InputData), the picker never shows;
///   several        the picker shows modally; its choice comes back through InputData, 닫기 leaves the
///                  box as it was;
///   none           "검색된 물품이 존재하지 않습니다." (OK, no icon, application title), or, where the
///                  entry window offers to register new goods, the same text, a line break and
///                  "새로 등록하시겠습니까?" (Yes/No): Yes opens the goods edit dialog for new goods
///                  named after the text (taken only from the stock entry dialog), whose save hands the
///                  goods to the entry window through InputData.
/// The entry window's objectName decides what it is handed (see FrmProduct_Search and FrmProduct_Sub).
namespace GoodsLookup {

/// What the entry window does when nothing matches.
enum class WhenNotFound {
    /// Shows the not-found box.
    Message,
    /// Offers to register new goods.
    OfferToCreate,
};

/// The locations of the entry window's movement, kept by the picker (they do not narrow the search).
struct Locations {
    qint64 inSite = 0;
    qint64 inClient = 0;
    qint64 outSite = 0;
    qint64 outClient = 0;
};

/// The text of the not-found box.
QString NotFoundText();

/// Runs the lookup for the text of the entry window's goods box.
LookupOutcome Run(QWidget& entryWindow, const QString& text, WhenNotFound whenNotFound = WhenNotFound::Message,
                  const Locations& locations = {});

}  // namespace GoodsLookup
