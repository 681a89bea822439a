/*
 * Checks what each message helper hands to the message service: text, title, icon, buttons and
 * default answer. The scripted service stands in for the user, so an answer is set before the call
 * that asks for it, and the recorded box is read after the call. The last test covers the clock,
 * whose fixed time is shared static state and has to be reset before real time counts again.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/modMsgBox.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

class MsgBoxTest : public testing::Test {
protected:
    TestProgramFolder folder;
};

TEST_F(MsgBoxTest, EmptyTitleMeansApplicationTitle)
{
    g_sAppTitle = QStringLiteral("장비관리");
    MsgInfo(QStringLiteral("x"), QString());
    EXPECT_EQ(QStringLiteral("장비관리"), testMessages().lastBox().title);
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
    MsgInfo(QStringLiteral("x"), QStringLiteral("필수입력"));
    EXPECT_EQ(QStringLiteral("필수입력"), testMessages().lastBox().title);
    MsgWarn(QStringLiteral("y"));
    EXPECT_EQ(QStringLiteral("장비관리"), testMessages().lastBox().title);
    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);
    EXPECT_EQ(MsgButtons::Ok, testMessages().lastBox().buttons);
}

TEST_F(MsgBoxTest, YesNoDefaultButtonAndAnswerCodes)
{
    testMessages().answer(vbYes);
    // The literals 6 here and 7 below pin the numeric values of the answers, not just the names
    // vbYes and vbNo. The third argument picks the default button, and each answer is the opposite
    // of its default, so returning the default by mistake would fail.
    EXPECT_EQ(6, MsgYesNo(QStringLiteral("q"), QStringLiteral("삭제"), false));
    EXPECT_EQ(vbNo, testMessages().lastBox().defaultAnswer);
    EXPECT_EQ(MsgIcon::Question, testMessages().lastBox().icon);
    EXPECT_EQ(MsgButtons::YesNo, testMessages().lastBox().buttons);
    EXPECT_EQ(QStringLiteral("삭제"), testMessages().lastBox().title);

    testMessages().answer(vbNo);
    EXPECT_EQ(7, MsgYesNo(QStringLiteral("q"), QString(), true));
    EXPECT_EQ(vbYes, testMessages().lastBox().defaultAnswer);
}

TEST_F(MsgBoxTest, ErrorBoxHasThreeLinesAndFixedTitle)
{
    // A different application title is set so that the fixed error title below cannot come from
    // the usual fallback.
    g_sAppTitle = QStringLiteral("다른 제목");
    MsgError(QStringLiteral("프로그램 수행도중 오류가 발생했습니다."), 3011, QStringLiteral("table not found"));
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("프로그램 수행도중 오류가 발생했습니다.\r\n오류번호 : 3011\r\n오류내용 : table not found"),
              box.text);
    EXPECT_EQ(QStringLiteral("오류"), box.title);
    EXPECT_EQ(MsgIcon::Warning, box.icon);
}

TEST_F(MsgBoxTest, ProcedureErrorBox)
{
    // The caller's text starts with the closing parenthesis because the function itself writes
    // "Error 91 (" and the description before it.
    ShowProcedureError(91, QStringLiteral("Object variable not set"), QStringLiteral(") in procedure InitApp of Module modMain"));
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("Error 91 (Object variable not set) in procedure InitApp of Module modMain"), box.text);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_EQ(MsgIcon::None, box.icon);
}

// The procedure box and the error box of a failure: the failing party's words follow the failure's number;
// the program's own text for the clerk (which names the file and says what to do) stands alone, with no raw
// number before it.
TEST_F(MsgBoxTest, AFailureInTheProgramsOwnWordsShowsItsTextWithoutTheNumber)
{
    const QString own = QStringLiteral("자료 파일에 쓸 수 없어 저장하지 못했습니다.\r\n파일) /data/dbMain.mdb");
    const struct {
        const char* name;
        AppError error;
        QString procedureBox;
        QString errorBox;
    } cases[] = {
        {"the engine's words", AppError(3011, QStringLiteral("no such table: kept")),
         QStringLiteral("Error 3011 (no such table: kept) in procedure DispRec of Form FrmClient_Sub"),
         QStringLiteral("프로그램 수행도중 오류가 발생했습니다.\r\n오류번호 : 3011\r\n오류내용 : no such table: kept")},
        {"the program's own words", AppError(-2147467259, own, AppError::Words::Own), own,
         QStringLiteral("프로그램 수행도중 오류가 발생했습니다.\r\n") + own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        // For the program's own words the procedure box drops the procedure text as well as the
        // number, while MsgError below keeps its opening sentence and leaves out only the number
        // and description labels.
        ShowProcedureError(c.error, QStringLiteral(") in procedure DispRec of Form FrmClient_Sub"));
        EXPECT_EQ(c.procedureBox, testMessages().lastBox().text);
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        MsgError(QStringLiteral("프로그램 수행도중 오류가 발생했습니다."), c.error);
        EXPECT_EQ(c.errorBox, testMessages().lastBox().text);
        EXPECT_EQ(QStringLiteral("오류"), testMessages().lastBox().title);
    }
}

TEST_F(MsgBoxTest, FloatMessageGoesThroughTheService)
{
    ShowFloatMsg(QStringLiteral("자료가 저장되었습니다."), 500, 1, 0xFFFF00);
    // This has to stop the test on failure, because back() below needs at least one record.
    ASSERT_EQ(QStringList{QStringLiteral("자료가 저장되었습니다.")}, testMessages().floatTexts());
    EXPECT_EQ(500, testMessages().records().back().delayMs);
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST(ClockTest, FixedClockAdvancesOnlyWhenFixed)
{
    Clock::setNow(QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59)));
    EXPECT_EQ(QDate(2024, 2, 28), Clock::today());
    // One second past 23:59:59 crosses midnight, and 2024 is a leap year, so the day becomes
    // February 29 and not March 1.
    Clock::advance(1000);
    EXPECT_EQ(QDate(2024, 2, 29), Clock::today());
    Clock::reset();
    const QDateTime before = QDateTime::currentDateTime();
    // With no fixed time this must do nothing. Had the day been added, now() would be about 86400
    // seconds past the time read before; the limit of 5 only leaves room for a slow run.
    Clock::advance(86400000);
    EXPECT_LE(before.secsTo(Clock::now()), 5);
}

}  // namespace
