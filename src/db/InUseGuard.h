#pragma once
#include <QString>

/// One in-use guard of a master row's deletion: the rows of table whose column holds the row's key
/// keep it from being deleted, and the refusal names label ("해당 데이터가 「<label>」에서 사용중이기
/// 때문에 삭제할 수 없습니다."; see CheckInUse in db/modDBMS_comn.h). The guards of a list window run
/// in the order the entity gives them.
struct InUseGuard {
    QString table;
    QString column;
    QString label;
    /// The column holds text: the key is compared written as text (decimal) rather than as a number.
    bool valueIsText = false;
};
