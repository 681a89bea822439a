#pragma once
#include <QString>
#include <functional>

class QWidget;

/// How the bill window and its item dialog look up what is typed into their lookup boxes (Enter): the
/// site picker `FrmSite_Search` and the client picker `FrmClient_Search` (narrowed to the clients
/// assigned to a site above 1), both offering to register a record that is not found, and the goods
/// picker `FrmProduct_Search`, offering to register new goods. The answer comes back through the
/// window's InputData. The program registers the real ones when it starts (src/bills/Register.cpp);
/// tests register fakes. A lookup that is not registered does nothing.
namespace BillLookups {

/// The codes of the item's locations, for the goods picker.
struct GoodsPlaces {
    qint64 inSite = 0;
    qint64 inClient = 0;
    qint64 outSite = 0;
    qint64 outClient = 0;
};

struct Lookups {
    std::function<void(QWidget& window, const QString& text)> site;
    std::function<void(QWidget& window, const QString& text, qint64 nSiteCode)> client;
    std::function<void(QWidget& window, const QString& text, const GoodsPlaces& places)> goods;
};

void registerLookups(Lookups lookups);
const Lookups& lookups();

}  // namespace BillLookups
