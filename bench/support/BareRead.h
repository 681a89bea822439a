#pragma once
// The floor of a report benchmark: one statement stepped bare with the sqlite3 C API, every column of
// every row touched (a number read as a number, a text by its bytes), so that the read cannot be left
// out and costs what reading the rows costs.
#include <sqlite3.h>

#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "db/modMDB_Func.h"

namespace bench {

/// Steps the statement with its values (texts and whole numbers) to its end; a fold of what it read.
inline double stepAll(const char* sql, const std::vector<QVariant>& values = {})
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(DBNativeHandle(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(DBNativeHandle()));
        std::exit(1);
    }
    int index = 1;
    for (const QVariant& v : values) {
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            const QByteArray t = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            sqlite3_bind_text(stmt, index++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, index++, v.toLongLong());
        }
    }
    double folded = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: folded += sqlite3_column_double(stmt, c); break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                const int bytes = sqlite3_column_bytes(stmt, c);
                folded += bytes + (bytes > 0 ? text[bytes - 1] : 0);
                break;
            }
            default: break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return folded;
}

}  // namespace bench
