#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/KeyInjection.h"

namespace {

TEST(KeyInjectionTest, TabMovesFocusAfterTheHandlerReturns)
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
    EXPECT_TRUE(b->hasFocus()) << "the focus moves only once the current handler has returned";
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->hasFocus());

    SendTabKey(true);
    SendTabKey(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->hasFocus());
}

}  // namespace
