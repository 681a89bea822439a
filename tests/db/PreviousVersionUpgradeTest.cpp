// A file of the previous version (schema version 3, support/PreviousVersion.h) brought up to date: the
// upgrade tells each step and how far it is, also while one long statement runs, and ends its progress
// before the completion message; a process killed at any step of it leaves the previous file, which opens
// and is upgraded by the next start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <vector>

#include "db/SchemaInspection.h"
#include "db/SchemaSync.h"
#include "db/TableDef.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/KilledWriter.h"
#include "support/PreviousVersion.h"
#include "support/ScriptedMessageService.h"

namespace {

const QString kDoneText = QStringLiteral("업그레이드가 완료되었습니다.");
constexpr int kMovements = 3000;

/// The progress the upgrade tells, in order.
class RecordedProgress final : public SchemaUpgradeProgress {
public:
    struct Report {
        QString what;
        int step = 0;
        int steps = 0;
        qint64 done = 0;
        qint64 total = 0;
    };
    std::vector<Report> reports;
    int finished = 0;
    /// Whether the completion message had been shown when the progress ended.
    bool doneShownBeforeFinish = false;

    void report(const QString& what, int step, int steps, qint64 done, qint64 total) override
    {
        reports.push_back({what, step, steps, done, total});
    }
    void finish() override
    {
        ++finished;
        doneShownBeforeFinish = testMessages().boxTexts().contains(kDoneText);
    }
};

class PreviousVersionUpgradeTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        DBTerminate();
        ASSERT_TRUE(MakePreviousVersion(dbPath(), kMovements));
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        testMessages().clear();
    }

    QString version() { return DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString(); }
    /// What the previous version's file holds: its version, its index of arrivals, no kept fee states, the
    /// whole ledger, and a sound file.
    void expectPreviousVersion()
    {
        EXPECT_EQ(QStringLiteral("3"), version());
        EXPECT_EQ(QStringLiteral("CREATE INDEX product_move_at_in ON product_move (pmove_in_site, pmove_in_client, pmove_check,"
                                 " pmove_date_in)"),
                  DBIndexTexts().value(QStringLiteral("product_move_at_in")));
        EXPECT_TRUE(DBColumnNames(QStringLiteral("product_fee_state")).isEmpty());
        EXPECT_EQ(kMovements + 1, DBGetCount(QStringLiteral("product_move"), QString()));
        EXPECT_EQ(QStringLiteral("ok"), DBGetValue(QStringLiteral("PRAGMA integrity_check")).toString());
    }
};

TEST_F(PreviousVersionUpgradeTest, TheUpgradeTellsEachStepAndHowFarItIs)
{
    RecordedProgress progress;
    ASSERT_TRUE(DBPatch(&progress));
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
    EXPECT_TRUE(FindSchemaGap().empty());

    ASSERT_FALSE(progress.reports.empty());
    const int steps = progress.reports.front().steps;
    const qint64 total = progress.reports.front().total;
    // The whole work is known from the start; the steps come in order, each told as it begins, and the
    // work done only grows, up to the whole.
    std::vector<QString> begun;
    qint64 done = 0;
    for (const RecordedProgress::Report& r : progress.reports) {
        EXPECT_EQ(steps, r.steps);
        EXPECT_EQ(total, r.total);
        EXPECT_GE(r.done, done);
        EXPECT_LE(r.done, total);
        done = r.done;
        if (r.step > int(begun.size())) {
            EXPECT_EQ(int(begun.size()) + 1, r.step) << r.what.toStdString();
            begun.push_back(r.what);
        }
    }
    ASSERT_EQ(size_t(steps), begun.size());
    for (const QString& step :
         {QStringLiteral("테이블 만들기: product_fee_state"), QStringLiteral("색인 지우기: product_move_at_in"),
          QStringLiteral("색인 만들기: product_move_at_in"), QStringLiteral("색인 만들기: product_move_at_out"),
          QStringLiteral("트리거 만들기: product_move_fee_state_insert")})
        EXPECT_NE(begun.end(), std::find(begun.begin(), begun.end(), step)) << step.toStdString();
    EXPECT_EQ(QString::fromUtf8(kUpgradeVersionStep), begun.back());
    // An index over the ledger is most of the work, and its progress is told while it is made.
    const auto index = std::count_if(progress.reports.begin(), progress.reports.end(), [](const RecordedProgress::Report& r) {
        return r.what == QStringLiteral("색인 만들기: product_move_at_in");
    });
    EXPECT_GT(index, 10) << "reports while the index was made";
    EXPECT_EQ(1, progress.finished);
    EXPECT_FALSE(progress.doneShownBeforeFinish) << "the progress ends before the completion message";
    EXPECT_TRUE(testMessages().boxTexts().contains(kDoneText));
}

