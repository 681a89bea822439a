// The engine file layer tells whoever watches a database file whether this process holds the engine's read
// lock on it, for all the process's connections together: before the first of them takes the lock, and after
// the last of them let go of it, so that what another PC learns from the watcher (a byte it holds in the
// readers' file) is never less than the lock (a save over a share that names its own locks waits for the
// reads it tells of).
#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <gtest/gtest.h>

#include <vector>

#include "db/EngineFiles.h"
#include "db/SystemLockTable.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"

namespace {

/// The engine's read lock on a database file: shared locks on 510 bytes from 1 GiB + 2.
constexpr long long kReadLockFrom = 0x40000000LL + 2;
constexpr long long kReadLockTo = kReadLockFrom + 510;

class EngineFilesTest : public DbFixture {
protected:
    ino_t inode() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(dbPath()).constData(), &st) == 0 ? st.st_ino : 0;
    }
    /// Whether this process holds the engine's read lock on the file now, as the system's table says.
    bool readLockHeld() const { return SystemLockTable::ownLockOn(inode(), kReadLockFrom, kReadLockTo); }

    /// A connection of this process's own to the file, as a report's thread reads on, its schema read (a
    /// read of its own, which takes the lock and lets it go).
    sqlite3* open()
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(QFile::encodeName(dbPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));
        m_opened.push_back(db);
        return db;
    }
    void TearDown() override
    {
        for (sqlite3* db : m_opened)
            sqlite3_close(db);
        DbFixture::TearDown();
    }

private:
    std::vector<sqlite3*> m_opened;
};

/// What a watcher was told, and whether the process held the lock as it was told.
struct Told {
    bool holds;
    bool lockHeld;
};

TEST_F(EngineFilesTest, TheReadLockIsToldBeforeTheFirstConnectionTakesItAndAfterTheLastLetsItGo)
{
    // The program's connection reads nothing meanwhile.
    DBTerminate();
    sqlite3* first = open();
    sqlite3* second = open();
    std::vector<Told> told;
    {
        const EngineFiles::ReadLockWatch watch(dbPath(), [&](bool holds) { told.push_back({holds, readLockHeld()}); });
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(first, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(second, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(first, "COMMIT", nullptr, nullptr, nullptr));
        EXPECT_EQ(1u, told.size()) << "told again while a connection held the lock";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(second, "COMMIT", nullptr, nullptr, nullptr));
        ASSERT_EQ(2u, told.size());
        EXPECT_TRUE(told[0].holds);
        EXPECT_FALSE(told[0].lockHeld) << "told only once the lock was taken";
        EXPECT_FALSE(told[1].holds);
        EXPECT_FALSE(told[1].lockHeld) << "told before the lock was let go";
        // A watch that begins while a connection holds the lock is told so at once, and when it ends.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(first, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr));
    }
    ASSERT_EQ(4u, told.size());
    EXPECT_TRUE(told[2].holds);
    EXPECT_FALSE(told[3].holds) << "the watch that ended while the lock was held";
    std::vector<bool> toldLater;
    {
        const EngineFiles::ReadLockWatch later(dbPath(), [&](bool holds) { toldLater.push_back(holds); });
        EXPECT_EQ(std::vector<bool>{true}, toldLater);
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(first, "COMMIT", nullptr, nullptr, nullptr));
        EXPECT_EQ((std::vector<bool>{true, false}), toldLater);
    }
}

}  // namespace
