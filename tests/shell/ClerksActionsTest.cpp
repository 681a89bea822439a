// A clerk's save is one wait however many transactions it is made of: what one click or one key of a window
// saves lets another PC's report read first no longer than the limit in all, counted from the click or the
// key (before, each transaction counted its own wait, and a voucher with its item waited twice what its
// window said); a window the click opens counts its saves from its own clicks, not from the click that
// opened it.
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBTransaction.h"
#include "db/SaveWait.h"
#include "db/modMDB_Func.h"
#include "shell/KeyPreview.h"
#include "support/DbFixture.h"
#include "support/ReportingProcess.h"
#include "support/SavingWriter.h"

namespace {

/// How long a save lets other PCs' reports read first, shortened.
constexpr int kLimitMs = 1500;

/// A window of the window framework with a button that F2 presses.
class SavingWindow : public QWidget, public KeyPreview {
public:
    SavingWindow() : KeyPreview(static_cast<QWidget&>(*this)) { bindKey(Qt::Key_F2, &button); }
    QPushButton button{this};
};

class ClerksActionsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
        // A window of the framework follows the clerk's actions from now on.
        m_window = std::make_unique<SavingWindow>();
        m_before = setWaitNotice(&m_clerk);
        m_limitBefore = SaveWait::yieldMs();
        SaveWait::setYieldMs(kLimitMs);
        // Another PC's report works on: a save lets it read first for the limit.
        DBTerminate();
        m_report = std::make_unique<ReportingProcess>(dbPath(), ReportingProcess::Meanwhile::Works);
        ASSERT_TRUE(m_report->reading()) << "the report's PC did not begin to read";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    }
    void TearDown() override
    {
        m_report.reset();
        m_window.reset();
        SaveWait::setYieldMs(m_limitBefore);
        setWaitNotice(m_before);
        DbFixture::TearDown();
    }

    /// Saves one row; true when saved.
    static bool save()
    {
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
            transaction.commit();
            return true;
        } catch (const AppError&) {
            return false;
        }
    }
    static int saved() { return DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toInt(); }

private:
    PatientClerk m_clerk;
    WaitNotice* m_before = nullptr;
    int m_limitBefore = 0;
    std::unique_ptr<ReportingProcess> m_report;
    std::unique_ptr<SavingWindow> m_window;
};

TEST_F(ClerksActionsTest, WhatOneClickOrKeySavesInSeveralTransactionsLetsAReportReadFirstOnceFromIt)
{
    constexpr int kTransactions = 3;
    const struct Action {
        const char* name;
        void (*act)(SavingWindow& window);
    } actions[] = {
        {"a click", [](SavingWindow& window) { QTest::mouseClick(&window.button, Qt::LeftButton); }},
        {"F2", [](SavingWindow& window) { QTest::keyClick(&window, Qt::Key_F2); }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        SavingWindow window;
        window.show();
        window.activateWindow();
        qint64 tookMs = -1;
        QObject::connect(&window.button, &QPushButton::clicked, [&] {
            QElapsedTimer clock;
            clock.start();
            for (int n = 0; n < kTransactions; ++n)
                EXPECT_TRUE(save());
            tookMs = clock.elapsed();
        });
        // The event loop turns between two actions of the clerk.
        QCoreApplication::processEvents();
        const int before = saved();
        action.act(window);
        EXPECT_GE(tookMs, SaveWait::turnEndMs()) << "the save did not let the report read first";
        // A second turn would be one transaction's own; the bound leaves the rest for a busy machine.
        EXPECT_LT(tookMs, 2 * kLimitMs) << "the transactions of one action each let the report read first";
        EXPECT_EQ(before + kTransactions, saved());
    }
}

TEST_F(ClerksActionsTest, AWindowTheClickOpensCountsItsSavesFromItsOwnClick)
{
    QPushButton opener;
    QDialog window;
    QPushButton saveButton(&window);
    qint64 tookMs = -1;
    QObject::connect(&saveButton, &QPushButton::clicked, [&] {
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(save());
        tookMs = clock.elapsed();
        window.accept();
    });
    QObject::connect(&opener, &QPushButton::clicked, [&] {
        // The clerk saves in the window once the limit has passed since the click that opened it.
        QTimer::singleShot(kLimitMs + kLimitMs / 2, &window, [&] { QTest::mouseClick(&saveButton, Qt::LeftButton); });
        window.exec();
    });
    QTest::mouseClick(&opener, Qt::LeftButton);
    EXPECT_GE(tookMs, SaveWait::turnEndMs()) << "the window's save was counted from the click that opened the window";
    EXPECT_EQ(1, saved());
}

}  // namespace
