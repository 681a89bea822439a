#pragma once
#include <QByteArray>
#include <QDateTime>

#include <cstring>

#include <sqlite3.h>

#include "core/Clock.h"
#include "db/EngineFiles.h"
#include "db/modMDB_Func.h"

/// While one lives, the program's clock stands still but for the read locks taken on the test's database
/// file (dbMain.mdb): each moves it on by `ms`, as the wait for the lock and its first pages over a slow
/// share would.
class SlowReadLocks {
public:
    explicit SlowReadLocks(qint64 ms)
    {
        s_ms = ms;
        Clock::setNow(QDateTime::currentDateTime());
        EngineFiles::afterReadLocksForTests([](const char* name) {
            if (QByteArray(name).endsWith("dbMain.mdb"))
                Clock::advance(s_ms);
        });
    }
    ~SlowReadLocks()
    {
        EngineFiles::afterReadLocksForTests(nullptr);
        Clock::reset();
    }
    SlowReadLocks(const SlowReadLocks&) = delete;
    SlowReadLocks& operator=(const SlowReadLocks&) = delete;

private:
    static inline qint64 s_ms = 0;
};

/// Counts the statements begun on the program's connection whose text holds `piece`, while it lives.
class StatementsSeen {
public:
    explicit StatementsSeen(const char* piece) : m_piece(piece)
    {
        sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &StatementsSeen::begun, this);
    }
    ~StatementsSeen() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    StatementsSeen(const StatementsSeen&) = delete;
    StatementsSeen& operator=(const StatementsSeen&) = delete;
    int count = 0;

private:
    static int begun(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<StatementsSeen*>(context);
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)); sql && std::strstr(sql, self->m_piece))
            ++self->count;
        return 0;
    }
    const char* m_piece;
};
