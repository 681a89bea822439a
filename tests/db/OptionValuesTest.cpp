/*
 * Checks that options are read and written as rows of the options table, and that the database's
 * current time comes back as fixed-format text. Reading has a side effect: a name with no row gets
 * one holding the caller's default, so later reads ignore their own default. Failed reads still
 * return the default, but leave messages in the scripted message service, which the tests inspect.
 */
#include <gtest/gtest.h>

#include "db/TableDef.h"
#include "support/DbFixture.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "db/OptionValues.h"
#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"

namespace {

class OptionValuesTest : public DbFixture {
protected:
    // Counts rows directly, because a duplicate insert would not show in the value that
    // GetOptionValue returns.
    int rowsNamed(const char* name)
    {
        return DBGetCount(QStringLiteral("options"), QStringLiteral("optname = ?"), {QString::fromUtf8(name)});
    }
};

TEST_F(OptionValuesTest, MissingOptionIsInsertedWithDefault)
{
    EXPECT_EQ(QStringLiteral("7"), GetOptionValue(QStringLiteral("newopt"), QStringLiteral("7")));
    EXPECT_EQ(1, rowsNamed("newopt"));
    // The default differs here, so getting "7" proves the stored row was read.
    EXPECT_EQ(QStringLiteral("7"), GetOptionValue(QStringLiteral("newopt"), QStringLiteral("other default")));
    EXPECT_EQ(1, rowsNamed("newopt"));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(OptionValuesTest, SetInsertsOrUpdatesOnlyItsOwnRow)
{
    EXPECT_TRUE(SetOptionValue(QStringLiteral("a"), QStringLiteral("it's 100%")));
    EXPECT_TRUE(SetOptionValue(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_TRUE(SetOptionValue(QStringLiteral("a"), QStringLiteral("O'Neil")));
    EXPECT_EQ(1, rowsNamed("a"));
    EXPECT_EQ(QStringLiteral("O'Neil"), GetOptionValue(QStringLiteral("a"), QString()));
    EXPECT_EQ(QStringLiteral("2"), GetOptionValue(QStringLiteral("b"), QString()));
    // This row was there before the test wrote anything; an update not limited by name would have
    // overwritten it.
    EXPECT_EQ(QString::number(kCurrentDbVersion), GetOptionValue(QStringLiteral("dbver"), QString()));
}

TEST_F(OptionValuesTest, NullValueShowsErrorAndGivesDefault)
{
    // The row exists but holds NULL, so this is not the missing-option case that inserts the
    // default quietly.
    exec(QStringLiteral("INSERT INTO options (optname, optvalue) VALUES ('nullopt', NULL)"));
    EXPECT_EQ(QStringLiteral("d"), GetOptionValue(QStringLiteral("nullopt"), QStringLiteral("d")));
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("프로그램 수행도중 오류가 발생했습니다.\r\n오류번호 : 94\r\n오류내용 : Invalid use of Null"),
              box.text);
    EXPECT_EQ(QStringLiteral("오류"), box.title);
}

TEST_F(OptionValuesTest, FailuresAreReportedNotHidden)
{
    exec(QStringLiteral("DROP TABLE options"));
    EXPECT_EQ(QStringLiteral("d"), GetOptionValue(QStringLiteral("x"), QStringLiteral("d")));
    // The lookup's own message, then the error box.
    ASSERT_EQ(2u, testMessages().records().size());
    EXPECT_EQ(QStringLiteral("Query"), testMessages().records().front().title);
    EXPECT_EQ(QStringLiteral("오류"), testMessages().lastBox().title);

    // Dropping the earlier messages ensures that the last check sees only what SetOptionValue
    // reported.
    testMessages().clear();
    EXPECT_FALSE(SetOptionValue(QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_FALSE(testMessages().records().empty());
}

TEST_F(OptionValuesTest, DatabaseNowIsZeroPadded24HourText)
{
    // 09:05:03 needs padding in every time field, and 21:05:00 would read 09:05:00 on a 12-hour
    // clock.
    const struct {
        QDateTime moment;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3)), "2024-03-01 09:05:03"},
        {QDateTime(QDate(2024, 3, 1), QTime(21, 5, 0)), "2024-03-01 21:05:00"},
    };
    for (const auto& c : cases) {
        Clock::setNow(c.moment);
        EXPECT_EQ(QString::fromUtf8(c.expected), GetDBNow());
    }
    // The clock is still set, yet without a connection GetDBNow throws instead of returning its
    // time.
    DBTerminate();
    EXPECT_THROW(GetDBNow(), AppError);
}

}  // namespace
