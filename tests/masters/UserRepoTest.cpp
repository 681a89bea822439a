// The user table's repository: the first user of a new installation, the login's reads, the password
// rewrite, and failures that are thrown, never shown.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "masters/repo/UserRepo.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/UserBuilder.h"

namespace {

QList<qint64> codesOf(const std::vector<UserRow>& rows)
{
    QList<qint64> codes;
    for (const UserRow& row : rows)
        codes.append(row.code);
    return codes;
}

TEST(FirstUser, NewInstallationGetsItsFirstUserAfterTheBuiltInRow)
{
    TestProgramFolder folder;
    const QString path = folder.filePath(QStringLiteral("dbMain.mdb"));
    ASSERT_NO_THROW(CreateNewDatabase(path, QStringLiteral("pw"),
                                      {UserRepo::firstUserInsert(FirstUser{QStringLiteral("admin"), QStringLiteral("stored-hash"), {}})}));
    ASSERT_TRUE(DBConnect(path, QStringLiteral("pw")));

    const std::optional<UserRow> first = UserRepo::byKey(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(QStringLiteral("ADMIN"), first->loginid);
    EXPECT_EQ(QStringLiteral("stored-hash"), first->loginpwd);
    EXPECT_EQ(QStringLiteral("admin"), first->local_name);  // no name given: the ID as typed
    EXPECT_EQ(QStringLiteral("01"), first->manage_id);
    EXPECT_EQ(1, first->office_code);
    EXPECT_EQ(1, first->audit.insEmp);
    EXPECT_EQ(19, first->audit.insDate.size());

    const std::optional<UserRow> none = UserRepo::byKey(1);
    ASSERT_TRUE(none);
    EXPECT_EQ(QString(), none->loginid);
    EXPECT_FALSE(none->loginpwd.isEmpty());  // row 1 has no password anyone can type
    EXPECT_EQ(2, DBGetCount(QStringLiteral("local_user")));
    DBTerminate();
}

class UserRepoTest : public DbFixture {
protected:
    void TearDown() override
    {
        g_nUserCode = 0;
        DbFixture::TearDown();
    }
};

TEST_F(UserRepoTest, LoginReadsFindTheIdWithoutRegardToCaseInKeyOrder)
{
    // A database made before login IDs were kept unique may hold one ID twice.
    exec(QStringLiteral("DROP INDEX local_user_loginid"));
    const qint64 kimUpper = UserBuilder().loginId(QStringLiteral("KIM")).storedPassword(QStringLiteral("one")).insert();
    const qint64 kimLower = UserBuilder().loginId(QStringLiteral("kim")).storedPassword(QStringLiteral("two")).name(QStringLiteral("김이")).office(2).insert();
    const qint64 quoted = UserBuilder().loginId(QStringLiteral("O'Neil")).insert();

    struct Case {
        const char* id;
        QList<qint64> codes;
    };
    const Case cases[] = {{"Kim", {kimUpper, kimLower}}, {"o'neil", {quoted}}, {"nobody", {}}, {"", {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.codes, codesOf(UserRepo::loginCandidates(QString::fromUtf8(c.id))));
    }
    EXPECT_EQ(QStringLiteral("two"), UserRepo::loginCandidates(QStringLiteral("KIM")).back().loginpwd);

    const std::optional<UserRow> first = UserRepo::firstLoginUser(QStringLiteral("kIm"));
    ASSERT_TRUE(first);
    EXPECT_EQ(kimUpper, first->code);
    const std::optional<UserRow> byCode = UserRepo::loginUser(kimLower);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(QStringLiteral("김이"), byCode->local_name);
    EXPECT_EQ(2, byCode->office_code);
    EXPECT_EQ(QString(), byCode->loginpwd) << "the login's user read takes no password";
    EXPECT_FALSE(UserRepo::loginUser(99));
    EXPECT_FALSE(UserRepo::firstLoginUser(QStringLiteral("nobody")));
}

TEST_F(UserRepoTest, InsertStampsTheLoggedInUserAndKeysAreNeverUsedTwice)
{
    g_nUserCode = 5;
    UserRow row;
    row.loginid = QStringLiteral("lee");
    row.local_bigo = QStringLiteral("비고 'quoted'");
    const qint64 first = UserRepo::insert(row);
    EXPECT_EQ(2, first);
    const std::optional<UserRow> read = UserRepo::byKey(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(QStringLiteral("비고 'quoted'"), read->local_bigo);
    EXPECT_EQ(5, read->audit.insEmp);
    EXPECT_EQ(5, read->audit.editEmp);

    exec(QStringLiteral("DELETE FROM local_user WHERE code = ?"), {first});
    UserRow next;
    EXPECT_EQ(3, UserRepo::insert(next));
}

TEST_F(UserRepoTest, StoredPasswordIsWrittenForOneUser)
{
    const qint64 park = UserBuilder().loginId(QStringLiteral("PARK")).storedPassword(QStringLiteral("old")).insert();
    const qint64 choi = UserBuilder().loginId(QStringLiteral("CHOI")).storedPassword(QStringLiteral("old")).insert();
    EXPECT_EQ(1, UserRepo::setStoredPassword(park, QStringLiteral("New")));
    EXPECT_EQ(QStringLiteral("New"), UserRepo::byKey(park)->loginpwd);
    EXPECT_EQ(QStringLiteral("old"), UserRepo::byKey(choi)->loginpwd);
    EXPECT_EQ(0, UserRepo::setStoredPassword(99, QStringLiteral("x")));
}

TEST_F(UserRepoTest, FailuresAreThrownAndShowNothing)
{
    exec(QStringLiteral("ALTER TABLE local_user RENAME TO local_user_gone"));
    EXPECT_THROW(UserRepo::loginCandidates(QStringLiteral("KIM")), DBQueryError);
    EXPECT_THROW(UserRepo::firstLoginUser(QStringLiteral("KIM")), DBQueryError);
    try {
        UserRepo::setStoredPassword(2, QStringLiteral("x"));
        ADD_FAILURE() << "the write must fail";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kNotFound, error.number());
    }
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
