#pragma once
#include <QString>
#include <QStringList>

/// The delete of a movement list (the stock-in and stock-out list, the purchase and sale list) without
/// its grid: the guards, the question, the statement and the messages. Only the movement row is
/// deleted: its log rows stay, and nothing checks the stock left at its locations.
namespace MovementDelete {

/// What a list deletes.
struct ListKinds {
    /// The kinds whose rows the list deletes ("입고", "출고" or "매입", "매출").
    QStringList kinds;
    /// The refusal for a row of another kind (and for an empty list): "입고, 출고가 아닌 자료는 삭제할 수
    /// 없습니다." or "매입, 매출이 아닌 자료는 삭제할 수 없습니다.".
    QString otherKindText;
    /// The list window's name, closing the message of an unexpected error.
    QString formName;
};

/// Deletes the movement of a list row, in this order, stopping at the first refusal or failure:
///  1. rowKind (the row's kind column; empty for an empty list) not one of the list's kinds: the plain
///     box otherKindText;
///  2. code 1: "시스템의 기본자료이므로 삭제할 수 없습니다." CR LF "현재자료를 수정후 사용하세요."
///     (information icon);
///  3. the question "선택된 자료를 정말로 삭제 하시겠습니까?" (title "삭제", Yes the default); No stops;
///  4. the delete; a database failure shows the database layer's box; when no row went (failed, or
///     deleted meanwhile by another PC) the warning "코드[" code "]에 해당하는 자료를 삭제할 수
///     없습니다.".
/// An unexpected error shows "Error <n> (<description>) in procedure RecDelete of Form " and the
/// window's name and stops the delete there. Returns true when the row was deleted: the list then
/// removes its grid row and shows "자료를 삭제하였습니다.".
bool RecDelete(const QString& rowKind, qint64 code, const ListKinds& list);

}  // namespace MovementDelete
