// A syllable being composed through the real Korean input method (ibus-hangul, 2-set keys sent through
// the X server) when the focus goes to another program that uses the input method too: the box keeps it.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "support/Readiness.h"
#include "support/RealInputMethod.h"

namespace {

using RealInputMethod::focusTo;
using RealInputMethod::keys;
using RealInputMethod::typing;

// 최영호 typed into a box, its last syllable still being composed, and the focus given to another program
// that uses the input method: the box keeps 최영호, as it keeps it when the focus goes to another box. The
// focus given back, the box still holds it. Each kind of text box the program has.
TEST(SyllableKeeperRealImeTest, ASyllableBeingComposedIsKeptWhenTheFocusGoesToAnotherProgram)
{
    SKIP_WITHOUT_REAL_INPUT_METHOD();
    RealInputMethod::OtherImeProgram other;
    ASSERT_TRUE(other.ready());
    const struct {
        const char* name;
        std::function<QWidget*(QWidget& window)> make;
        std::function<QString(QWidget&)> text;
    } boxes[] = {{"a line box", [](QWidget& window) { return new QLineEdit(&window); },
                  [](QWidget& box) { return static_cast<QLineEdit&>(box).text(); }},
                 {"a box of several lines", [](QWidget& window) { return new QPlainTextEdit(&window); },
                  [](QWidget& box) { return static_cast<QPlainTextEdit&>(box).toPlainText(); }}};
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        QWidget window;
        QWidget* box = c.make(window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(new QLineEdit(&window));
        window.show();
        ASSERT_EQ(QString(), RealInputMethod::giveKeyboardTo(window));
        ASSERT_TRUE(Readiness::active(&window));
        box->setFocus();
        EXPECT_EQ(QString(), RealInputMethod::act({typing(keys({"chldudgh"}), 0)}));
        EXPECT_EQ(QString(), RealInputMethod::waitUntilTakenIn());
        ASSERT_EQ(QStringLiteral("최영"), c.text(*box)) << "호 is not being composed";

        EXPECT_EQ(QString(), RealInputMethod::act({focusTo(other.window())}));
        EXPECT_TRUE(other.waitUntilFocused()) << "the other program did not take the focus";
        EXPECT_TRUE(Readiness::until([&] { return !window.isActiveWindow(); }));
        EXPECT_EQ(QString(), RealInputMethod::waitUntilTakenIn());
        // What the input method does as it moves its focus comes over its own connection: given its time.
        (void)Readiness::until([&] { return c.text(*box) == QStringLiteral("최영호"); });
        EXPECT_EQ(QStringLiteral("최영호"), c.text(*box));

        EXPECT_EQ(QString(), RealInputMethod::act({focusTo(quint32(window.winId()))}));
        EXPECT_TRUE(Readiness::active(&window));
        EXPECT_EQ(QString(), RealInputMethod::waitUntilTakenIn());
        EXPECT_EQ(QStringLiteral("최영호"), c.text(*box));
    }
}

}  // namespace
