#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include "core/modMsgBox.h"
#include "support/Readiness.h"
#include "support/TypeAhead.h"
#include "support/TypingWindow.h"
#include "ui/FrmFloatMsg.h"
#include "ui/QtMessageService.h"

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

/// Closes a message that is still shown after ms milliseconds, so that a modal show that would never
/// return does not keep the test waiting; tells whether it had to.
/// While it lives, messages go through the program's own service, as ShowFloatMsg's callers meet them.
struct ProgramMessages {
    ProgramMessages() : previous(setMessageService(&service)) {}
    ~ProgramMessages() { setMessageService(previous); }
    ProgramMessages(const ProgramMessages&) = delete;
    ProgramMessages& operator=(const ProgramMessages&) = delete;
    QtMessageService service;
    MessageService* previous;
};

struct Rescue {
    explicit Rescue(int ms)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            rescued = true;
            if (FrmFloatMsg* w = FrmFloatMsg::current())
                w->accept();
        });
        timer.start(ms);
    }
    QTimer timer;
    bool rescued = false;
};

TEST(FloatMsgTest, ClosesByItselfAfterTheDelay)
{
    FrmFloatMsg::showMessage(QStringLiteral("자료가 저장되었습니다."), 30);
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    EXPECT_EQ(QStringLiteral("자료가 저장되었습니다."), shownText());
    auto* timer = FrmFloatMsg::current()->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(nullptr, timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(30, timer->interval());
    EXPECT_TRUE(Readiness::until([] {
        settle();
        return FrmFloatMsg::current() == nullptr;
    }));
}

// A message asked for as modal (ShowFloatMsg's modal 1) does not make its caller wait: the call returns
// with the message shown, and the message closes by itself when its time is up.
TEST(FloatMsgTest, AModalShowReturnsAtOnceAndTheMessageClosesByItself)
{
    const ProgramMessages messages;
    Rescue rescue(2000);
    ShowFloatMsg(QStringLiteral("설정이 저장되었습니다."), 40, 1);
    EXPECT_FALSE(rescue.rescued);
    ASSERT_NE(nullptr, FrmFloatMsg::current()) << "the call waited for the message to close";
    EXPECT_TRUE(FrmFloatMsg::current()->isVisible());
    EXPECT_EQ(QStringLiteral("설정이 저장되었습니다."), shownText());
    EXPECT_TRUE(Readiness::until([] {
        settle();
        return FrmFloatMsg::current() == nullptr;
    }));
}

TEST(FloatMsgTest, ModalWithoutADelayDoesNotBlock)
{
    // Without a delay only the next message closes this one; asked for as modal, it still lets the call
    // return at once, as every message does.
    const ProgramMessages messages;
    Rescue rescue(1000);
    ShowFloatMsg(QStringLiteral("d"), 0, 1);
    EXPECT_FALSE(rescue.rescued) << "the call waited for a close that nothing would make";
    rescue.timer.stop();
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    EXPECT_TRUE(FrmFloatMsg::current()->isVisible());
    FrmFloatMsg::current()->accept();
    settle();
}

TEST(FloatMsgTest, AClickClosesWhileTheTimerRuns)
{
    FrmFloatMsg::showMessage(QStringLiteral("b"), 60000);
    QLabel* label = FrmFloatMsg::current()->findChild<QLabel*>(QStringLiteral("lblMsg"));
    QTest::mouseClick(FrmFloatMsg::current(), Qt::LeftButton, {}, label->geometry().center());
    settle();
    EXPECT_EQ(nullptr, FrmFloatMsg::current());
}

// The message takes neither the place of the active window nor its keys: Enter too goes on to the box.
TEST(FloatMsgTest, TheWindowBelowKeepsTheKeyboard)
{
    TypingWindow typing;
    FrmFloatMsg::showMessage(QStringLiteral("E-Mail을 전송하였습니다."), 60000);
    settle();
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    EXPECT_EQ(&typing.window, QApplication::activeWindow());
    TypeAhead keyboard;
    QObject::connect(typing.first, &QLineEdit::returnPressed, typing.second, [&typing] { typing.second->setFocus(); });
    keyboard.text(QStringLiteral("ab\n가c"));
    keyboard.type();
    EXPECT_TRUE(Readiness::until([&] { return keyboard.done(); }));
    settle();
    EXPECT_EQ(QStringLiteral("ab"), typing.first->text());
    EXPECT_EQ(QStringLiteral("가c"), typing.second->text());
    ASSERT_NE(nullptr, FrmFloatMsg::current()) << "Enter does not close the message";
    FrmFloatMsg::current()->accept();
    settle();
}

// What is typed right after a save (F2), while its message shows, reaches the box the save moved the
// focus to, in order and as typed: plain keys, and syllables composed by a Korean input method with the
// keys it hands on (digits, Enter) between them.
TEST(FloatMsgTest, WhatIsTypedWhileTheSavedMessageShowsReachesTheNextBoxInOrder)
{
    for (const bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "through the input method" : "plain keys");
        TypingWindow typing;
        int shown = 0;
        QLineEdit* const second = typing.second;
        struct F2 : QObject {
            std::function<void()> run;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F2)
                    return false;
                run();
                return true;
            }
        } f2;
        f2.run = [&shown, second] {
            ++shown;
            FrmFloatMsg::showMessage(QStringLiteral("자료가 저장되었습니다."), 40);
            second->setFocus();
        };
        typing.first->installEventFilter(&f2);
        std::optional<QString> entered;
        QObject::connect(second, &QLineEdit::returnPressed, second, [&entered, second] { entered = second->text(); });
        TypeAhead keyboard;
        if (inputMethod)
            keyboard.throughInputMethod();
        keyboard.text(QStringLiteral("ab")).key(Qt::Key_F2).text(QStringLiteral("강관7용접기2\n"));
        keyboard.type();
        EXPECT_TRUE(Readiness::until([&] { return keyboard.done() && entered.has_value(); }));
        EXPECT_EQ(1, shown);
        EXPECT_EQ(QStringLiteral("ab"), typing.first->text());
        EXPECT_EQ(QStringLiteral("강관7용접기2"), entered.value_or(QStringLiteral("(no Enter)")));
        EXPECT_TRUE(Readiness::until([] {
            settle();
            return FrmFloatMsg::current() == nullptr;
        }));
    }
}

