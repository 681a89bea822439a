/*
 * Tests the print preview window: its scroll ranges and steps, sideways scrolling, the results of
 * printing and closing, and sending the page by mail. The fixture opens a shown window for each
 * test and takes it down afterwards; the tests drive it with key, wheel and click events and read
 * the outcome from scroll bar values and the paper's position. Lengths are in twips, 15 to a pixel
 * here, so tolerances of 15 and 30 stand for one and two pixels. The mail tests put a fake service
 * in a global slot, which the teardown empties.
 */
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/print/FrmPrintPreview.h"
#include "grid/print/PageMailService.h"
#include "grid/print/PreviewPaper.h"
#include "grid/print/modMy_VBPrintMilli.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modWheelMS.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/WindowLook.h"

namespace {

// The portrait page of a new window, 11880 by 17280 twips, turned on its side.
constexpr int kLandscapeWidth = 17280;
constexpr int kLandscapeHeight = 11880;

// The maximum is (paper - board) / 1000 with halves rounded to the even number. 11880 on 8250
// gives 3.63, so 4; the two half cases give 2.5, which drops to 2, and 3.5, which rises to 4. A
// board of 14000 would give -2.12 and is held at 0.
TEST(PreviewScrollRange, StepsOfAThousandTwipsRoundedToEvenAndNeverBelowZero)
{
    const struct {
        const char* name;
        double paper;
        double board;
        int maximum;
    } cases[] = {
        {"landscape_on_8250", 11880, 8250, 4},
        {"portrait_on_8250", 17280, 8250, 9},
        {"half_step_rounds_down_to_even", 10750, 8250, 2},
        {"half_step_rounds_up_to_even", 11750, 8250, 4},
        {"paper_fits_exactly", 11880, 11880, 0},
        {"board_taller_than_paper", 11880, 14000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.maximum, FrmPrintPreview::scrollMaximum(c.paper, c.board)) << c.name;
}

class FrmPrintPreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        preview = std::make_unique<FrmPrintPreview>();
        preview->show();
        // The tests measure geometry and visibility, so a window that never gets exposed stops
        // here: a fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(Readiness::exposed(preview.get()));
    }
    void TearDown() override
    {
        preview.reset();
        // The slot points to a FakeMail that is local to the test body and gone by now, so it is
        // cleared before the next test can reach it.
        setPageMailService(nullptr);
    }

    // Sizes the window so that its board is boardTwips high (the top bar, the list's top and both
    // insets above and below it make up the rest).
    void sizeBoard(int boardTwips)
    {
        // A board of 8250 needs a window of 495 + 45 + 8250 + 45 = 8835 twips. The fixed parts
        // repeat the window's own layout and have to change with it.
        preview->resize(Twips::toPixelsX(12000), Twips::toPixelsY(495 + 45 + boardTwips + 45));
        QApplication::processEvents();
    }
    QScrollBar& bar() const { return *preview->VScroll1(); }
    // Zero at the top and negative once scrolled: at scroll value 2 the paper stands near -2000.
    int paperTopTwips() const { return Twips::fromPixelsY(preview->picPaper()->y()); }
    // Keys go to the print button rather than the window, so the tests also prove that a child
    // widget does not swallow them.
    void key(int k) { QTest::keyClick(preview->btnPrint(), Qt::Key(k)); }

    // Declared before the preview, so the folder is there before the window is built and outlives
    // it.
    TestProgramFolder folder;
    std::unique_ptr<FrmPrintPreview> preview;
};

TEST_F(FrmPrintPreviewTest, ANewWindowHasAPortraitPaperAndNoFlags)
{
    EXPECT_EQ(11880, preview->picPaper()->pageWidthTwips());
    EXPECT_EQ(17280, preview->picPaper()->pageHeightTwips());
    EXPECT_FALSE(preview->PrnOK());
    EXPECT_FALSE(preview->EmailSand());
    EXPECT_TRUE(preview->btnSendMail()->isHidden());
    EXPECT_EQ(preview.get(), HookedWheelWindow());
    EXPECT_EQ(QStringLiteral("미리보기"), preview->windowTitle());
}

TEST_F(FrmPrintPreviewTest, TheScrollRangeFollowsThePaperAndTheBoard)
{
    sizeBoard(8250);
    EXPECT_EQ(9, bar().maximum()) << "portrait";
    // The new paper size alone must refresh the range; the window is not resized between the two
    // checks.
    preview->picPaper()->setPaperSize(kLandscapeWidth, kLandscapeHeight);
    EXPECT_EQ(4, bar().maximum()) << "landscape";
    sizeBoard(13000);
    EXPECT_EQ(0, bar().maximum()) << "a board taller than the paper leaves nothing to scroll";
    key(Qt::Key_End);
    key(Qt::Key_Down);
    EXPECT_EQ(0, bar().value());
    EXPECT_EQ(0, paperTopTwips()) << "the paper stays where it is";
}

