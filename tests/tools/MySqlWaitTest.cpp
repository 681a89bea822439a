// The waits of the MySQL client on a server: every call that talks to the server is held to the user
// action's time, the window is served meanwhile, and the wait window's cancel ends a wait at once.
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

#include "core/AppState.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/WaitWindowCanceller.h"
#include "tools/MySqlDripper.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"

namespace {

constexpr qint64 kBudgetMs = 500;
// Each byte of a dripped answer comes well within the client library's own time-out of a read.
constexpr int kPauseMs = 250;

class MySqlWaitTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = QStringLiteral("장비자재관리");
        WaitBudget::setActionMilliseconds(kBudgetMs);
    }
    void TearDown() override
    {
        WaitBudget::setActionMilliseconds(10000);
        WaitBudget::setWindowDelayMilliseconds(400);
    }
    static bool connect(cMySQL& client, quint16 port)
    {
        return client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), QStringLiteral("pw"), QString(),
                                   port, QString(), 0, false);
    }

    TestProgramFolder m_folder;
};

// The library's calls the class offers one to one wait on the server as a statement does: a server that
// drips its answer holds each of them no longer than the action's time, and the call fails.
TEST_F(MySqlWaitTest, EveryCallThatTalksToTheServerIsHeldToTheBudget)
{
    struct Case {
        const char* what;
        std::function<void(cMySQL&)> call;
    };
    const Case cases[] = {
        {"real_query", [](cMySQL& c) { c.real_query(QStringLiteral("SELECT 1"), 8); }},
        {"create_db", [](cMySQL& c) { c.create_db(QStringLiteral("x")); }},
        {"select_db", [](cMySQL& c) { c.select_db(QStringLiteral("x")); }},
        {"shutdown", [](cMySQL& c) { c.shutdown(); }},
        {"list_dbs", [](cMySQL& c) { c.list_dbs(QStringLiteral("x%")); }},
        {"list_fields", [](cMySQL& c) { c.list_fields(QStringLiteral("t"), QString()); }},
        {"list_processes", [](cMySQL& c) { c.list_processes(); }},
        {"list_tables", [](cMySQL& c) { c.list_tables(QString()); }},
        {"ping", [](cMySQL& c) { c.ping(); }},
        {"stat", [](cMySQL& c) { c.stat(); }},
        {"dump_debug_info", [](cMySQL& c) { c.dump_debug_info(); }},
        {"Refresh", [](cMySQL& c) { c.Refresh(0); }},
        {"Kill", [](cMySQL& c) { c.Kill(7); }},
    };
    MySqlDripper server(MySqlDripper::Drip::EveryAnswer, kPauseMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cMySQL client;
        ASSERT_TRUE(connect(client, server.port()));
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(c.call(client), AppError) << "the answer came whole";
        EXPECT_LT(clock.elapsed(), kBudgetMs + 700);
    }
}

// While a connect or a statement waits on a server, the window's thread goes on serving its events;
// past the window delay the wait window shows, and its cancel ends the wait at once: the call fails
// without a box, and nothing more of the action waits.
TEST_F(MySqlWaitTest, TheWaitWindowShowsDuringAWaitAndItsCancelEndsItAtOnce)
{
    WaitBudget::setActionMilliseconds(4000);
    WaitBudget::setWindowDelayMilliseconds(50);
    struct Case {
        const char* what;
        MySqlDripper::Drip drip;
    };
    const Case cases[] = {{"the connect", MySqlDripper::Drip::Greeting}, {"a statement", MySqlDripper::Drip::StatementAnswer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MySqlDripper server(c.drip, kPauseMs);
        testMessages().clear();
        WaitWindowCanceller canceller;
        WaitBudget budget;
        const WaitBudget::Use use(budget);
        QElapsedTimer clock;
        clock.start();
        cMySQL client;
        const bool connected = connect(client, server.port());
        if (connected)
            EXPECT_EQ(nullptr, client.query(QStringLiteral("SELECT v FROM t")));
        const qint64 took = clock.elapsed();
        canceller.stop();
        EXPECT_EQ(c.drip == MySqlDripper::Drip::StatementAnswer, connected);
        EXPECT_TRUE(canceller.cancelled()) << "no wait window";
        EXPECT_GT(canceller.looks(), 0) << "the window's events were not served";
        EXPECT_LT(took, 1500) << "the cancel did not end the wait";
        EXPECT_TRUE(budget.cancelled());
        EXPECT_NE(0, client.err_no());
        EXPECT_EQ(QStringList(), testMessages().boxTexts());
        // Nothing more of the action waits: it fails at once, still without a box.
        clock.start();
        EXPECT_FALSE(connect(client, server.port()));
        EXPECT_LT(clock.elapsed(), 200);
        EXPECT_EQ(QStringList(), testMessages().boxTexts());
        EXPECT_FALSE(WaitWindowCanceller::waitWindowShows()) << "the wait window stayed";
    }
}

}  // namespace
