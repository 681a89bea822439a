/*
 * Hooks SQLite's statement trace on the program's connection for the object's lifetime, so each
 * statement that starts to run lands in the public list in order.
 */
#pragma once
#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include "db/modMDB_Func.h"

/// The statements the program's connection runs, with their values written in.
class StatementRecorder {
public:
    StatementRecorder() { sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &StatementRecorder::record, this); }
    ~StatementRecorder() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    QStringList statements;

private:
    static int record(unsigned, void* context, void* statement, void*)
    {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementRecorder*>(context)->statements.append(QString::fromUtf8(sql));
        // SQLite allocated this text; append() has already copied it into a QString.
        sqlite3_free(sql);
        return 0;
    }
};
