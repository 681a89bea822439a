// The depot's client at the depot site: a new database holds the assignment, and the upgrade gives it
// to a file of an earlier version once, in the upgrade's one transaction.
#include <gtest/gtest.h>

#include "MastersFixture.h"
#include "db/TableDef.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "masters/repo/ClientSiteRepo.h"
#include "support/ScriptedMessageService.h"

namespace {

const QString kStartText = QStringLiteral("데이터베이스가 업그레이드 되었습니다.\r\n\r\n곧 업그레이드 작업이 진행 됩니다.");
const QString kDoneText = QStringLiteral("업그레이드가 완료되었습니다.");

class DepotAssignmentTest : public MastersFixture {};

TEST_F(DepotAssignmentTest, ANewDatabaseHoldsTheDepotsClientAtTheDepot)
{
    EXPECT_TRUE(ClientSiteRepo::isAssigned(2, 2));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("client_site")));
    // The depot site lists its client as assigned.
    const std::vector<ClientAssignment> clients = ClientSiteRepo::clientsForSite(1, 2);
    ASSERT_FALSE(clients.empty());
    EXPECT_EQ(2, clients.front().client.client_code);
    EXPECT_TRUE(clients.front().assigned());
}

/// A file as the version before the assignment left it: the depot's rows without their pair.
class DepotUpgradeTest : public MastersFixture {
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        ASSERT_EQ(1, ClientSiteRepo::unassign(2, 2));
        exec(QStringLiteral("UPDATE options SET optvalue = ? WHERE optname = 'dbver'"), {kCurrentDbVersion - 1});
        testMessages().clear();
    }
    QString version() { return DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString(); }
};

TEST_F(DepotUpgradeTest, TheUpgradeAssignsTheDepotsClientOnce)
{
    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(ClientSiteRepo::isAssigned(2, 2));
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
    EXPECT_EQ(QStringList({kStartText, kDoneText}), testMessages().boxTexts());
    EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT cs_insemp FROM client_site WHERE client_code = 2 AND site_code = 2")).toInt());

    // A pair the user removes afterwards stays removed: the step belongs to the version.
    ASSERT_EQ(1, ClientSiteRepo::unassign(2, 2));
    testMessages().clear();
    ASSERT_TRUE(DBPatch());
    EXPECT_FALSE(ClientSiteRepo::isAssigned(2, 2));
    EXPECT_TRUE(testMessages().records().empty());
}

struct FileCase {
    const char* name;
    const char* change;
    int pairs;
};

class DepotUpgradeOfFiles : public DepotUpgradeTest, public testing::WithParamInterface<FileCase> {};

// A file without one of the depot's rows, or with the pair already there, is left as it is.
TEST_P(DepotUpgradeOfFiles, AssignsOnlyWhereBothRowsStandAndThePairIsMissing)
{
    exec(QString::fromUtf8(GetParam().change));
    EXPECT_TRUE(DBPatch());
    EXPECT_EQ(GetParam().pairs, DBGetCount(QStringLiteral("client_site"), QStringLiteral("client_code = 2 AND site_code = 2")));
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
}

INSTANTIATE_TEST_SUITE_P(Files, DepotUpgradeOfFiles,
                         testing::Values(FileCase{"DepotClientDeleted", "DELETE FROM client WHERE client_code = 2", 0},
                                         FileCase{"DepotSiteDeleted", "DELETE FROM site WHERE site_code = 2", 0},
                                         FileCase{"PairThereAlready",
                                                  "INSERT INTO client_site (client_code, site_code) VALUES (2, 2)", 1}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// The assignment and the version are written together or not at all.
TEST_F(DepotUpgradeTest, AFailingAssignmentLeavesTheVersionForTheNextStart)
{
    exec(QStringLiteral("CREATE TRIGGER refuse_pairs BEFORE INSERT ON client_site BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(DBPatch());
    EXPECT_EQ(QString::number(kCurrentDbVersion - 1), version());
    EXPECT_FALSE(ClientSiteRepo::isAssigned(2, 2));
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(1).startsWith(QStringLiteral("Error ")))
        << testMessages().boxTexts().at(1).toStdString();

    exec(QStringLiteral("DROP TRIGGER refuse_pairs"));
    testMessages().clear();
    EXPECT_TRUE(DBPatch());
    EXPECT_TRUE(ClientSiteRepo::isAssigned(2, 2));
    EXPECT_EQ(QString::number(kCurrentDbVersion), version());
}

// A current file whose version another PC's save keeps from being read at the start is no file of version 0: the
// start ends with the read's failure, says nothing of an upgrade and writes nothing (an upgrade from 0 would give
// back the depot's pair the office removed); the next start finds it current.
TEST_F(DepotAssignmentTest, AVersionThatCannotBeReadIsNoVersionZero)
{
    ASSERT_EQ(1, ClientSiteRepo::unassign(2, 2));
    testMessages().clear();
    {
        OtherPc other(dbPath());
        other.exec("BEGIN EXCLUSIVE");
        EXPECT_FALSE(DBPatch());
        other.exec("ROLLBACK");
    }
    EXPECT_FALSE(testMessages().boxTexts().contains(kStartText));
    ASSERT_FALSE(testMessages().boxTexts().isEmpty());
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("프로그램 수행도중 오류가 발생했습니다.")))
        << testMessages().lastBox().text.toStdString();

    testMessages().clear();
    EXPECT_TRUE(DBPatch());
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_FALSE(ClientSiteRepo::isAssigned(2, 2));
    EXPECT_EQ(QString::number(kCurrentDbVersion),
              DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'")).toString());
}

}  // namespace
