/*
 * Checks the helpers that forms call for layout, keyboard handling and required fields. Layout
 * cases are written in twips and converted by px and py, so the expected values go through the
 * same rounding as the widgets. Keyboard cases run on a shown, active window with three line
 * edits, since focus only moves inside an active window. Required-field cases also read the
 * message boxes that were recorded.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>

#include "ui/KeyCodes.h"
#include "ui/Twips.h"
#include "ui/modFrmCtrl.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"

namespace {

// At 15 twips to the pixel, px(4635) is 309.
int px(int twips)
{
    return Twips::toPixelsX(twips);
}

int py(int twips)
{
    return Twips::toPixelsY(twips);
}

class FrmCtrlTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so at another resolution the
    // cases stop here instead of reporting wrong sizes.
    void SetUp() override { ASSERT_DOUBLE_EQ(15.0, Twips::screenPerPixelX()) << "the cases are written for 96 dpi"; }
};

// ---- FrmResizeLimit -------------------------------------------------------------------------------

struct ResizeCase {
    const char* name;
    Qt::WindowState state;
    int widthTwips;
    int heightTwips;
    // The expected return value; it is false when the window has no usable area, as when
    // minimised.
    bool answer;
    int expectedWidthTwips;
    int expectedHeightTwips;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The default minimum is 4635 by 5000 twips, and width and height are raised independently: 3000
// by 6000 becomes 4635 by 6000. A minimised or maximised window keeps its size even when it is
// below the minimum.
const ResizeCase kResizeCases[] = {
    {"minimised_is_unusable_and_untouched", Qt::WindowMinimized, 3000, 3000, false, 3000, 3000},
    {"maximised_is_never_resized", Qt::WindowMaximized, 3000, 3000, true, 3000, 3000},
    {"narrow_window_widened_to_4635", Qt::WindowNoState, 3000, 6000, true, 4635, 6000},
    {"low_window_raised_to_5000", Qt::WindowNoState, 6000, 3000, true, 6000, 5000},
    {"window_at_the_minimum_left_alone", Qt::WindowNoState, 5000, 5000, true, 5000, 5000},
    {"large_window_left_alone", Qt::WindowNoState, 15300, 9195, true, 15300, 9195},
};

class FrmResizeLimitTable : public FrmCtrlTest, public testing::WithParamInterface<ResizeCase> {};

TEST_P(FrmResizeLimitTable, KeepsTheMinimumSizeAtTheSamePosition)
{
    const ResizeCase& c = GetParam();
    QWidget window;
    window.move(40, 30);
    window.resize(px(c.widthTwips), py(c.heightTwips));
    // The window is never shown, so the state is only recorded and the size set above stays in
    // place for the comparison.
    window.setWindowState(c.state);

    // Passing -1 asks for the default minimum in that direction.
    EXPECT_EQ(c.answer, FrmResizeLimit(&window, -1, -1));
    EXPECT_EQ(QSize(px(c.expectedWidthTwips), py(c.expectedHeightTwips)), window.size());
    EXPECT_EQ(QPoint(40, 30), window.pos());
}

INSTANTIATE_TEST_SUITE_P(Cases, FrmResizeLimitTable, testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmCtrlTest, FrmResizeLimitTakesTheCallersMinimum)
{
    QWidget window;
    window.resize(px(3000), py(3000));
    // Both limits lie below the defaults, so a result of 4000 by 3500 shows that the caller's
    // values replace them; the defaults would have given 4635 by 5000.
    EXPECT_TRUE(FrmResizeLimit(&window, 4000, 3500));
    EXPECT_EQ(QSize(px(4000), py(3500)), window.size());
}

TEST_F(FrmCtrlTest, FrmResizeLimitWithoutClientAreaAnswersFalse)
{
    QWidget window;
    // A height of zero leaves no client area. The call then answers false and does not raise the
    // window to the minimum.
    window.resize(px(3000), 0);
    EXPECT_FALSE(FrmResizeLimit(&window));
    EXPECT_EQ(QSize(px(3000), 0), window.size());
}

TEST_F(FrmCtrlTest, FrmResizeLimitSizesTheMdiFrameOfAChildWindow)
{
    QMdiArea area;
    area.resize(1200, 900);
    auto* form = new QWidget;
    // The sub-window takes ownership of the form, and the area owns the sub-window.
    QMdiSubWindow* sub = area.addSubWindow(form);
    area.show();
    sub->setGeometry(10, 20, px(3000), py(6000));

    EXPECT_TRUE(FrmResizeLimit(form));
    // The sub-window is the window's outer frame: it gets the minimum, not the form inside it.
    EXPECT_EQ(QRect(10, 20, px(4635), py(6000)), sub->geometry());
}

// ---- button row and panel geometry --------------------------------------------------------------------

struct AlignCase {
    const char* name;
    double containerWidth;
    // Counted from the right edge, starting at 1.
    int position;
    double extraOffset;
    int expectedLeftTwips;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

// The left edge is the container width minus 1155 for each position, minus 30 and the extra
// offset: 15000 - 2 x 1155 - 30 = 12660 for the second button. The result is not clamped, so a
// container that is too narrow gives a negative left edge.
const AlignCase kAlignCases[] = {
    {"rightmost_button", 15000, 1, 0, 13815},
    {"second_button", 15000, 2, 0, 12660},
    {"with_extra_offset", 15000, 1, 300, 13515},
    {"beyond_the_left_edge", 1000, 2, 0, -1340},
};

class CtrlAlignRightTable : public FrmCtrlTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(CtrlAlignRightTable, PlacesTheButtonFromTheRightEdge)
{
    const AlignCase& c = GetParam();
    QWidget container;
    auto* button = new QPushButton(&container);
    // Created second, so it starts in front of the button. Raising a widget moves it to the end of
    // its parent's child list, which the last two checks rely on.
    auto* other = new QPushButton(&container);
    button->setGeometry(0, 7, 75, 25);

    CtrlAlignRight(button, c.containerWidth, c.position, c.extraOffset);

    EXPECT_EQ(px(c.expectedLeftTwips), button->x());
    EXPECT_EQ(7, button->y());
    EXPECT_EQ(button, container.children().last()) << "the button is brought to the front";
    EXPECT_NE(other, container.children().last());
}

INSTANTIATE_TEST_SUITE_P(Cases, CtrlAlignRightTable, testing::ValuesIn(kAlignCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmCtrlTest, CtrlResizeWidthInsetsTheInnerControls)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* grid = new QWidget(panel);
    auto* third = new QWidget(panel);
    panel->setGeometry(0, 0, 100, 50);
    grid->setGeometry(4, 4, 90, 40);
    third->setGeometry(4, 44, 90, 5);

    // The panel gets the full width and the inner controls 105 twips less: 15000 - 105 = 14895.
    CtrlResizeWidth(panel, 15000, grid, third);
    EXPECT_EQ(px(15000), panel->width());
    EXPECT_EQ(px(14895), grid->width());
    EXPECT_EQ(px(14895), third->width());
    EXPECT_EQ(40, grid->height()) << "only widths change";

    CtrlResizeWidth(panel, 9000);
    EXPECT_EQ(px(9000), panel->width());
    EXPECT_EQ(px(14895), grid->width()) << "no second control given";
}

TEST_F(FrmCtrlTest, CtrlResizeHeightStretchesPanelAndGrid)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* grid = new QWidget(panel);
    panel->setGeometry(0, py(1470), 200, 100);
    grid->setGeometry(4, 4, 190, 90);

    // The second argument is the bottom edge to reach, not a height. The panel's own top is taken
    // off first, 8000 - 1470 = 6530, and the grid gets 105 less, 6425.
    CtrlResizeHeight(panel, 8000, grid);

    EXPECT_EQ(py(6530), panel->height());
    EXPECT_EQ(py(6425), grid->height());
    EXPECT_EQ(py(1470), panel->y()) << "the panel keeps its top";
}

TEST_F(FrmCtrlTest, CtrlResizeHeightPlacesAThirdControlBelowTheGrid)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* grid = new QWidget(panel);
    auto* footer = new QWidget(panel);
    panel->setGeometry(0, py(1470), 200, 100);
    grid->setGeometry(4, py(60), 190, 40);
    footer->setGeometry(4, 50, 190, py(600));

    // Compared with a grid that has the panel to itself, this one gives up the footer's 600 twips
    // and 30 more: 6425 - 630 = 5795. The footer is moved to the new bottom but not resized.
    CtrlResizeHeight(panel, 8000, grid, footer);

    EXPECT_EQ(py(6530), panel->height());
    // 8000 - 1470 - 600 - 135
    EXPECT_EQ(py(5795), grid->height());
    // the grid's top 60 + 5795 + 30
    EXPECT_EQ(py(5885), footer->y());
    EXPECT_EQ(py(600), footer->height());
}

TEST_F(FrmCtrlTest, CtrlResizeHeightNeverGivesANegativeHeight)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, py(3000), 200, 100);
    // The panel's top already lies below the requested bottom, so 1500 - 3000 would be negative
    // and the height becomes 0.
    CtrlResizeHeight(panel, 1500);
    EXPECT_EQ(0, panel->height());
}

// ---- keyboard -------------------------------------------------------------------------------------------

class FocusFixture : public FrmCtrlTest {
protected:
    void SetUp() override
    {
        // Overriding SetUp hides the resolution check of the base class, so it has to be called
        // here.
        FrmCtrlTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        // The loop variable is a reference to the pointer, so each new edit is stored in the
        // array; the window owns the edits.
        for (QLineEdit*& edit : edits) {
            edit = new QLineEdit(&window);
            layout->addWidget(edit);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        // Starting in the middle field makes a move in either direction visible.
        focus(edits[1]);
    }

    void focus(QWidget* w)
    {
        w->setFocus();
        // Focus can arrive only after events have been processed, so the helper waits for it. The
        // assertion leaves only this function, not the test that called it.
        ASSERT_TRUE(Readiness::until([w] { return w->hasFocus(); }));
    }

    QWidget window;
    QLineEdit* edits[3] = {};
};

struct KeyCase {
    const char* name;
    int keyCode;
    int expectedFocus;  // index into edits
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Focus starts at index 1, so 2 means the next field, 0 the previous one and 1 that nothing moved.
const KeyCase kKeyCases[] = {
    {"enter_moves_on", vbKeyReturn, 2},     {"down_moves_on", vbKeyDown, 2},     {"up_moves_back", vbKeyUp, 0},
    {"tab_code_does_nothing", vbKeyTab, 1}, {"left_does_nothing", vbKeyLeft, 1}, {"letter_does_nothing", 65, 1},
};

class EnterToTabTable : public FocusFixture, public testing::WithParamInterface<KeyCase> {};

// The focus has moved when the call returns: a key typed next reaches the next field.
TEST_P(EnterToTabTable, MovesTheFocusAtOnce)
{
    const KeyCase& c = GetParam();
    EnterToTab(c.keyCode);
    EXPECT_TRUE(edits[c.expectedFocus]->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterToTabTable, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusFixture, SelectAllTextSelectsThePlainText)
{
    edits[1]->setText(QStringLiteral("거래처명"));
    // The cursor is put inside the text so that a selection starting at 0 cannot come from where
    // it happened to stand.
    edits[1]->setCursorPosition(2);
    // No control is passed: the call works on the field that has the focus.
    SelectAllText();
    EXPECT_EQ(0, edits[1]->selectionStart());
    EXPECT_EQ(QStringLiteral("거래처명"), edits[1]->selectedText());
}

TEST_F(FocusFixture, SelectAllTextSelectsAllOfAMaskedDate)
{
    // The mask's separators belong to the displayed text, so the selection has to include the
    // dashes as well as the digits.
    edits[2]->setInputMask(QStringLiteral("9999-99-99;_"));
    edits[2]->setText(QStringLiteral("2004-01-01"));
    focus(edits[2]);
    edits[2]->setCursorPosition(5);
    SelectAllText();
    EXPECT_EQ(0, edits[2]->selectionStart());
    EXPECT_EQ(QStringLiteral("2004-01-01"), edits[2]->selectedText());
}

TEST_F(FocusFixture, SelectAllTextLeavesOtherWindowsAlone)
{
    edits[0]->setText(QStringLiteral("abc"));
    window.hide();
    // Lets the window's deactivation take effect before the call.
    QCoreApplication::processEvents();
    SelectAllText();  // no active window: nothing to do, and nothing fails
    EXPECT_FALSE(edits[0]->hasSelectedText());
}

// ---- CheckRequired ------------------------------------------------------------------------------------

struct RequiredCase {
    const char* name;
    const char* text;
    const char* fieldName;
    bool zeroIsEmpty;
    bool missing;
    const char* message;  // nullptr: no box
};

void PrintTo(const RequiredCase& c, std::ostream* os)
{
    *os << c.name;
}

const RequiredCase kRequiredCases[] = {
    {"empty_with_name", "", "상호명", false, true, "[상호명]은(는) 필수 입력 사항입니다."},
    {"empty_without_name", "", "", false, true, "필수 입력사항을 입력하지 않았습니다."},
    {"zero_counts_when_asked", "0", "수량", true, true, "[수량]은(는) 필수 입력 사항입니다."},
    {"zero_is_a_value_otherwise", "0", "수량", false, false, nullptr},
    {"text_present", "대림건설", "상호명", true, false, nullptr},
    {"blank_is_a_value", " ", "상호명", false, false, nullptr},
    {"zero_point_zero_is_a_value", "0.0", "수량", true, false, nullptr},
};

class CheckRequiredTable : public FrmCtrlTest, public testing::WithParamInterface<RequiredCase> {};

TEST_P(CheckRequiredTable, AnswersAndShowsTheMessage)
{
    const RequiredCase& c = GetParam();
    QLineEdit edit;
    edit.setText(QString::fromUtf8(c.text));

    // The answer is true when the value is missing, so a caller stops on true.
    EXPECT_EQ(c.missing, CheckRequired(&edit, QString::fromUtf8(c.fieldName), c.zeroIsEmpty));

    if (!c.message) {
        EXPECT_TRUE(testMessages().records().empty());
        return;
    }
    ASSERT_EQ(1u, testMessages().records().size());
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QString::fromUtf8(c.message), box.text);
    EXPECT_EQ(QStringLiteral("필수입력"), box.title);
    EXPECT_EQ(MsgIcon::Information, box.icon);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckRequiredTable, testing::ValuesIn(kRequiredCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusFixture, CheckRequiredFocusesOnlyAnEnabledVisibleControl)
{
    EXPECT_TRUE(CheckRequired(edits[0], QStringLiteral("상호명")));
    EXPECT_TRUE(edits[0]->hasFocus());

    // Focus goes back to the middle field first; otherwise the check below could not tell a
    // refused move from one that never started there.
    focus(edits[1]);
    edits[2]->setEnabled(false);
    EXPECT_TRUE(CheckRequired(edits[2], QStringLiteral("대표자")));
    EXPECT_TRUE(edits[1]->hasFocus()) << "a disabled control does not take the focus";

    // Enabled again, so that being hidden is the only reason left for refusing the focus.
    edits[2]->setEnabled(true);
    edits[2]->hide();
    EXPECT_TRUE(CheckRequired(edits[2], QStringLiteral("대표자")));
    EXPECT_TRUE(edits[1]->hasFocus()) << "a hidden control does not take the focus";
    EXPECT_EQ(3u, testMessages().records().size()) << "the message shows in every case";
}

TEST(KeyCodesTest, QtKeysBecomeTheWindowsKeyCodes)
{
    // Qt's values for the ampersand and the left parenthesis are 38 and 40, the same numbers as
    // the Windows codes for Up and Down. They must become 0, because passed through unchanged they
    // would act as arrow keys.
    const std::pair<int, int> cases[] = {
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},    {Qt::Key_Up, 38},       {Qt::Key_Down, 40},
        {Qt::Key_F5, 116},    {Qt::Key_F8, 119},      {Qt::Key_A, 65},        {Qt::Key_7, 55},
        {Qt::Key_Escape, 27}, {Qt::Key_Ampersand, 0}, {Qt::Key_ParenLeft, 0},
    };
    for (const auto& [qtKey, code] : cases)
        EXPECT_EQ(code, KeyCodeFromQtKey(qtKey)) << "Qt key " << qtKey;
}

}  // namespace
