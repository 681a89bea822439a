#pragma once
#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include "db/modMDB_Func.h"

/// Counts the moves of the ledger that the program's connection reads (the fee runs on one thread read
/// on it): the rows its statements give with a move's date, and those dated before `before`.
class LedgerRows {
public:
    explicit LedgerRows(const QString& before) : m_before(before.toUtf8())
    {
        sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_ROW, &LedgerRows::row, this);
    }
    ~LedgerRows() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    LedgerRows(const LedgerRows&) = delete;
    LedgerRows& operator=(const LedgerRows&) = delete;
    int rows = 0;
    int rowsBefore = 0;

private:
    static int row(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<LedgerRows*>(context);
        auto* s = static_cast<sqlite3_stmt*>(statement);
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            if (qstrcmp(sqlite3_column_name(s, c), "IFNULL(m.pmove_date_in, '')") != 0)
                continue;
            ++self->rows;
            const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            if (QByteArray(date ? date : "") < self->m_before)
                ++self->rowsBefore;
            break;
        }
        return 0;
    }
    QByteArray m_before;
};
