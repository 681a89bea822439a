/*
 * Reads single fields of the row an SQLite statement stands on, straight from the statement and by
 * position. The public reads that take a position pass it through one range check before the
 * engine sees it. The typed reads then switch on the storage class: the matching class is read
 * directly, null gives an empty value, and the rest go through a QVariant so that Qt's conversion
 * rules apply. The double, UTF-8 and blob reads leave conversion to the engine instead, so the two
 * groups can differ on the same field.
 */
#include "db/QueryRow.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QVariant>

#include "core/AppError.h"
#include "db/DBErrors.h"

namespace {

/// The field in its own type, as a row set holds it.
QVariant valueOf(sqlite3_stmt* stmt, int index)
{
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)),
                                 sqlite3_column_bytes(stmt, index));
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        return QByteArray(data, sqlite3_column_bytes(stmt, index));
    }
    default: return QVariant();
    }
}

}  // namespace

int QueryRow::fieldIndex(QAnyStringView name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (QAnyStringView::compare(name, m_names.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void QueryRow::check(int index) const
{
    // A -1 from fieldIndex ends here too, so an unknown name may be passed on unchecked; SQLite
    // leaves a column out of range undefined.
    if (index < 0 || index >= fieldCount())
        throw AppError(DBError::kItemNotFound,
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

bool QueryRow::fieldIsNull(int index) const
{
    check(index);
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

QueryRow::Kind QueryRow::fieldKind(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_TEXT: return Kind::Text;
    case SQLITE_BLOB: return Kind::Blob;
    default: return Kind::Null;
    }
}

double QueryRow::fieldDouble(int index) const
{
    check(index);
    // The engine converts: the text '12abc' gives 12 here, but 0 from fieldReal.
    return sqlite3_column_double(m_stmt, index);
}

QString QueryRow::fieldText(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index)),
                                 sqlite3_column_bytes(m_stmt, index));
    case SQLITE_NULL: return QString();
    // Qt writes the number: a real 2.0 becomes "2" here, "2.0" in fieldUtf8.
    default: return valueOf(m_stmt, index).toString();
    }
}

QByteArrayView QueryRow::fieldUtf8(int index) const
{
    check(index);
    // The text is fetched before its size, since this call may convert the field and the size must
    // be that of the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, index)) : QByteArrayView();
}

QByteArrayView QueryRow::fieldBlob(int index) const
{
    check(index);
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, index)) : QByteArrayView();
}

qint64 QueryRow::fieldInteger(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(m_stmt, index);
    case SQLITE_NULL: return 0;
    // Qt rounds a real, so 2.7 gives 3, where the engine's own cast would cut it to 2.
    default: return valueOf(m_stmt, index).toLongLong();
    }
}

double QueryRow::fieldReal(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_FLOAT: return sqlite3_column_double(m_stmt, index);
    case SQLITE_NULL: return 0;
    default: return valueOf(m_stmt, index).toDouble();
    }
}
