#pragma once
#include <QString>

#include "masters/rows/SiteRow.h"

/// The save of the site edit window without its widgets: the checks in their order and the save with
/// its refusals, each showing its message through the message service (core/MessageService.h). The
/// window puts the focus on the field named in the answer and stays open whenever the save did not
/// end in Saved.
namespace SiteRules {

/// The field that takes the focus after a refusal.
enum class SiteField { None, Serial, Name };

/// What the window holds when 저장 is pressed.
struct SiteEntry {
    /// 1 new site, 2 existing site (the edit window's mode).
    qint32 mode = 1;
    /// The 자동 box: the code is drawn from the automatic series at the save.
    bool autoSerial = false;
    /// The key of the site being edited (mode 2).
    qint64 key = 0;
    /// The 현장코드 and 현장명 boxes.
    QString serial;
    QString name;
};

/// The answer of a check or a save.
struct Step {
    enum Outcome {
        /// Go on (checkFields) or saved (saveRecord).
        Passed,
        /// Refused: its message has shown (or the user answered No); nothing was written.
        Refused,
        /// The save changed no row: the window shows "수정된 내용이 없거나, 자료저장을 실패하였습니다.".
        Failed,
    };
    Outcome outcome = Passed;
    SiteField focus = SiteField::None;
};

/// The checks before the save, in this order:
///  1. without 자동, 현장코드 is required: "[현장코드]은(는) 필수 입력 사항입니다." (title "필수입력");
///  2. 현장명 is required: "[현장명]은(는) 필수 입력 사항입니다.";
///  3. mode 2 with 자동: the question "현장코드가 자동으로 설정되어 있습니다. 기존의 현장코드가
///     변경됩니다." CR LF "저장하시겠습니까?" (Yes/No, no icon, No preselected); No refuses;
///  4. mode 2 without 자동: another site with the code (over all business places) gives
///     "중복된 현장코드가 존재합니다." (OK, no icon).
/// A failed read of check 4 shows the database layer's query box and refuses.
Step checkFields(const SiteEntry& entry);

/// SaveRecord: inserts (mode 1) or updates (mode 2) the row in one write transaction (SiteRepo), with
/// 자동 drawing the next code of the series into row.site_serial, so that the window shows it. A full
/// series shows "해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(site.site_serial)"; a code
/// another site has shows "중복된 현장코드가 존재합니다." (focus 현장코드); an empty code shows the
/// required message of 현장코드. Each refuses with nothing written. A mode-1 save gives row.site_code
/// the new key. Throws AppError, with nothing written, when the database fails (the window shows it
/// and then the failure message).
Step saveRecord(SiteRow& row, qint32 mode, bool autoSerial);

}  // namespace SiteRules