TEST_F(FrmPrintPreviewTest, KeysScrollOneStepOrToTheEnds)
{
    sizeBoard(8250);
    preview->picPaper()->setPaperSize(kLandscapeWidth, kLandscapeHeight);
    // Each row starts from the value the row before left behind. With a maximum of 4, Down after
    // End stays at 4, and PageDown and PageUp cross the whole range in one press.
    const struct {
        int key;
        int value;
    } steps[] = {
        {Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2},     {Qt::Key_End, 4},    {Qt::Key_Down, 4},
        {Qt::Key_Up, 3}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 4}, {Qt::Key_PageUp, 0},
    };
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(s.value, bar().value()) << QTest::toString(Qt::Key(s.key));
        EXPECT_NEAR(-1000 * s.value, paperTopTwips(), 15) << QTest::toString(Qt::Key(s.key));
    }
    EXPECT_TRUE(preview->isVisible()) << "no scroll key closes the window";
}

TEST_F(FrmPrintPreviewTest, EachWheelTurnIsOneStepWhateverItsSize)
{
    sizeBoard(8250);
    // Only the sign of the delta counts: -360 moves one step just as -120 does, and 0 moves
    // nothing. The last two rows reach 0 and stay there.
    const struct {
        qint32 delta;
        int value;
    } turns[] = {{-120, 1}, {-360, 2}, {0, 2}, {120, 1}, {480, 0}, {120, 0}};
    for (const auto& t : turns) {
        preview->MouseWheel(0, t.delta, 0, 0);
        EXPECT_EQ(t.value, bar().value()) << t.delta;
    }
    // A real wheel turn over the paper or the scroll bar arrives once through the hook.
    for (QWidget* over : {static_cast<QWidget*>(preview->picPaper()), static_cast<QWidget*>(preview->VScroll1())}) {
        // The paper is still portrait here, with a range up to 9, so a turn delivered twice would
        // show 5 and not be hidden by the end of the range.
        bar().setValue(3);
        QWheelEvent turn(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &turn);
        QApplication::processEvents();
        EXPECT_EQ(4, bar().value()) << over->objectName().toStdString();
    }
}

TEST_F(FrmPrintPreviewTest, APaperWiderThanTheWindowScrollsSidewaysToBothEdges)
{
    // A landscape voucher in a window of 800 x 600 pixels, too narrow for the page.
    preview->picPaper()->setPaperSize(kLandscapeWidth, kLandscapeHeight);
    preview->resize(Twips::toPixelsX(12000), Twips::toPixelsY(9000));
    QApplication::processEvents();
    const QWidget* board = preview->findChild<QWidget*>(QStringLiteral("picBoard"));
    const QWidget* paper = preview->picPaper();
    auto* side = preview->findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    ASSERT_TRUE(board && side);
    ASSERT_TRUE(side->isVisible()) << "a sideways scroll bar under the board";
    EXPECT_GE(side->y(), board->geometry().bottom()) << "the bar does not cover the board";
    // What of the paper the board shows, in the paper's pixels.
    const auto shown = [&] { return QRect(-paper->pos(), board->size()).intersected(paper->rect()); };
    // The lambda turns the paper's negative offset into the visible part of the page, so a left of
    // 0 means no column is cut off on that side.
    EXPECT_EQ(0, shown().left()) << "the page opens at its left edge";
    WindowLook::grab(*preview, QStringLiteral("voucher-preview-left"));

    // Right to the far edge, one step of 1000 twips at a time, and back by Left.
    int steps = 0;
    // The page is 17280 - 12000 = 5280 twips wider than the window, so about six steps are enough;
    // the limit of 40 only keeps a faulty scroll from looping on.
    while (shown().right() < paper->width() - 1 && steps < 40) {
        const int before = paper->x();
        key(Qt::Key_Right);
        ASSERT_LT(paper->x(), before) << "Right moves the paper";
        const int moved = Twips::fromPixelsX(before - paper->x());
        // A step that has not yet reached the edge must be a full 1000 twips; the one that does
        // reach it may be shorter, because the remainder is seldom a whole step.
        if (shown().right() < paper->width() - 1)
            EXPECT_NEAR(1000, moved, 30) << "a step";
        else
            EXPECT_LE(moved, 1030) << "the last step stops at the edge";
        ++steps;
    }
    // QRect counts its right edge as the last pixel inside, hence width - 1.
    EXPECT_EQ(paper->width() - 1, shown().right()) << "the page's right edge can be brought into view";
    EXPECT_EQ(side->maximum(), side->value());
    key(Qt::Key_Right);
    EXPECT_EQ(paper->width() - 1, shown().right()) << "and no further";
    WindowLook::grab(*preview, QStringLiteral("voucher-preview-right"));
    // As many steps back as forward must end at 0, even though the last step to the right may have
    // been a short one.
    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(0, shown().left());

    // The wheel with Shift goes sideways; without it, up and down as before.
    QWheelEvent turn(QPointF(5, 5), paper->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview->picPaper(), &turn);
    QApplication::processEvents();
    // Both bars stood at 0, so the Shift turn must have moved the sideways bar alone; the Down key
    // below then moves only the vertical one.
    EXPECT_EQ(1, side->value());
    EXPECT_EQ(0, bar().value());
    key(Qt::Key_Down);
    EXPECT_EQ(1, bar().value());
    EXPECT_EQ(1, side->value());

    // A window wide enough for the page needs no sideways bar: the page stands centred.
    preview->resize(Twips::toPixelsX(19000), Twips::toPixelsY(9000));
    QApplication::processEvents();
    EXPECT_FALSE(side->isVisible());
    // Centred means equal margins, so the spare width is twice the paper's x. The 2 pixels allow
    // for halving an odd width.
    EXPECT_NEAR(board->width() - paper->width(), 2 * paper->x(), 2);
}

