#pragma once
#include <QtGlobal>

/// Makes a second goods record as a copy of the product prodCode under the next code of the
/// twenty-digit series, and returns the copy's key; -1 when no copy was made.
///
/// The copy keeps every column of the source, its business place included, but gets a new key, the new
/// code, the audit stamps of the logged-in user at the database's time, and no print mark. The code is
/// drawn, tested (ProdCodeExists with the key -1: every row counts) and the row inserted in one write
/// transaction, so no other PC can take the same code in between.
///
/// A missing source gives -1 without a message. A taken code, an exhausted series (after the
/// generator's own message) or a failed insert shows "수정된 내용이 없거나, 자료저장을 실패하였습니다."
/// (information icon, application title) and gives -1, the database layer's box first when the database
/// refused something. Nothing is written in any of these cases. Never throws.
qint64 CopyProduct(qint64 prodCode);
