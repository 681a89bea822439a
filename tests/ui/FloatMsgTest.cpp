#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/FrmFloatMsg.h"

namespace {

QString shownText()
{
    FrmFloatMsg* w = FrmFloatMsg::current();
    return w ? w->findChild<QLabel*>(QStringLiteral("lblMsg"))->text() : QString();
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(FloatMsgTest, ClosesByItselfAfterTheDelay)
{
    FrmFloatMsg::showMessage(QStringLiteral("자료가 저장되었습니다."), 30, false);
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    EXPECT_EQ(QStringLiteral("자료가 저장되었습니다."), shownText());
    auto* timer = FrmFloatMsg::current()->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(nullptr, timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(30, timer->interval());
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            settle();
            return FrmFloatMsg::current() == nullptr;
        },
        2000));
}

TEST(FloatMsgTest, ModalShowReturnsAfterItClosesItself)
{
    QElapsedTimer t;
    t.start();
    FrmFloatMsg::showMessage(QStringLiteral("설정이 저장되었습니다."), 40, true);
    EXPECT_GE(t.elapsed(), 30);
    settle();
    EXPECT_EQ(nullptr, FrmFloatMsg::current());
}

TEST(FloatMsgTest, ModalWithoutADelayDoesNotBlock)
{
    // Without a delay nothing could ever close a modal message; it is shown modelessly instead.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&rescued] {
        rescued = true;
        if (FrmFloatMsg* w = FrmFloatMsg::current())
            w->accept();
    });
    rescue.start(1000);
    FrmFloatMsg::showMessage(QStringLiteral("d"), 0, true);
    EXPECT_FALSE(rescued) << "the call waited for a close that nothing would make";
    rescue.stop();
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    EXPECT_TRUE(FrmFloatMsg::current()->isVisible());
    FrmFloatMsg::current()->accept();
    settle();
}

TEST(FloatMsgTest, EnterAndClickCloseWhileTheTimerRuns)
{
    FrmFloatMsg::showMessage(QStringLiteral("a"), 60000, false);
    QTest::keyClick(FrmFloatMsg::current(), Qt::Key_A);
    QTest::keyClick(FrmFloatMsg::current(), Qt::Key_Escape);
    settle();
    ASSERT_NE(nullptr, FrmFloatMsg::current()) << "other keys do nothing";
    QTest::keyClick(FrmFloatMsg::current(), Qt::Key_Return);
    settle();
    EXPECT_EQ(nullptr, FrmFloatMsg::current());

    FrmFloatMsg::showMessage(QStringLiteral("b"), 60000, false);
    QLabel* label = FrmFloatMsg::current()->findChild<QLabel*>(QStringLiteral("lblMsg"));
    QTest::mouseClick(FrmFloatMsg::current(), Qt::LeftButton, {}, label->geometry().center());
    settle();
    EXPECT_EQ(nullptr, FrmFloatMsg::current());
}

TEST(FloatMsgTest, SecondCallReplacesTheFirstAndRestartsTheDelay)
{
    FrmFloatMsg::showMessage(QStringLiteral("첫째"), 60000, false);
    QPointer<FrmFloatMsg> first = FrmFloatMsg::current();
    FrmFloatMsg::showMessage(QStringLiteral("둘째"), 50000, false);
    settle();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    EXPECT_EQ(QStringLiteral("둘째"), shownText());
    auto* timer = FrmFloatMsg::current()->findChild<QTimer*>(QStringLiteral("Timer1"));
    EXPECT_EQ(50000, timer->interval());
    EXPECT_GT(timer->remainingTime(), 49000);
    FrmFloatMsg::current()->accept();
    settle();
}

TEST(FloatMsgTest, ClickAfterTheTimerStoppedDoesNothing)
{
    // Without a delay the timer never runs, and the window only goes away when replaced.
    FrmFloatMsg::showMessage(QStringLiteral("c"), 0, false);
    QTest::keyClick(FrmFloatMsg::current(), Qt::Key_Return);
    settle();
    ASSERT_NE(nullptr, FrmFloatMsg::current()) << "Enter";
    QTest::mouseClick(FrmFloatMsg::current(), Qt::LeftButton, {}, FrmFloatMsg::current()->rect().center());
    settle();
    ASSERT_NE(nullptr, FrmFloatMsg::current()) << "a click";
    FrmFloatMsg::current()->accept();
    settle();
}

}  // namespace