// 저장 double-clicked out of habit: the first click saves and shows the message, the second press of the
// double click is no second save (of a window that the first one cleared); without a message showing a
// double click on a button stays two clicks.
TEST(FloatMsgTest, ADoubleClickOnTheButtonThatSavedSavesOnce)
{
    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves ? "the click shows the saved message" : "no message");
        QPushButton save(QStringLiteral("저장"));
        save.show();
        int clicks = 0;
        QObject::connect(&save, &QPushButton::clicked, [&] {
            ++clicks;
            if (saves)
                FrmFloatMsg::showMessage(QStringLiteral("자료가 저장되었습니다."), 60000);
        });
        // As the window system delivers a double click: a click, then a press that makes the double click
        // and its release.
        QTest::mouseClick(&save, Qt::LeftButton);
        QTest::mouseDClick(&save, Qt::LeftButton);
        QTest::mouseRelease(&save, Qt::LeftButton);
        EXPECT_EQ(saves ? 1 : 2, clicks);
        if (FrmFloatMsg* shown = FrmFloatMsg::current())
            shown->accept();
        QTest::mouseClick(&save, Qt::LeftButton);
        EXPECT_EQ(saves ? 2 : 3, clicks) << "a later single click";
        if (FrmFloatMsg* shown = FrmFloatMsg::current())
            shown->accept();
    }
}

