/*
 * Checks that an option group is read as the index of its first checked member, with 0 standing
 * both for the first member and for no choice, and that the computer name falls back to a fixed
 * Korean text when the system reports none.
 */
#include <gtest/gtest.h>

#include <QList>
#include <vector>

#include "core/modHostInfo.h"
#include "core/modOptionBtn.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

struct FakeOption {
    bool checked = false;
    bool isChecked() const { return checked; }
};

class GetSelOptionIdxTest : public testing::Test {
protected:
    TestProgramFolder folder;
    FakeOption a, b, c;
};

TEST_F(GetSelOptionIdxTest, FirstSelectedIndexOrZero)
{
    const QList<FakeOption*> group{&a, &b, &c};
    EXPECT_EQ(0, GetSelOptionIdx(group));  // none selected
    c.checked = true;
    EXPECT_EQ(2, GetSelOptionIdx(group));
    b.checked = true;
    EXPECT_EQ(1, GetSelOptionIdx(group));
    a.checked = true;
    EXPECT_EQ(0, GetSelOptionIdx(group));
    EXPECT_EQ(0, GetSelOptionIdx(QList<FakeOption*>{}));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(GetSelOptionIdxTest, AMissingMemberShowsTheErrorBoxAndAnswersZero)
{
    c.checked = true;
    // The null comes before the checked member, so the answer is 0 and not 2: the search fails at
    // index 1 and reports through the message box instead of going on to c.
    const std::vector<const FakeOption*> group{&a, nullptr, &c};
    EXPECT_EQ(0, GetSelOptionIdx(group));
    EXPECT_EQ(
        QStringLiteral(
            "Error 91 (Object variable or With block variable not set) in procedure GetSelOptionIdx of Module modOptionBtn"),
        testMessages().lastBox().text);
}

TEST(GetMyComputerNameTest, HostNameOfThisMachine)
{
    const QString name = GetMyComputerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(QSysInfo::machineHostName().isEmpty() ? QStringLiteral("(알수없음)") : QSysInfo::machineHostName(), name);
}

}  // namespace