// Killed at the start of each step in turn, with the engine writing changed pages to the file before the
// commit (a small page cache): the next opening rolls the upgrade back whole, the file is the previous
// version's, and the next start upgrades it.
TEST_F(PreviousVersionUpgradeTest, AKilledUpgradeLeavesThePreviousFileAndRunsAgain)
{
    DBTerminate();
    const QString copy = dbPath() + QStringLiteral(".previous");
    ASSERT_TRUE(QFile::copy(dbPath(), copy));
    // The steps of the upgrade, as it tells them.
    int steps = 0;
    {
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        RecordedProgress progress;
        ASSERT_TRUE(DBPatch(&progress));
        steps = progress.reports.front().steps;
        DBTerminate();
    }
    ASSERT_GT(steps, 5);
    bool journalLeft = false;
    for (int killedAt = 1; killedAt <= steps; ++killedAt) {
        SCOPED_TRACE(killedAt);
        ASSERT_TRUE(QFile::remove(dbPath()));
        ASSERT_TRUE(QFile::copy(copy, dbPath()));
        ASSERT_TRUE(KillWorkerAfter(dbPath(), 1, [killedAt](const std::function<void()>& tell) {
            DBExecute(QStringLiteral("PRAGMA cache_size = 8"));
            // Told the step has begun, the upgrade waits there inside its transaction until it is killed.
            struct KillAtStep final : SchemaUpgradeProgress {
                int at;
                std::function<void()> tell;
                void report(const QString&, int step, int, qint64, qint64) override
                {
                    if (step != at)
                        return;
                    tell();
                    for (;;)
                        ::pause();
                }
                void finish() override {}
            } progress;
            progress.at = killedAt;
            progress.tell = tell;
            DBPatch(&progress);
        }));
        journalLeft = journalLeft || QFile(dbPath() + QStringLiteral("-journal")).size() > 0;
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        expectPreviousVersion();
        ASSERT_TRUE(DBPatch());
        EXPECT_EQ(QString::number(kCurrentDbVersion), version());
        EXPECT_TRUE(FindSchemaGap().empty());
        EXPECT_EQ(QStringLiteral("ok"), DBGetValue(QStringLiteral("PRAGMA integrity_check")).toString());
        DBTerminate();
    }
    EXPECT_TRUE(journalLeft) << "some kill left pages of the upgrade in the file";
    QFile::remove(copy);
}

// Where the engine sorts while it makes the indexes: a plain file's sorts go to temporary files (a few
// megabytes of memory instead of a gigabyte at ten million movements), an encrypted file's stay in memory,
// so that none of its rows is written unencrypted; afterwards the connection sorts as it did before.
TEST_F(PreviousVersionUpgradeTest, APlainFileSortsInFilesAnEncryptedOneInMemory)
{
    const QString keyed = folder().filePath(QStringLiteral("keyed.mdb"));
    CreateNewDatabase(keyed, QStringLiteral("upgrade-key"));
    ASSERT_TRUE(MakePreviousVersion(keyed, 100, QStringLiteral("upgrade-key")));
    /// The engine's setting of temporary files as each step begins (read between statements).
    struct SortsAtEachStep final : SchemaUpgradeProgress {
        std::vector<qint64> tempStore;
        int step = 0;
        void report(const QString&, int at, int, qint64, qint64) override
        {
            if (at == step)
                return;
            step = at;
            tempStore.push_back(DBGetValue(QStringLiteral("PRAGMA temp_store")).toLongLong());
        }
        void finish() override {}
    };
    const struct {
        const char* name;
        QString path;
        QString password;
        qint64 during;
    } files[] = {{"plain", dbPath(), QString(), 1}, {"encrypted", keyed, QStringLiteral("upgrade-key"), 0}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        DBTerminate();
        ASSERT_TRUE(DBConnect(f.path, f.password));
        SortsAtEachStep sorts;
        ASSERT_TRUE(DBPatch(&sorts));
        ASSERT_FALSE(sorts.tempStore.empty());
        for (const qint64 setting : sorts.tempStore)
            EXPECT_EQ(f.during, setting) << "1: files, 0: the build's own, memory";
        EXPECT_EQ(0, DBGetValue(QStringLiteral("PRAGMA temp_store")).toLongLong());
    }
}

}  // namespace