TEST_F(FrmPrintPreviewTest, PrintAndCloseSetPrnOKAndEndTheWheelHook)
{
    const struct {
        const char* name;
        bool hidePrint;
        std::function<void(FrmPrintPreview&)> act;
        bool prnOK;
    } cases[] = {
        {"print_button", false, [](FrmPrintPreview& w) { w.btnPrint()->click(); }, true},
        {"f7", false, [](FrmPrintPreview& w) { QTest::keyClick(&w, Qt::Key_F7); }, true},
        {"f7_with_print_hidden", true, [](FrmPrintPreview& w) { QTest::keyClick(&w, Qt::Key_F7); }, true},
        {"escape", false, [](FrmPrintPreview& w) { QTest::keyClick(w.btnPrint(), Qt::Key_Escape); }, false},
        {"close_button", false, [](FrmPrintPreview& w) { w.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); },
         false},
    };
    for (const auto& c : cases) {
        // A window of its own for each case, so the PrnOK of one case cannot leak into the next.
        FrmPrintPreview window;
        window.btnPrint()->setHidden(c.hidePrint);
        // The driver has to be queued before showModal, which does not return until the window is
        // closed. It acts on the open dialog, and the checks after it see the final state.
        DialogService::pushDriver([&](QDialog& d) {
            EXPECT_TRUE(d.isMaximized()) << c.name;
            c.act(window);
        });
        window.showModal();
        EXPECT_FALSE(window.isVisible()) << c.name;
        EXPECT_EQ(c.prnOK, window.PrnOK()) << c.name;
        // The fixture's own preview is still open, yet closing this window leaves no window
        // hooked; the hook does not go back to the earlier one.
        EXPECT_EQ(nullptr, HookedWheelWindow()) << c.name;
    }
}

TEST_F(FrmPrintPreviewTest, TheMailButtonTakesThePrintButtonsPlaceWhenOnlyMailIsOffered)
{
    preview->resize(Twips::toPixelsX(12000), Twips::toPixelsY(8000));
    QApplication::processEvents();
    const int closeLeft = preview->findChild<QPushButton*>(QStringLiteral("btnClose"))->x();
    const int printLeft = preview->btnPrint()->x();
    // The print button's left edge lies 30 + 1545 = 1575 twips to the left of the close button's.
    EXPECT_NEAR(Twips::fromPixelsX(closeLeft) - 30 - 1545, Twips::fromPixelsX(printLeft), 15);

    preview->SyncSendMailView(QStringLiteral("본사"), QStringLiteral("a@b.kr"), QStringLiteral("현장"), QStringLiteral("c@d.kr"),
                              QStringLiteral("전표"), true, false);
    // The width changes each time because Qt sends no resize event for an unchanged size, and the
    // buttons are measured after a real resize.
    preview->resize(Twips::toPixelsX(12500), Twips::toPixelsY(8000));
    QApplication::processEvents();
    EXPECT_FALSE(preview->btnSendMail()->isHidden());
    EXPECT_NEAR(Twips::fromPixelsX(preview->btnPrint()->x()) - 30 - 1125, Twips::fromPixelsX(preview->btnSendMail()->x()), 15);

    preview->SyncSendMailView({}, {}, {}, {}, {}, true, true);
    preview->resize(Twips::toPixelsX(12000), Twips::toPixelsY(8000));
    QApplication::processEvents();
    EXPECT_TRUE(preview->btnPrint()->isHidden());
    // The hidden print button keeps its place, so its x still tells where the mail button has to
    // stand.
    EXPECT_EQ(preview->btnPrint()->x(), preview->btnSendMail()->x());
}

