/*
 * Keeps one registered picker for the whole program and builds each lookup request from its
 * functions, so this code needs no goods window class.
 */
#include "goods/windows/GoodsPickerLookup.h"

#include "shell/SearchWindow.h"
#include "shell/WindowCalls.h"

namespace GoodsPickerLookup {

namespace {

Picker& registered()
{
    // Created on the first call, so registering works even during static initialization.
    static Picker picker;
    return picker;
}

}  // namespace

void RegisterGoodsPicker(Picker picker)
{
    registered() = std::move(picker);
}

bool hasGoodsPicker()
{
    // Only make counts: a picker without setFormMode is still registered, and its request then has
    // no setMode.
    return bool(registered().make);
}

LookupOutcome Lookup(QWidget& entryWindow, const QString& boxText)
{
    const Picker& picker = registered();
    if (!picker.make)
        return LookupOutcome::NotFound;
    LookupRequest request;
    request.searchWindow = picker.make;
    if (picker.setFormMode) {
        // The function is copied into the request, so a later registration does not change a
        // lookup already built.
        request.setMode = [setFormMode = picker.setFormMode](SearchWindow& search, QWidget* entry, const QString& text) {
            setFormMode(search, entry, text, 0, 0, 0, 0);
        };
    }
    request.notFoundText = QStringLiteral("검색된 물품이 존재하지 않습니다.");
    return LookupRecord(entryWindow, boxText, request);
}

bool isGoodsAnswer(const QWidget* frmTemp)
{
    static const CallerNames names{QStringLiteral("FrmProduct_Search"), QStringLiteral("FrmProduct_Sub")};
    return names.contains(frmTemp);
}

}  // namespace GoodsPickerLookup
