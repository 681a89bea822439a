#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/KeyInjection.h"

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->hasFocus(); }, 1000));

    SendTabKey(false);
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    EXPECT_EQ(QString(), b->text());
    EXPECT_EQ(QStringLiteral("10"), c->text());

    SendTabKey(true);
    SendTabKey(true);
    EXPECT_TRUE(a->hasFocus());
}

}  // namespace
