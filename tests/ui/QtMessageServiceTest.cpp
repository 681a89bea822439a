#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/StampedKeys.h"
#include "support/TypingWindow.h"
#include "ui/InputClock.h"
#include "ui/QtMessageService.h"
#include "ui/TypedAheadGuard.h"

namespace {

// The real boxes: Enter at once gives the default answer. The key is sent from a zero timer because the
// box runs its own modal loop; this is the one place where the real box itself is under test.
int answerWithEnter(const MessageRequest& request, QString* shownTitle = nullptr)
{
    QTimer::singleShot(0, [shownTitle] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(nullptr, box);
        if (shownTitle)
            *shownTitle = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QtMessageService service;
    return service.showMessage(request);
}

TEST(QtMessageServiceTest, EnterAnswersTheDefaultButton)
{
    EXPECT_EQ(vbNo, answerWithEnter({QStringLiteral("삭제하시겠습니까?"), QStringLiteral("삭제"), MsgIcon::Question,
                                     MsgButtons::YesNo, vbNo}));
    EXPECT_EQ(vbYes, answerWithEnter({QStringLiteral("q"), QStringLiteral("t"), MsgIcon::Question, MsgButtons::YesNo, vbYes}));
    QString title;
    EXPECT_EQ(vbOK, answerWithEnter({QStringLiteral("i"), QStringLiteral("필수입력"), MsgIcon::Information, MsgButtons::Ok, vbOK},
                                    &title));
    EXPECT_EQ(QStringLiteral("필수입력"), title);
}

// A clerk types a name, Enter, and goes on typing the quantity "2" and Enter without looking: the name
// is unknown and, after a lookup that takes a moment, the question "새로 등록하시겠습니까?" (default 예)
// appears. The keys typed before it appeared neither answer it nor reach a box afterwards, nor does the
// Enter typed on right after it showed: the question beeps and waits for the clerk to pause. The key pressed
// after the pause (Esc, 아니요) answers it. The window system's clock is the program's or one of its own.
TEST(QtMessageServiceTest, AQuestionTakesOnlyTheKeysPressedAfterTheClerkPaused)
{
    const struct {
        const char* name;
        bool inputMethod;  // the keys typed ahead come through the input method
        quint32 base;      // the window system's stamp at the program's time 0
    } cases[] = {{"plain keys", false, 0},
                 {"plain keys, a window-system clock of its own", false, 987654321u},
                 {"keys handed on by the input method", true, 0}};
    int beeps = 0;
    TypedAheadGuard::setBeep([&beeps] { ++beeps; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InputClock::Held held;
        beeps = 0;
        const auto stampNow = [&c] { return quint32(c.base + quint32(InputClock::localNow())); };
        TypingWindow typing;
        InputClock clock;
        clock.watch();
        QtMessageService service(clock);
        int answer = 0;
        QObject::connect(typing.first, &QLineEdit::returnPressed, typing.first, [&] {
            StampedKeys::waitMs(20);  // the lookup
            answer = service.showMessage({QStringLiteral("검색된 물품이 존재하지 않습니다.\r\n새로 등록하시겠습니까?"),
                                          QStringLiteral("t"), MsgIcon::None, MsgButtons::YesNo, vbYes});
            typing.second->setFocus();
        });
        quint32 enterStamp = 0;
        bool typedAheadAnswered = true;
        bool typedOnAnswered = true;
        QTimer whileAsked;
        QObject::connect(&whileAsked, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isActiveWindow())
                return;
            whileAsked.stop();
            // Typed right after Enter, before the box was there.
            if (c.inputMethod) {
                StampedKeys::forward(Qt::Key_2, QStringLiteral("2"));
                StampedKeys::forward(Qt::Key_Return, QStringLiteral("\r"));
            } else {
                StampedKeys::press(Qt::Key_2, QStringLiteral("2"), enterStamp);
                StampedKeys::press(Qt::Key_Return, QStringLiteral("\r"), enterStamp);
            }
            QCoreApplication::processEvents();
            typedAheadAnswered = !box->isVisible();
            if (typedAheadAnswered)
                return;
            // Typed on after the box showed, without a pause: Enter, which would answer 예.
            StampedKeys::waitMs(5);
            StampedKeys::press(Qt::Key_Return, QStringLiteral("\r"), stampNow());
            typedOnAnswered = !box->isVisible();
            if (typedOnAnswered)
                return;
            // Pressed after a pause.
            StampedKeys::pause();
            StampedKeys::press(Qt::Key_Escape, QString(), stampNow());
            if (box->isVisible()) {
                ADD_FAILURE() << "a key pressed after a pause did not answer the box";
                box->close();
            }
        });
        whileAsked.start(1);
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [] {
            ADD_FAILURE() << "the question never became the active window";
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        rescue.start(3000);
        StampedKeys::press(Qt::Key_A, QStringLiteral("a"), stampNow());
        StampedKeys::press(Qt::Key_B, QStringLiteral("b"), stampNow());
        enterStamp = stampNow();
        StampedKeys::press(Qt::Key_Return, QStringLiteral("\r"), enterStamp);
        EXPECT_FALSE(typedAheadAnswered) << "keys typed before the question answered it";
        EXPECT_FALSE(typedOnAnswered) << "a key typed on right after the question showed answered it";
        EXPECT_EQ(vbNo, answer);
        EXPECT_EQ(1, beeps) << "the question beeps once as it drops the keys typed on";
        EXPECT_EQ(QStringLiteral("ab"), typing.first->text());
        EXPECT_EQ(QString(), typing.second->text()) << "keys typed before the question reached a box after it";
    }
    TypedAheadGuard::setBeep({});
}

}  // namespace
