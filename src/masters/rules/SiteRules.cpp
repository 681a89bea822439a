/*
 * Turns the site form's state into a pass, a refusal with the field to focus, or a failed save.
 * checkFields judges the typed entry before the write, and saveRecord translates the repository's
 * result after it. A duplicate met at either stage gives the same text and focus.
 */
#include "masters/rules/SiteRules.h"

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/MessageService.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "masters/repo/SiteRepo.h"
#include "masters/rules/RequiredField.h"

namespace {

using SiteRules::SiteField;
using SiteRules::Step;

const QString kDuplicate = QStringLiteral("중복된 현장코드가 존재합니다.");

Step refused(SiteField focus)
{
    return {Step::Refused, focus};
}

bool confirmAutoSerialChange()
{
    const MessageRequest question{
        QStringLiteral("현장코드가 자동으로 설정되어 있습니다. 기존의 현장코드가 변경됩니다.\r\n저장하시겠습니까?"), g_sAppTitle,
        MsgIcon::None, MsgButtons::YesNo, vbNo};
    return messageService().showMessage(question) == vbYes;
}

}  // namespace

namespace SiteRules {

Step checkFields(const SiteEntry& entry)
{
    if (!entry.autoSerial && entry.serial.isEmpty()) {
        ShowRequiredField(QStringLiteral("현장코드"));
        return refused(SiteField::Serial);
    }
    if (entry.name.isEmpty()) {
        ShowRequiredField(QStringLiteral("현장명"));
        return refused(SiteField::Name);
    }
    // A new site passes without a duplicate read; a clash of its code comes back from the insert
    // as DuplicateSerial in saveRecord.
    if (entry.mode != 2)
        return {};
    // This returns before the duplicate read, because the save replaces the code in the box and
    // testing it would say nothing about the new one.
    if (entry.autoSerial)
        return confirmAutoSerialChange() ? Step{} : refused(SiteField::None);
    try {
        if (SiteRepo::serialExists(entry.serial, entry.key)) {
            MsgPlain(kDuplicate);
            return refused(SiteField::Serial);
        }
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return refused(SiteField::None);
    }
    return {};
}

Step saveRecord(SiteRow& row, qint32 mode, bool autoSerial)
{
    // Any mode other than 1 goes to the update, so the caller must pass 2 for an existing site.
    const SiteRepo::SaveResult result = mode == 1 ? SiteRepo::insert(row, autoSerial) : SiteRepo::update(row, autoSerial);
    switch (result) {
    case SiteRepo::SaveResult::Saved: return {};
    case SiteRepo::SaveResult::NotChanged: return {Step::Failed, SiteField::None};
    case SiteRepo::SaveResult::SerialExhausted:
        MsgInfo(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(site.site_serial)"));
        return refused(SiteField::None);
    case SiteRepo::SaveResult::DuplicateSerial: MsgPlain(kDuplicate); return refused(SiteField::Serial);
    case SiteRepo::SaveResult::EmptySerial: ShowRequiredField(QStringLiteral("현장코드")); return refused(SiteField::Serial);
    }
    // Each case above returns, so only a result without a case gets here, and it counts as a
    // failed save.
    return {Step::Failed, SiteField::None};
}

}  // namespace SiteRules
