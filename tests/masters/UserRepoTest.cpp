// The user table's repository: the first user of a new installation, the login's reads, the password
// rewrite, and failures that are thrown, never shown.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "db/SchemaRegistry.h"
#include "db/modSchema.h"
#include "masters/repo/UserRepo.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/UserBuilder.h"

namespace {

// Keeps the order of the rows, so comparing the result checks which users were found and also
// their order.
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
    // No connection is open yet, so the first user goes in through the list of inserts given to
    // CreateNewDatabase and not through UserRepo::insert, which the other tests use on a connected
    // database.
    ASSERT_NO_THROW(
        CreateNewDatabase(path, QStringLiteral("pw"),
                          {UserRepo::firstUserInsert(FirstUser{QStringLiteral("admin"), QStringLiteral("stored-hash"), {}})}));
    ASSERT_TRUE(DBConnect(path, QStringLiteral("pw")));

    // Key 1 belongs to the built-in row, so the first real user is expected under key 2.
    const std::optional<UserRow> first = UserRepo::byKey(2);
    ASSERT_TRUE(first);
    // The login ID is stored in upper case: "admin" becomes "ADMIN". The password text is stored
    // exactly as it was given.
    EXPECT_EQ(QStringLiteral("ADMIN"), first->loginid);
    EXPECT_EQ(QStringLiteral("stored-hash"), first->loginpwd);
    EXPECT_EQ(QStringLiteral("admin"), first->local_name);  // no name given: the ID as typed
    EXPECT_EQ(QStringLiteral("01"), first->manage_id);
    EXPECT_EQ(1, first->office_code);
    EXPECT_EQ(1, first->audit.insEmp);
    // The stamp depends on when the test runs, so just its length is checked.
    EXPECT_EQ(19, first->audit.insDate.size());

    const std::optional<UserRow> none = UserRepo::byKey(1);
    ASSERT_TRUE(none);
    EXPECT_EQ(QString(), none->loginid);
    EXPECT_FALSE(none->loginpwd.isEmpty());  // row 1 has no password anyone can type
    EXPECT_EQ(2, DBGetCount(QStringLiteral("local_user")));
    // This test has no fixture to disconnect for it, so it ends the connection itself, before
    // folder goes out of scope.
    DBTerminate();
}

class UserRepoTest : public DbFixture {
protected:
    void TearDown() override
    {
        // The user code is a global that inserts copy into the audit fields. Without the reset, a
        // code set by one test would be stamped on rows written by the next.
        g_nUserCode = 0;
        DbFixture::TearDown();
    }
};

