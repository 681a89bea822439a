// The guarded step that the start-up, progress, pop-up menu and background procedures share.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ui/GuardedStep.h"
#include "support/ScriptedMessageService.h"

namespace {

// It starts with a closing bracket because the step puts the error number, an opening bracket and
// the error text in front of it.
const QString kClosing = QStringLiteral(") in procedure InitApp of Module modMain");

TEST(GuardedStepTest, AFailureShowsTheProcedureBoxAndTheCallerGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> step;
        bool succeeds;
        // Empty means that no box is expected.
        QString box;
    };
    // An AppError keeps its own number, here 76, while another standard exception is reported as
    // error 5 with its what() text. In both cases GuardedStep returns false instead of letting the
    // exception through.
    const Case cases[] = {
        {"success", [] {}, true, QString()},
        {"raised failure", [] { throw AppError(76, QStringLiteral("경로를 찾을 수 없습니다")); }, false,
         QStringLiteral("Error 76 (경로를 찾을 수 없습니다) in procedure InitApp of Module modMain")},
        {"other failure", [] { throw std::runtime_error("잘못된 값"); }, false,
         QStringLiteral("Error 5 (잘못된 값) in procedure InitApp of Module modMain")},
    };
    for (const Case& c : cases) {
        // The recorder is shared by the cases, so a box left from the previous one would spoil the
        // count.
        testMessages().clear();
        EXPECT_EQ(c.succeeds, GuardedStep(kClosing, c.step)) << c.name;
        if (c.box.isEmpty()) {
            EXPECT_TRUE(testMessages().records().empty()) << c.name;
        } else {
            ASSERT_EQ(1u, testMessages().records().size()) << c.name;
            EXPECT_EQ(c.box, testMessages().lastBox().text) << c.name;
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon) << c.name;
        }
    }
}

}  // namespace
