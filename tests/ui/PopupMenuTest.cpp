/*
 * Checks the pop-up menu in two stages: a table of item lists goes through ParsePopupMenuItems,
 * then ShowPopupMenu opens real QMenu windows. A function put into PopupMenuSeam shows the menu
 * without blocking, runs the test's action on it and hands back the QAction that was triggered.
 * ShowPopupMenu turns that action into the number the tests compare, 0 when nothing was chosen.
 * The seam outlives a single test, so each test that fills it empties it again before it ends.
 */
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include <ostream>
#include <vector>

#include "core/AppError.h"
#include "ui/PopupMenuItems.h"
#include "ui/modWinApi.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"

namespace {

using Kind = PopupMenuItem::Kind;

// A separator is expected to be enabled even right after an "X", which passes over it to the next
// item.
PopupMenuItem sep()
{
    return PopupMenuItem{Kind::Separator, 0, {}, false, true};
}

PopupMenuItem item(qint32 command, const char* caption, bool checked = false, bool enabled = true)
{
    return PopupMenuItem{Kind::Command, command, QString::fromUtf8(caption), checked, enabled};
}

struct ParseCase {
    const char* name;
    QStringList items;
    std::vector<PopupMenuItem> expected;
};

// GoogleTest finds this through the namespace of ParseCase and prints the case's name instead of
// its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first two characters are the number and the rest is the caption: "9A메뉴" gives 9 and "메뉴",
// "5" gives 5 and an empty caption. "[v]" directly after the number sets the check mark and is
// dropped from the caption. "X" yields no entry of its own but disables the next item.
const ParseCase kParseCases[] = {
    {"separator_disabled_checked",
     {"01A", "X", "-", "02B", "03[v]C"},
     {item(1, "A"), sep(), item(2, "B", false, false), item(3, "C", true)}},
    {"grid_menu",
     {"01그리드 【줄높이】변경", "02【글자크기】       변경", "-", "03폼 및 그리드 설정【초기화】", "-",
      "00메    뉴      닫    기"},
     {item(1, "그리드 【줄높이】변경"), item(2, "【글자크기】       변경"), sep(), item(3, "폼 및 그리드 설정【초기화】"), sep(),
      item(0, "메    뉴      닫    기")}},
    {"x_disables_only_the_next_item", {"X", "11A", "12B"}, {item(11, "A", false, false), item(12, "B")}},
    {"two_x_disable_one_item", {"X", "X", "05A", "06B"}, {item(5, "A", false, false), item(6, "B")}},
    {"trailing_x_has_no_effect", {"01A", "X"}, {item(1, "A")}},
    {"check_mark_only_at_the_start", {"07A[v]"}, {item(7, "A[v]")}},
    {"checked_and_disabled", {"X", "08[v]B"}, {item(8, "B", true, false)}},
    {"unreadable_number_is_zero", {"AB메뉴"}, {item(0, "메뉴")}},
    {"digit_then_letter", {"9A메뉴"}, {item(9, "메뉴")}},
    {"blank_before_digit", {" 4메뉴"}, {item(4, "메뉴")}},
    {"lower_case_x_is_an_item", {"x", "01A"}, {item(0, ""), item(1, "A")}},
    {"short_text", {"5"}, {item(5, "")}},
    {"two_dashes_are_an_item", {"--"}, {item(0, "")}},
    {"empty_list", {}, {}},
};

class ParsePopupMenuTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsePopupMenuTable, ReadsTheItemList)
{
    const ParseCase& c = GetParam();
    const std::vector<PopupMenuItem> parsed = ParsePopupMenuItems(c.items);
    // Stops here on a wrong count, since the loop below indexes both lists by the parsed size.
    ASSERT_EQ(c.expected.size(), parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        EXPECT_TRUE(c.expected[i] == parsed[i])
            << "entry " << i << ": " << parsed[i].command << " '" << parsed[i].caption.toStdString() << "' checked "
            << parsed[i].checked << " enabled " << parsed[i].enabled;
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParsePopupMenuTable, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the shown menu ---------------------------------------------------------------------------------------

// Pops the real menu up without blocking, lets the test act on it, and answers what it triggered.
class MenuDriver {
public:
    using Act = std::function<void(QMenu&)>;
    explicit MenuDriver(Act act)
    {
        PopupMenuSeam::setExec([this, act](QMenu& menu, const QPoint& pos) -> QAction* {
            QAction* chosen = nullptr;
            // A click on a disabled item or Escape emits no triggered signal, so chosen stays null
            // for them.
            QObject::connect(&menu, &QMenu::triggered, [&chosen](QAction* a) { chosen = a; });
            menu.popup(pos);
            // The failure is recorded but the action still runs, as ADD_FAILURE does not leave the
            // function.
            if (!Readiness::exposed(&menu))
                ADD_FAILURE() << "the menu did not show";
            act(menu);
            // Needed when the action left the menu open, as a click on a disabled item can.
            menu.hide();
            return chosen;
        });
    }
    // The action may hold references to the test's locals, so it must leave the seam before they
    // go; tests therefore declare the driver after them.
    ~MenuDriver() { PopupMenuSeam::setExec({}); }
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    static QAction* byText(QMenu& menu, const QString& text)
    {
        for (QAction* a : menu.actions()) {
            if (a->text() == text)
                return a;
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }
    static void click(QMenu& menu, const QString& text)
    {
        if (QAction* a = byText(menu, text))
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
    }
};

// Gives A (1), a separator, B (2, disabled by the "X" before the separator) and C (3, checked).
const QStringList kEdgeItems = {"01A", "X", "-", "02B", "03[v]C"};

TEST(ShowPopupMenuTest, ShowsTheItemsAndAnswersTheChosenNumber)
{
    QWidget owner;
    QStringList texts;
    bool bEnabled = true;
    bool cChecked = false;
    int separators = 0;
    MenuDriver driver([&](QMenu& menu) {
        for (QAction* a : menu.actions()) {
            if (a->isSeparator()) {
                ++separators;
                continue;
            }
            texts << a->text();
        }
        bEnabled = MenuDriver::byText(menu, "B")->isEnabled();
        cChecked = MenuDriver::byText(menu, "C")->isChecked();
        MenuDriver::click(menu, "C");
    });

    EXPECT_EQ(3, ShowPopupMenu(&owner, kEdgeItems));
    EXPECT_EQ(QStringList({"A", "B", "C"}), texts);
    EXPECT_EQ(1, separators);
    EXPECT_FALSE(bEnabled);
    EXPECT_TRUE(cChecked);
}

TEST(ShowPopupMenuTest, ADisabledItemCannotBeChosen)
{
    QWidget owner;
    MenuDriver driver([](QMenu& menu) { MenuDriver::click(menu, "B"); });
    EXPECT_EQ(0, ShowPopupMenu(&owner, kEdgeItems));
}

TEST(ShowPopupMenuTest, EscapeAnswersZero)
{
    QWidget owner;
    MenuDriver driver([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
    EXPECT_EQ(0, ShowPopupMenu(&owner, kEdgeItems));
}

TEST(ShowPopupMenuTest, KeyboardChoiceSkipsTheDisabledItem)
{
    QWidget owner;
    MenuDriver driver([](QMenu& menu) {
        menu.setActiveAction(MenuDriver::byText(menu, "A"));
        // One step down from A passes the separator and the disabled B and lands on C, hence the
        // 3.
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    EXPECT_EQ(3, ShowPopupMenu(&owner, kEdgeItems));
}

TEST(ShowPopupMenuTest, TheCloseItemAnswersZero)
{
    QWidget owner;
    MenuDriver driver([](QMenu& menu) { MenuDriver::click(menu, QStringLiteral("메    뉴      닫    기")); });
    EXPECT_EQ(0, ShowPopupMenu(&owner, {"01그리드 【줄높이】변경", "-", "00메    뉴      닫    기"}));
    // Choosing item "00" answers 0 just as a failure does; the empty message list tells the two
    // apart.
    EXPECT_TRUE(testMessages().records().empty());
}

TEST(ShowPopupMenuTest, AFailureShowsTheModulesErrorBoxAndAnswersZero)
{
    PopupMenuSeam::setExec([](QMenu&, const QPoint&) -> QAction* { throw AppError(5, "잘못된 프로시저 호출"); });
    const qint32 answer = ShowPopupMenu(nullptr, kEdgeItems);
    // Emptied before the checks, because a failing ASSERT_EQ returns at once and would leave the
    // throwing function in place for later tests.
    PopupMenuSeam::setExec({});

    EXPECT_EQ(0, answer);
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(QStringLiteral("Error 5 (잘못된 프로시저 호출) in procedure ShowPopupMenu of Module ModWinApi"),
              testMessages().lastBox().text);
}

}  // namespace
