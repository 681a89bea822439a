#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/KeyInjection.h"
#include "support/Readiness.h"

namespace {

// The move is made before the call returns, so that nothing typed after it can reach the field left.
TEST(KeyInjectionTest, TabMovesTheFocusAtOnce)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* c = new QLineEdit(&window);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    window.show();
    QApplication::setActiveWindow(&window);
    b->setFocus();
    ASSERT_TRUE(Readiness::until([&] { return b->hasFocus(); }));

    SendTabKey(false);
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    EXPECT_EQ(QString(), b->text());
    EXPECT_EQ(QStringLiteral("10"), c->text());

    SendTabKey(true);
    SendTabKey(true);
    EXPECT_TRUE(a->hasFocus());
}

// The own entry controls move from field to field over the check boxes and option buttons between (a
// space meant for the next field must not tick one), in one go, so that what is typed next reaches that
// field; past the last field the move goes round the window as Tab does.
TEST(KeyInjectionTest, AMoveToTheNextFieldPassesOverCheckBoxes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* person = new QLineEdit(&window);
    auto* hidden = new QCheckBox(QStringLiteral("숨김"), &window);
    auto* automatic = new QCheckBox(QStringLiteral("자동"), &window);
    auto* kind = new QRadioButton(QStringLiteral("종류"), &window);
    auto* name = new QLineEdit(&window);
    auto* address = new QLineEdit(&window);
    auto* last = new QCheckBox(QStringLiteral("끝"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{person, hidden, automatic, kind, name, address, last})
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto focus = [](QWidget* w) {
        w->setFocus();
        return Readiness::until([w] { return w->hasFocus(); });
    };

    ASSERT_TRUE(focus(person));
    MoveToNextField(false);
    EXPECT_TRUE(name->hasFocus()) << "stopped on " << QApplication::focusWidget()->metaObject()->className();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" a"));
    EXPECT_EQ(QStringLiteral(" a"), name->text());
    EXPECT_FALSE(hidden->isChecked());

    MoveToNextField(true);
    EXPECT_TRUE(person->hasFocus()) << "back over them";

    ASSERT_TRUE(focus(address));
    MoveToNextField(false);
    EXPECT_TRUE(person->hasFocus()) << "round the window, past the last box";
}

}  // namespace
