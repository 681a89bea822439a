#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

/// The in-use guard before a master row is deleted: true when at least one row of the table holds the
/// value in the column (and meets the extra condition, joined with " AND ", whose values follow).
/// The value is compared as text when valueIsText, else as a number. When a row holds it and showMessage
/// is set, shows "해당 데이터가 「<displayName>」에서 사용중이기 때문에 삭제할 수 없습니다." (information
/// icon, application title). A failed count (a missing table) throws AppError, as does a value that
/// should be a number and is not.
bool CheckInUse(const QString& table, const QString& column, const QVariant& value, bool valueIsText, const QString& displayName,
                bool showMessage, const QString& extraCondition = {}, const QVariantList& extraValues = {});
