// A clerk's save is one wait however many transactions it is made of: what one click or one key of a window
// saves is counted, in the window of a save that waits for another PC, from the click or the key (before,
// each transaction counted its own wait); a window the click opens counts its saves from its own clicks,
// not from the click that opened it.
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "shell/KeyPreview.h"
#include "support/DbFixture.h"

namespace {

/// How long another PC holds the write lock while a save waits for it.
constexpr int kHoldMs = 300;

/// Another PC's save that holds the write lock from take() until the wait notice has been told kHoldMs of a
/// wait; it records the first wait it is told of after each take().
class SaveOfAnotherPc final : public WaitNotice {
public:
    explicit SaveOfAnotherPc(const QString& database) : m_other(database) {}
    void take()
    {
        m_other.exec("BEGIN IMMEDIATE");
        m_holding = true;
        firstToldMs = -1;
    }
    bool waiting(qint64 waitedMs) override
    {
        if (firstToldMs < 0)
            firstToldMs = waitedMs;
        if (m_holding && waitedMs >= kHoldMs) {
            m_other.exec("ROLLBACK");
            m_holding = false;
        }
        return true;
    }
    void over() override {}
    qint64 firstToldMs = -1;

private:
    OtherPc m_other;
    bool m_holding = false;
};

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
        m_otherPc = std::make_unique<SaveOfAnotherPc>(dbPath());
        m_before = setWaitNotice(m_otherPc.get());
    }
    void TearDown() override
    {
        m_window.reset();
        setWaitNotice(m_before);
        m_otherPc.reset();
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

    std::unique_ptr<SaveOfAnotherPc> m_otherPc;

private:
    WaitNotice* m_before = nullptr;
    std::unique_ptr<SavingWindow> m_window;
};

TEST_F(ClerksActionsTest, WhatOneClickOrKeySavesInSeveralTransactionsIsOneWaitCountedFromIt)
{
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
        qint64 secondToldFirst = -1;
        QObject::connect(&window.button, &QPushButton::clicked, [&] {
            // Both transactions wait for another PC's save.
            m_otherPc->take();
            EXPECT_TRUE(save());
            m_otherPc->take();
            EXPECT_TRUE(save());
            secondToldFirst = m_otherPc->firstToldMs;
        });
        // The event loop turns between two actions of the clerk.
        QCoreApplication::processEvents();
        const int before = saved();
        action.act(window);
        EXPECT_GE(secondToldFirst, kHoldMs) << "the second transaction counted its wait from its own start";
        EXPECT_EQ(before + 2, saved());
    }
}

TEST_F(ClerksActionsTest, AWindowTheClickOpensCountsItsSavesFromItsOwnClick)
{
    QPushButton opener;
    QDialog window;
    QPushButton saveButton(&window);
    QObject::connect(&saveButton, &QPushButton::clicked, [&] {
        m_otherPc->take();
        EXPECT_TRUE(save());
        window.accept();
    });
    QObject::connect(&opener, &QPushButton::clicked, [&] {
        // The clerk saves in the window a while after the click that opened it.
        QTimer::singleShot(4 * kHoldMs, &window, [&] { QTest::mouseClick(&saveButton, Qt::LeftButton); });
        window.exec();
    });
    QTest::mouseClick(&opener, Qt::LeftButton);
    ASSERT_GE(m_otherPc->firstToldMs, 0) << "the save did not wait";
    EXPECT_LT(m_otherPc->firstToldMs, 4 * kHoldMs) << "the window's save was counted from the click that opened the window";
    EXPECT_EQ(1, saved());
}

}  // namespace
