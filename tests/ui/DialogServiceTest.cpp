#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ui/DialogService.h"

namespace {

TEST(DialogServiceTest, QueuedDriversRunInOrder)
{
    QDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("txtName"));
    DialogService::pushDriver([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("홍길동"));
        d.accept();
    });
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    EXPECT_EQ(QDialog::Accepted, ExecDialog(dlg));
    EXPECT_EQ(QStringLiteral("홍길동"), edit->text());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QDialog::Rejected, ExecDialog(dlg));
    EXPECT_EQ(0, DialogService::pendingDrivers());
}

TEST(DialogServiceTest, DriverThatDoesNotDecideCountsAsRejected)
{
    QDialog dlg;
    dlg.setResult(QDialog::Accepted);
    DialogService::pushDriver([](QDialog&) {});
    EXPECT_EQ(QDialog::Rejected, ExecDialog(dlg));
}

}  // namespace
