// Typing kept while the program makes the user wait, and handed on afterwards in the order typed, to
// whatever has the keyboard by then.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

#include "support/TypeAhead.h"
#include "support/TypingWindow.h"
#include "ui/HeldInput.h"

namespace {

class HeldInputTest : public testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !HeldInput::pending(); }, 2000));
    }
    /// Lets the keyboard finish and what was kept arrive.
    static void settle(const TypeAhead& keyboard)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.done() && !HeldInput::pending(); }, 2000));
    }

    TypingWindow typing;
    QWidget& window = typing.window;
    QLineEdit* first = typing.first;
    QLineEdit* second = typing.second;
};

TEST_F(HeldInputTest, KeptTypingGoesWhereTheFocusIsWhenTheHoldEnds)
{
    TypeAhead keyboard;
    {
        const HeldInput held;
        keyboard.text(QStringLiteral("ab가\n"));
        keyboard.type();
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.done(); }, 2000));
        EXPECT_EQ(QString(), first->text()) << "nothing arrives while held";
        second->setFocus();
    }
    settle(keyboard);
    EXPECT_EQ(QString(), first->text());
    EXPECT_EQ(QStringLiteral("ab가"), second->text());
}

TEST_F(HeldInputTest, TypingThatArrivesWhileKeptTypingWaitsComesAfterIt)
{
    TypeAhead early;
    TypeAhead late;
    {
        const HeldInput held;
        early.text(QStringLiteral("ab"));
        early.type();
        EXPECT_TRUE(QTest::qWaitFor([&] { return early.done(); }, 2000));
        // Typed on before the kept keys have gone out.
        late.text(QStringLiteral("cd"));
        late.type();
    }
    settle(late);
    EXPECT_EQ(QStringLiteral("abcd"), first->text());
}

TEST_F(HeldInputTest, TheProgramsOwnKeysPassWhileHeld)
{
    const HeldInput held;
    QTest::keyClicks(first, QStringLiteral("xy"));
    EXPECT_EQ(QStringLiteral("xy"), first->text());
}

// A kept Enter that opens a dialog is followed there by the keys typed after it; the keys after the
// dialog has closed wait for the window that the window system makes active next.
TEST_F(HeldInputTest, KeysAfterOneThatOpensADialogGoToTheDialog)
{
    std::optional<QString> inDialog;
    QObject::connect(first, &QLineEdit::returnPressed, first, [this, &inDialog] {
        QDialog dialog(&window);
        auto* box = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(box);
        QObject::connect(box, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
        box->setFocus();
        // A dialog that got no keys must not keep the test waiting.
        QTimer::singleShot(3000, &dialog, &QDialog::reject);
        dialog.exec();
        inDialog = box->text();
        window.activateWindow();
    });
    TypeAhead keyboard;
    {
        const HeldInput held;
        keyboard.text(QStringLiteral("a\n나y\nz"));
        keyboard.type();
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.done(); }, 2000));
    }
    settle(keyboard);
    EXPECT_EQ(QStringLiteral("az"), first->text());
    ASSERT_TRUE(inDialog.has_value());
    EXPECT_EQ(QStringLiteral("나y"), *inDialog);
}

// The filter of the holds looks at events only while a hold runs or kept input waits: once the last
// hold has ended and what it kept has been handed on, the program's input no longer passes through it;
// a hold that starts later still sees the input first, before filters installed in between.
TEST_F(HeldInputTest, TheFilterIsInPlaceOnlyWhileAHoldRunsOrKeptInputWaits)
{
    const struct {
        const char* name;
        QString typed;  // while held
    } cases[] = {{"nothing kept", QString()}, {"typing kept", QStringLiteral("ab")}};
    // A click on the second box, as the window system hands it over.
    const auto clickSecond = [this] {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, second->mapTo(&window, second->rect().center()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first->clear();
        first->setFocus();
        TypeAhead keyboard;
        {
            const HeldInput held;
            const quint64 before = HeldInput::filterCalls();
            keyboard.text(c.typed).type();
            EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.done(); }, 2000));
            clickSecond();
            EXPECT_LT(before, HeldInput::filterCalls()) << "the hold sees the input";
        }
        settle(keyboard);
        EXPECT_EQ(c.typed, first->text());

        const quint64 idle = HeldInput::filterCalls();
        TypeAhead later;
        later.text(QStringLiteral("yz")).type();
        settle(later);
        clickSecond();
        EXPECT_EQ(c.typed + QStringLiteral("yz"), first->text());
        EXPECT_EQ(idle, HeldInput::filterCalls()) << "input passed the filter with no hold running";
    }

    // A filter installed while no hold runs comes after the next hold's.
    struct KeyProbe final : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress ? 1 : 0;
            return false;
        }
    } probe;
    qApp->installEventFilter(&probe);
    first->clear();
    first->setFocus();
    TypeAhead keyboard;
    {
        const HeldInput held;
        keyboard.text(QStringLiteral("k")).type();
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard.done(); }, 2000));
        EXPECT_EQ(0, probe.keys) << "a key reached a later filter during the hold";
    }
    settle(keyboard);
    EXPECT_EQ(QStringLiteral("k"), first->text());
}

// A button pressed just before the program makes the user wait is not left held down: the release that
// comes during the hold reaches it (and clicks it, as it would have without the hold). A press during the
// hold is dropped with its release.
TEST_F(HeldInputTest, AReleaseOfAPressBeganBeforeTheHoldReachesTheWidgetPressed)
{
    auto* button = new QPushButton(QStringLiteral("확인"), &window);
    window.layout()->addWidget(button);
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&clicks] { ++clicks; });
    QWindow* screen = window.windowHandle();
    ASSERT_TRUE(screen);
    const QPoint at = button->mapTo(&window, button->rect().center());

    // As the window system hands the mouse over.
    QTest::mousePress(screen, Qt::LeftButton, {}, at);
    ASSERT_TRUE(button->isDown());
    {
        const HeldInput held;
        QTest::mouseRelease(screen, Qt::LeftButton, {}, at);
        EXPECT_FALSE(button->isDown()) << "the press is left without its release";
        EXPECT_EQ(1, clicks);

        QTest::mousePress(screen, Qt::LeftButton, {}, at);
        EXPECT_FALSE(button->isDown()) << "a press during the hold reached the button";
        QTest::mouseRelease(screen, Qt::LeftButton, {}, at);
        EXPECT_EQ(1, clicks) << "a click during the hold reached the button";
    }
    QTest::mouseClick(screen, Qt::LeftButton, {}, at);
    EXPECT_EQ(2, clicks) << "clicks after the hold";
}

}  // namespace
