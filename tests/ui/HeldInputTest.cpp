// Typing kept while the program makes the user wait, and handed on afterwards in the order typed, to
// whatever has the keyboard by then.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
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

}  // namespace