// The mail windows as the preview sees them: what they were handed, and the picture while they run.
class FakeMail final : public PageMailService {
public:
    void setMailValues(const QString& sendName, const QString& sendMail, const QString& recName, const QString& recMail,
                       const QString& subject) override
    {
        values = {sendName, sendMail, recName, recMail, subject};
    }
    void setFilePath(const QString& path) override { filePath = path; }
    // Stands in for a login that succeeds: it marks the preview as mailed. The path must have been
    // set before, since the picture is read here.
    void showLogin(FrmPrintPreview& preview) override
    {
        ++logins;
        // Loaded into memory at once, because the file is deleted before the test can look at it.
        pictureDuringLogin = QImage(filePath);
        preview.setEmailSand(true);
    }

    QStringList values;
    QString filePath;
    QImage pictureDuringLogin;
    int logins = 0;
};

TEST_F(FrmPrintPreviewTest, TheMailButtonSendsThePageAsAPictureThatIsRemovedAfterwards)
{
    FakeMail mail;
    setPageMailService(&mail);
    // PrnLine takes no target of its own, so PrnInit has to name the paper first.
    PrnInit(preview->picPaper(), QString(), 0, 0, 1, 6);
    PrnLine(20, 20, 60, 100, 1, 0, true, true);
    preview->SyncSendMailView(QStringLiteral("본사"), QStringLiteral("a@b.kr"), QStringLiteral("현장"), QStringLiteral("c@d.kr"),
                              QStringLiteral("전표"), true, false);
    EXPECT_EQ((QStringList{QStringLiteral("본사"), QStringLiteral("a@b.kr"), QStringLiteral("현장"), QStringLiteral("c@d.kr"),
                           QStringLiteral("전표")}),
              mail.values);

    // The answer is scripted ahead of the click, since the question is asked and answered inside
    // it.
    testMessages().answer(vbYes);
    preview->btnSendMail()->click();
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(QStringLiteral("1페이지만 이메일로 전송됩니다.(2페이지 이상은 지원되지 않습니다.)\r\n\r\n"
                             "앞으로 이 메시지를 생략하시겠습니까?"),
              testMessages().boxTexts()[0]);
    EXPECT_EQ(vbNo, testMessages().lastBox().defaultAnswer);
    EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("NoticeSkip_EMail1Page")));
    EXPECT_EQ(1, mail.logins);
    EXPECT_EQ(QStringLiteral("prtimg.jpg"), QFileInfo(mail.filePath).fileName());
    EXPECT_FALSE(mail.filePath.startsWith(folder.path())) << "never into the program folder";
    // The picture has the size of the whole paper, not just of the part the board shows.
    EXPECT_EQ(preview->picPaper()->image().size(), mail.pictureDuringLogin.size());
    EXPECT_FALSE(QFileInfo::exists(mail.filePath)) << "the picture is removed after sending";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(mail.filePath).path()));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(preview->PrnOK());
    // PrnOK and EmailSand are separate results: mailing closes the window without counting as a
    // print.
    EXPECT_TRUE(preview->EmailSand());

    // Once the notice is skipped the question is not asked again.
    FrmPrintPreview second;
    second.btnSendMail()->click();
    EXPECT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(2, mail.logins);
}

TEST_F(FrmPrintPreviewTest, AnsweringNoKeepsTheNoticeAndStillSends)
{
    FakeMail mail;
    setPageMailService(&mail);
    testMessages().answer(vbNo);
    // No declines only the offer to skip the notice, not the sending: the login still runs once,
    // and the setting is not turned on.
    preview->btnSendMail()->click();
    EXPECT_EQ(QString(), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("NoticeSkip_EMail1Page")));
    EXPECT_EQ(1, mail.logins);
}

}  // namespace