// While a message shows, the program goes on as without it: a click elsewhere reaches its widget, and a
// question box that opens meanwhile is answered at once by a click or a key. A click on the message
// closes it.
TEST(FloatMsgTest, WhileAMessageShowsClicksAndKeysReachTheProgram)
{
    QPushButton other(QStringLiteral("other"));
    other.show();
    QSignalSpy clicked(&other, &QPushButton::clicked);
    Rescue rescue(3000);
    FrmFloatMsg::showMessage(QStringLiteral("자료가 저장되었습니다."), 60000);
    EXPECT_FALSE(rescue.rescued) << "the call waited for the message to close";
    ASSERT_NE(nullptr, FrmFloatMsg::current());
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(1, clicked.count());

    // A question opened under the message, answered by a click on 예 and by Enter (its default, 아니요).
    const struct {
        const char* name;
        bool click;
        int answer;
    } cases[] = {{"a click on 예", true, vbYes}, {"Enter", false, vbNo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        QTimer::singleShot(0, [&answered, click = c.click] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, box);
            if (click) {
                for (QAbstractButton* button : box->buttons()) {
                    if (box->buttonRole(button) == QMessageBox::YesRole)
                        QTest::mouseClick(button, Qt::LeftButton);
                }
            } else {
                QTest::keyClick(box, Qt::Key_Return);
            }
            answered = !box->isVisible();
            if (!answered)
                box->reject();
        });
        QtMessageService service;
        const int answer = service.showMessage(
            {QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"), MsgIcon::Question, MsgButtons::YesNo, vbNo});
        EXPECT_TRUE(answered);
        EXPECT_EQ(c.answer, answer);
    }

    FrmFloatMsg* message = FrmFloatMsg::current();
    ASSERT_NE(nullptr, message);
    QTest::mouseClick(message, Qt::LeftButton, {}, message->rect().center());
    settle();
    EXPECT_EQ(nullptr, FrmFloatMsg::current());
}

/// Clicks at a point of the screen over a window as the window system does: on the message where it shows
/// there (it stays on top of every window), otherwise on the window's widget under the point.
void clickOnScreen(QWidget& window, const QPoint& global)
{
    QWidget* target = &window;
    FrmFloatMsg* message = FrmFloatMsg::current();
    if (message && message->isVisible() && message->frameGeometry().contains(global))
        target = message;
    else if (QWidget* child = window.childAt(window.mapFromGlobal(global)))
        target = child;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
}

// The saved message shows at the centre of the screen, where a question opens too: a question that opens
// while the message shows is not covered by it, so that a click on any of its buttons answers it (the
// message stays until its time is up).
TEST(FloatMsgTest, AQuestionThatOpensWhileTheMessageShowsIsNotCoveredByIt)
{
    QtMessageService service;
    const struct {
        const char* text;
    } questions[] = {{"검색된 물품이 존재하지 않습니다.\r\n새로 등록하시겠습니까?"}, {"삭제하시겠습니까?"}};
    for (const auto& q : questions) {
        SCOPED_TRACE(q.text);
        FrmFloatMsg::showMessage(QStringLiteral("자료가 저장되었습니다."), 60000);
        ASSERT_NE(nullptr, FrmFloatMsg::current());
        QRect covered;
        QRect box;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, question);
            FrmFloatMsg* message = FrmFloatMsg::current();
            ASSERT_NE(nullptr, message);
            covered = message->isVisible() ? message->frameGeometry() : QRect();
            box = question->frameGeometry();
            for (QAbstractButton* button : question->buttons()) {
                if (question->buttonRole(button) == QMessageBox::NoRole)
                    clickOnScreen(*question, button->mapToGlobal(button->rect().center()));
            }
            answered = !question->isVisible();
            if (!answered)
                question->reject();
        });
        const int answer =
            service.showMessage({QString::fromUtf8(q.text), QStringLiteral("t"), MsgIcon::None, MsgButtons::YesNo, vbYes});
        EXPECT_TRUE(answered) << "the click on 아니요 did not answer the question";
        EXPECT_EQ(vbNo, answer);
        EXPECT_FALSE(covered.intersects(box)) << "the message covers the question";
        ASSERT_NE(nullptr, FrmFloatMsg::current()) << "the message went before its time";
        FrmFloatMsg::current()->accept();
        settle();
    }
}

// A message a modal window leaves as it closes (a mail sent) stays for its time after that window has
// gone; over a modal window, a click on it still closes it.
TEST(FloatMsgTest, AMessageLeftByAClosingModalWindowOutlivesIt)
{
    {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] {
            FrmFloatMsg::showMessage(QStringLiteral("E-Mail을 전송하였습니다."), 60000);
            dialog.accept();
        });
        dialog.exec();
    }
    settle();
    ASSERT_NE(nullptr, FrmFloatMsg::current()) << "the message went with the window it was shown from";
    EXPECT_TRUE(FrmFloatMsg::current()->isVisible());
    EXPECT_EQ(QStringLiteral("E-Mail을 전송하였습니다."), shownText());
    FrmFloatMsg::current()->accept();
    settle();

    QDialog dialog;
    bool closedByClick = false;
    QTimer::singleShot(0, &dialog, [&] {
        FrmFloatMsg::showMessage(QStringLiteral("b"), 60000);
        FrmFloatMsg* message = FrmFloatMsg::current();
        QTest::mouseClick(message, Qt::LeftButton, {}, message->rect().center());
        settle();
        closedByClick = FrmFloatMsg::current() == nullptr;
        if (FrmFloatMsg* left = FrmFloatMsg::current())
            left->accept();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(closedByClick);
    settle();
}

TEST(FloatMsgTest, SecondCallReplacesTheFirstAndRestartsTheDelay)
{
    FrmFloatMsg::showMessage(QStringLiteral("첫째"), 60000);
    QPointer<FrmFloatMsg> first = FrmFloatMsg::current();
    FrmFloatMsg::showMessage(QStringLiteral("둘째"), 50000);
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
    FrmFloatMsg::showMessage(QStringLiteral("c"), 0);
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

// The message shows its text whole on one line, the longest the program shows among them: the window is as
// wide as the text needs, and keeps its width for a short one.
TEST(FloatMsgTest, ALongMessageIsShownWhole)
{
    const QString texts[] = {
        QStringLiteral("자료가 저장되었습니다."),
        QStringLiteral("Z:\\ 드라이브로 네트워크 드라이브 연결이 되었습니다."),
    };
    int shortWidth = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        FrmFloatMsg::showMessage(text, 0);
        FrmFloatMsg* window = FrmFloatMsg::current();
        ASSERT_NE(nullptr, window);
        const auto* label = window->findChild<QLabel*>(QStringLiteral("lblMsg"));
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text) + 2) << "the text is cut";
        EXPECT_TRUE(window->rect().contains(label->geometry())) << "the label goes out of the window";
        if (shortWidth == 0)
            shortWidth = window->width();
        EXPECT_GE(window->width(), shortWidth);
        window->accept();
        settle();
    }
}
