/*
 * Searches in a hidden window and lets the row count decide: one row is taken, several are shown,
 * none leads to a message or a new record. The chosen key lives in the box's Tag, which a text
 * change resets to "1".
 */
#include "shell/RecordLookup.h"

#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/MessageService.h"
#include "shell/EditDialog.h"
#include "shell/SearchWindow.h"
#include "ui/DialogService.h"

LookupOutcome LookupRecord(QWidget& entryWindow, const QString& boxText, const LookupRequest& request)
{
    const QString text = request.noneSearchesAll && boxText == QStringLiteral("없음") ? QString() : boxText;
    std::unique_ptr<SearchWindow> search = request.searchWindow(&entryWindow);
    if (request.setMode)
        request.setMode(*search, &entryWindow, text);
    else
        search->SetFormMode(&entryWindow, text);
    // The window is still hidden here, so an empty result shows no floating message; the not-found
    // box below speaks instead.
    search->Refresh_Sheet();

    const int rows = search->rowCount();
    if (rows == 1) {
        search->ChoiceValue(1);
        return LookupOutcome::TakenAtOnce;
    }
    if (rows > 1) {
        ExecDialog(*search);
        return LookupOutcome::Shown;
    }
    search.reset();
    if (!request.editWindow) {
        messageService().showMessage({request.notFoundText, g_sAppTitle, MsgIcon::None, MsgButtons::Ok, vbOK});
        return LookupOutcome::NotFound;
    }
    const int answer = messageService().showMessage({request.notFoundText + QStringLiteral("\r\n새로 등록하시겠습니까?"),
                                                     g_sAppTitle, MsgIcon::None, MsgButtons::YesNo, vbYes});
    if (answer != vbYes)
        return LookupOutcome::NotFound;
    std::unique_ptr<EditDialog> edit = request.editWindow(&entryWindow);
    edit->SetFormMode(UpdateModeNew, &entryWindow, 0, text);
    ExecDialog(*edit);
    return LookupOutcome::CreateOffered;
}

void MakeLookupBox(DUText& box)
{
    box.setTag(QStringLiteral("1"));
    // The box is also the context object, so the connection ends with it and the captured
    // reference stays valid.
    QObject::connect(&box, &DUText::Change, &box, [&box] { box.setTag(QStringLiteral("1")); });
}

void TakeIntoLookupBox(DUText& box, qint64 code, const QString& name)
{
    // With key 57, a changed text first puts "1" into the Tag, then the next line replaces it with
    // "57".
    box.setText(name);
    box.setTag(QString::number(code));
}
