// The user windows as a user sees them: no control sticks out of its bar or window, and every caption
// fits its control. With EQUIP_GRAB_DIR set, each window is also written there as a PNG to look at.
#include <QMdiSubWindow>

#include "UserWindowFixture.h"
#include "support/WindowLook.h"
#include "masters/windows/FrmUser_Search.h"
#include "masters/windows/FrmUser_Sub.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"

#include <QRegularExpression>

namespace {

using WindowLook::expectNothingCutOff;
using WindowLook::grab;

class UserWindowLook : public UserWindowTest {
protected:
    void SetUp() override
    {
        UserWindowTest::SetUp();
        g_bUseFormStyle = true;  // as the program starts
    }
};

TEST_F(UserWindowLook, ListWindow)
{
    user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    exec(QStringLiteral("UPDATE local_user SET local_tel1 = '02-123-4567', local_email = 'kim@example.co.kr',"
                        " local_birthday = '1980-01-02' WHERE loginid = 'KIM'"));
    FrmUser_Admin& list = openList();
    list.parentWidget()->resize(780, 520);
    QCoreApplication::processEvents();
    expectNothingCutOff(list);
    grab(*list.parentWidget(), "FrmUser_Admin");
}

TEST_F(UserWindowLook, EditWindow)
{
    FrmUser_Sub edit;
    FrmUser_Admin& list = openList();
    edit.SetFormMode(UpdateModeNew, &list, 0, QStringLiteral("홍길동"));
    edit.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(edit);
    for (SSPanel* bar : edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlBar_"))))
        expectNothingCutOff(*bar);
    // The labels in the house colours, the required ones in their own text colour.
    const QList<SSPanel*> labels = edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlLabel_")));
    ASSERT_EQ(16, labels.size());
    for (const SSPanel* label : labels) {
        SCOPED_TRACE(label->Caption().toStdString());
        EXPECT_EQ(HouseColors::kLabelBack, label->BackColor());
        EXPECT_EQ(label->Caption().startsWith(QLatin1Char('*')) ? HouseColors::kRequiredText : HouseColors::kLabelText,
                  label->ForeColor());
    }
    grab(edit, "FrmUser_Sub");
}

TEST_F(UserWindowLook, SearchWindow)
{
    user(QStringLiteral("KIM"), QStringLiteral("김철수"));
    FrmUser_Search search;
    search.SetFormMode(nullptr, QString());
    search.Refresh_Sheet();
    search.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(search);
    expectNothingCutOff(*search.findChild<SSPanel*>(QStringLiteral("pnlTop")));
    grab(search, "FrmUser_Search");
}

}  // namespace