TEST_F(UserRepoTest, LoginReadsFindTheIdWithoutRegardToCaseInKeyOrder)
{
    // A database made before login IDs were kept unique may hold one ID twice.
    exec(QStringLiteral("DROP INDEX local_user_loginid"));
    // Kim in capitals is inserted first and gets the lower key, so key order below means kimUpper
    // before kimLower.
    const qint64 kimUpper = UserBuilder().loginId(QStringLiteral("KIM")).storedPassword(QStringLiteral("one")).insert();
    const qint64 kimLower = UserBuilder()
                                .loginId(QStringLiteral("kim"))
                                .storedPassword(QStringLiteral("two"))
                                .name(QStringLiteral("김이"))
                                .office(2)
                                .insert();
    // The apostrophe would end a quoted SQL literal early, so this row checks that the reads cope
    // with one in the ID.
    const qint64 quoted = UserBuilder().loginId(QStringLiteral("O'Neil")).insert();

    struct Case {
        const char* id;
        QList<qint64> codes;
    };
    // "Kim" matches both spellings, lower key first. The empty ID finds row 1, because the
    // built-in row is stored with an empty login ID.
    const Case cases[] = {{"Kim", {kimUpper, kimLower}}, {"o'neil", {quoted}}, {"nobody", {}}, {"", {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.codes, codesOf(UserRepo::loginCandidates(QString::fromUtf8(c.id))));
    }
    // The last candidate is kimLower, the higher key. Its password is there, unlike in the row
    // that loginUser returns below.
    EXPECT_EQ(QStringLiteral("two"), UserRepo::loginCandidates(QStringLiteral("KIM")).back().loginpwd);

    // Both Kim rows match "kIm", and the one with the lowest key wins.
    const std::optional<UserRow> first = UserRepo::firstLoginUser(QStringLiteral("kIm"));
    ASSERT_TRUE(first);
    EXPECT_EQ(kimUpper, first->code);
    const std::optional<UserRow> byCode = UserRepo::loginUser(kimLower);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(QStringLiteral("김이"), byCode->local_name);
    EXPECT_EQ(2, byCode->office_code);
    EXPECT_EQ(QString(), byCode->loginpwd) << "the login's user read takes no password";
    // An unknown key or ID gives an empty optional, not an exception; exceptions are kept for
    // failed statements.
    EXPECT_FALSE(UserRepo::loginUser(99));
    EXPECT_FALSE(UserRepo::firstLoginUser(QStringLiteral("nobody")));
}

TEST_F(UserRepoTest, InsertStampsTheLoggedInUserAndKeysAreNeverUsedTwice)
{
    // The row's audit fields are left at their defaults, so the 5 read back for both the inserting
    // and the editing user can come only from this global.
    g_nUserCode = 5;
    UserRow row;
    row.loginid = QStringLiteral("lee");
    // Korean text and single quotes must come back unchanged from the database.
    row.local_bigo = QStringLiteral("비고 'quoted'");
    const qint64 first = UserRepo::insert(row);
    EXPECT_EQ(2, first);
    const std::optional<UserRow> read = UserRepo::byKey(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(QStringLiteral("비고 'quoted'"), read->local_bigo);
    EXPECT_EQ(5, read->audit.insEmp);
    EXPECT_EQ(5, read->audit.editEmp);

    // Removes the highest key in use. Taking the largest remaining key plus one would give 2
    // again, and anything still referring to the deleted user would then point at the new one; the
    // insert below must give 3.
    exec(QStringLiteral("DELETE FROM local_user WHERE code = ?"), {first});
    // The login ID stays empty, as in row 1, and insert accepts it: an empty ID does not count as
    // a duplicate here.
    UserRow next;
    EXPECT_EQ(3, UserRepo::insert(next));
}

TEST_F(UserRepoTest, StoredPasswordIsWrittenForOneUser)
{
    // Both users start with the same password, so a rewrite that reached more than the given key
    // would show in the second one.
    const qint64 park = UserBuilder().loginId(QStringLiteral("PARK")).storedPassword(QStringLiteral("old")).insert();
    const qint64 choi = UserBuilder().loginId(QStringLiteral("CHOI")).storedPassword(QStringLiteral("old")).insert();
    // The result is the number of rows written: 1 here, and 0 for the unknown key 99, which is not
    // an error. "New" is read back with its case kept.
    EXPECT_EQ(1, UserRepo::setStoredPassword(park, QStringLiteral("New")));
    EXPECT_EQ(QStringLiteral("New"), UserRepo::byKey(park)->loginpwd);
    EXPECT_EQ(QStringLiteral("old"), UserRepo::byKey(choi)->loginpwd);
    EXPECT_EQ(0, UserRepo::setStoredPassword(99, QStringLiteral("x")));
}

// The guards of a user's deletion in the order and with the names the refusal uses; tables of other
// subsystems join as they are registered.
TEST(UserGuards, EveryRegisteredAuditUserColumnInTableOrderWithItsRegistersName)
{
    // Each entry holds table, column and the label shown for it. Tables run alphabetically, with
    // the inserting user's column before the editing user's, and the comparison below depends on
    // that order.
    const char* const all[][3] = {
        {"account", "account_insemp", "현금출납장"},
        {"account", "account_editemp", "현금출납장"},
        {"bill_detail", "billd_insemp", "전표"},
        {"bill_detail", "billd_editemp", "전표"},
        {"bill_master", "billm_insemp", "전표"},
        {"bill_master", "billm_editemp", "전표"},
        {"client", "client_insemp", "거래처"},
        {"client", "client_editemp", "거래처"},
        {"client_site", "cs_insemp", "현장"},
        {"client_site", "cs_editemp", "현장"},
        {"house", "house_insemp", "입출고"},
        {"house", "house_editemp", "입출고"},
        {"local_user", "local_insemp", "사용자"},
        {"local_user", "local_editemp", "사용자"},
        {"office", "office_insemp", "사업장"},
        {"office", "office_editemp", "사업장"},
        {"product", "prod_insemp", "물품관리"},
        {"product", "prod_editemp", "물품관리"},
        {"product_info", "pinfo_insemp", "물품이력"},
        {"product_info", "pinfo_editemp", "물품이력"},
        {"product_log", "prod_insemp", "물품정보"},
        {"product_log", "prod_editemp", "물품정보"},
        {"product_move", "pmove_insemp", "물품이동"},
        {"product_move", "pmove_editemp", "물품이동"},
        {"product_move_log", "pmove_insemp", "물품이동"},
        {"product_move_log", "pmove_editemp", "물품이동"},
        {"repair", "repair_insemp", "수리"},
        {"repair", "repair_editemp", "수리"},
        {"site", "site_insemp", "현장"},
        {"site", "site_editemp", "현장"},
    };
    QStringList expected;
    for (const auto& guard : all) {
        // Entries for tables that are not registered are skipped, so the list may name more than
        // this build knows. A guard for a table missing from the list makes the comparison fail,
        // so a newly registered table needs its entries here.
        if (SchemaRegistry::find(QString::fromLatin1(guard[0])))
            expected << QString::fromLatin1(guard[0]) + QLatin1Char('.') + QString::fromLatin1(guard[1]) + QLatin1Char(' ')
                            + QString::fromUtf8(guard[2]);
    }
    QStringList guards;
    for (const InUseGuard& g : UserRepo::inUseGuards())
        guards << g.table + QLatin1Char('.') + g.column + QLatin1Char(' ') + g.label;
    EXPECT_EQ(expected, guards);
    // Two empty lists would compare equal, so a minimum is needed: 14 guards are seven tables with
    // two columns each.
    EXPECT_GE(guards.size(), 14) << "the masters', goods' and movements' tables are registered";
}

TEST_F(UserRepoTest, ListAndSearchKeepToTheBusinessPlaceAndLeaveRowOneOut)
{
    // The name holds a percent sign so that the searches below can tell a typed % from the SQL
    // wildcard.
    const qint64 kim = UserBuilder().loginId(QStringLiteral("KIM")).name(QStringLiteral("김 100%")).insert();
    UserBuilder().loginId(QStringLiteral("LEE")).office(2).insert();
    const qint64 park = UserBuilder().loginId(QStringLiteral("PARK")).name(QStringLiteral("박")).insert();

    // Lee is left out for belonging to office 2, and the built-in row is left out as well.
    EXPECT_EQ(QList<qint64>({kim, park}), codesOf(UserRepo::listByOffice(1)));
    EXPECT_EQ(QList<qint64>({kim}), codesOf(UserRepo::search(1, QStringLiteral("100%"))));
    // As a wildcard, % would also bring Park.
    EXPECT_EQ(QList<qint64>({kim}), codesOf(UserRepo::search(1, QStringLiteral("%"))))
        << "the typed text is matched literally";
    EXPECT_EQ(QList<qint64>({}), codesOf(UserRepo::search(1, QStringLiteral("K_M"))));
    EXPECT_EQ(QList<qint64>({}), codesOf(UserRepo::search(1, QStringLiteral("LEE"))));
}

TEST_F(UserRepoTest, SavesRefuseALoginIdAnotherUserHasAndKeepThePasswordWhenAsked)
{
    g_nUserCode = 7;
    UserRow kim;
    kim.loginid = QStringLiteral("KIM");
    kim.loginpwd = QStringLiteral("hash-1");
    kim.office_code = 2;
    kim.manage_id = QStringLiteral("05");
    // A successful insert writes the new key into kim.code, which the copy and the reads below
    // rely on.
    ASSERT_EQ(UserRepo::SaveResult::Saved, UserRepo::insertUser(kim));

    UserRow twin;
    // Differs from the stored KIM only in case, which is enough to be refused. The refused row
    // keeps code 0, so a caller can't take it for a saved one.
    twin.loginid = QStringLiteral("kim");
    EXPECT_EQ(UserRepo::SaveResult::DuplicateLoginId, UserRepo::insertUser(twin));
    EXPECT_EQ(0, twin.code);

    // The copy carries Kim's key, so this is an edit of the same row. Changing KIM to Kim is no
    // duplicate, since a user's own row does not count against it.
    UserRow edited = kim;
    edited.loginid = QStringLiteral("Kim");
    edited.loginpwd = QStringLiteral("ignored");
    edited.office_code = 9;
    edited.manage_id = QStringLiteral("99");
    edited.local_name = QStringLiteral("김");
    // The flag true keeps the stored password, so "ignored" is not written. Office and manage_id
    // also keep 2 and 05 although the row asks for 9 and 99, while the name is changed.
    ASSERT_EQ(UserRepo::SaveResult::Saved, UserRepo::updateUser(edited, true));
    const std::optional<UserRow> read = UserRepo::byKey(kim.code);
    EXPECT_EQ(QStringLiteral("hash-1"), read->loginpwd);
    EXPECT_EQ(2, read->office_code);
    EXPECT_EQ(QStringLiteral("05"), read->manage_id);
    EXPECT_EQ(QStringLiteral("김"), read->local_name);

    UserRow lee;
    lee.loginid = QStringLiteral("LEE");
    ASSERT_EQ(UserRepo::SaveResult::Saved, UserRepo::insertUser(lee));
    // This ID belongs to Kim, so the update is refused and Lee's stored row stays as it was.
    lee.loginid = QStringLiteral("kIm");
    EXPECT_EQ(UserRepo::SaveResult::DuplicateLoginId, UserRepo::updateUser(lee, true));
    EXPECT_EQ(QStringLiteral("LEE"), UserRepo::byKey(lee.code)->loginid);

    UserRow gone;
    gone.code = 99;
    gone.loginid = QStringLiteral("GONE");
    // No row has key 99, and the update reports that as NotFound instead of inserting one.
    EXPECT_EQ(UserRepo::SaveResult::NotFound, UserRepo::updateUser(gone, false));
    // Returns the number of rows deleted, so a repeated removal gives 0 and does not throw.
    EXPECT_EQ(1, UserRepo::remove(lee.code));
    EXPECT_EQ(0, UserRepo::remove(lee.code));
}

TEST_F(UserRepoTest, FailuresAreThrownAndShowNothing)
{
    // With the table renamed the connection still works but each statement on local_user fails,
    // which brings out the error path of the reads and the write.
    exec(QStringLiteral("ALTER TABLE local_user RENAME TO local_user_gone"));
    EXPECT_THROW(UserRepo::loginCandidates(QStringLiteral("KIM")), DBQueryError);
    EXPECT_THROW(UserRepo::firstLoginUser(QStringLiteral("KIM")), DBQueryError);
    // A try block is used because the error's number has to be read. Without the ADD_FAILURE, a
    // write that threw nothing would pass unnoticed.
    try {
        UserRepo::setStoredPassword(2, QStringLiteral("x"));
        ADD_FAILURE() << "the write must fail";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kNotFound, error.number());
    }
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
