#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "shell/RecordLookup.h"

class QWidget;
class SearchWindow;

/// The goods lookup of the windows that name a goods item in a lookup box (the cost record list and
/// dialog): Enter in the box runs Lookup with the box's text by the lookup rule of RecordLookup.h through
/// the goods picker `FrmProduct_Search`. The picker answers through the window's InputData; the window
/// takes the answer only from the goods picker and the goods dialog (isGoodsAnswer).
///
/// The picker is one of the goods windows; it plugs in here with RegisterGoodsPicker when the program
/// starts.
namespace GoodsPickerLookup {

/// How the goods picker is made and given its caller, its search text and its four site and client
/// filters (0: no filter).
struct Picker {
    /// Makes the picker, loaded, owned by the given parent (the window that looks up).
    std::function<std::unique_ptr<SearchWindow>(QWidget* parent)> make;
    /// SetFormMode(frmTemp, sInput, nInSiteCode, nInClientCode, nOutSiteCode, nOutClientCode).
    std::function<void(SearchWindow& picker, QWidget* frmTemp, const QString& sInput, qint64 nInSiteCode,
                       qint64 nInClientCode, qint64 nOutSiteCode, qint64 nOutClientCode)>
        setFormMode;
};

/// Registers the goods picker (an empty Picker removes it).
void RegisterGoodsPicker(Picker picker);
bool hasGoodsPicker();

/// Looks goods up by a typed name, without site or client filters. No match: "검색된 물품이 존재하지
/// 않습니다." in a plain box. While no picker is registered nothing is looked up and nothing is shown
/// (NotFound).
LookupOutcome Lookup(QWidget& entryWindow, const QString& boxText);

/// True when an InputData answer comes from the goods picker or the goods dialog.
bool isGoodsAnswer(const QWidget* frmTemp);

}  // namespace GoodsPickerLookup
