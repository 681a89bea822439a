#pragma once
#include <QByteArray>
#include <QDateTime>

#include "core/Clock.h"
#include "db/EngineFiles.h"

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
