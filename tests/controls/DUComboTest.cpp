/*
 * Drives a list control whose items carry a text, a code and a number taken from the code, first
 * through its public calls and then through real key and focus events. The fixture with four
 * filled items checks that text, code and number stay in step while items are inserted, selected
 * and cleared, and which of these actions raise Click. A second fixture places the control between
 * two focusable widgets in a shown window, because moving keys, focus colour and opening on entry
 * can be seen only there. The remaining tests need no window: they size the dropped list and pass
 * settings through a property store.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/ControlPropertyStore.h"
#include "controls/DUCombo.h"
#include "core/AppError.h"
#include "ui/ControlText.h"
#include "support/Readiness.h"

namespace {

/// A property store holding the given keys, as the designer left it.
ControlPropertyStore storeOf(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    // Every value is written against an invalid QVariant as its default. A store keeps what
    // differs from the default, so an entry such as AutoTab = false is kept and reaches
    // ReadProperties.
    ControlPropertyStore store;
    for (const auto& [key, value] : values)
        store.write(QString::fromLatin1(key), value, QVariant());
    return store;
}

// withCode separates passing an empty code from passing no code argument at all. Both are expected
// to give datum 0, but they go through different AddItem calls.
struct DatumCase {
    const char* name;
    QString code;
    bool withCode;
    qint32 datum;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const DatumCase& c, std::ostream* os)
{
    *os << c.name;
}

class DUComboDatumTest : public testing::TestWithParam<DatumCase> {};

TEST_P(DUComboDatumTest, CodeGivesTheItemDatumAndIsKept)
{
    const DatumCase& c = GetParam();
    DUCombo combo;
    // Index -1 appends, so in both branches the new item is item 0 of the empty list.
    if (c.withCode)
        combo.AddItem(QStringLiteral("항목"), -1, c.code);
    else
        combo.AddItem(QStringLiteral("항목"));
    EXPECT_EQ(c.datum, combo.ItemData(0));
    EXPECT_EQ(c.withCode ? c.code : QString(), combo.List2(0)) << "the code list keeps the code as given";
}

// The datum is the code read as a number and rounded half to even: 12.5 gives 12, 13.5 gives 14. A
// code that is no number, or lies outside the accepted range, gives 0 and raises no error. The
// range ends at 2147483647 above, while -2147483648 already counts as outside. The names become
// part of the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codes, DUComboDatumTest,
                         testing::Values(DatumCase{"Whole", QStringLiteral("123"), true, 123},
                                         DatumCase{"HalfToEvenDown", QStringLiteral("12.5"), true, 12},
                                         DatumCase{"HalfToEvenUp", QStringLiteral("13.5"), true, 14},
                                         DatumCase{"Negative", QStringLiteral("-7"), true, -7},
                                         DatumCase{"Letters", QStringLiteral("abc"), true, 0},
                                         DatumCase{"Empty", QString(), true, 0}, DatumCase{"NoCode", QString(), false, 0},
                                         DatumCase{"LargestDatum", QStringLiteral("2147483647"), true, 2147483647},
                                         DatumCase{"BeyondRange", QStringLiteral("2147483648"), true, 0},
                                         DatumCase{"BeyondRangeNegative", QStringLiteral("-2147483648"), true, 0}),
                         [](const testing::TestParamInfo<DatumCase>& info) { return std::string(info.param.name); });

// The four codes are chosen for the searches below: "C1" and "c1" differ only in letter case, and
// "20" occurs twice, at 2 and 3. The two letter codes have datum 0, the other two have datum 20.
class DUComboFilled : public testing::Test {
protected:
    void SetUp() override
    {
        combo.AddItem(QStringLiteral("현금"), -1, QStringLiteral("C1"));
        combo.AddItem(QStringLiteral("카드"), -1, QStringLiteral("c1"));
        combo.AddItem(QStringLiteral("어음"), -1, QStringLiteral("20"));
        combo.AddItem(QStringLiteral("기타"), -1, QStringLiteral("20"));
    }
    DUCombo combo;
};

TEST_F(DUComboFilled, FillingSelectsNothingAndRaisesNoClick)
{
    QSignalSpy clicks(&combo, &DUCombo::Click);
    // The fixture's combo was filled in SetUp, before a spy could be attached, so a second control
    // is filled here under observation.
    DUCombo fresh;
    QSignalSpy freshClicks(&fresh, &DUCombo::Click);
    fresh.AddItem(QStringLiteral("하나"), -1, QStringLiteral("1"));
    EXPECT_EQ(-1, fresh.ListIndex());
    EXPECT_EQ(QString(), fresh.Text());
    EXPECT_EQ(0, freshClicks.count());
    EXPECT_EQ(4, combo.ListCount());
    // NewIndex is the place of the item added last: the fourth append landed at 3.
    EXPECT_EQ(3, combo.NewIndex());
}

TEST_F(DUComboFilled, FindCodeIsExactAndFindsTheFirst)
{
    EXPECT_EQ(0, combo.FindCODE(QStringLiteral("C1"), false));
    EXPECT_EQ(1, combo.FindCODE(QStringLiteral("c1"), false)) << "letter case matters";
    EXPECT_EQ(-1, combo.FindCODE(QStringLiteral("C2"), false));
    EXPECT_EQ(2, combo.FindCODE(QStringLiteral("20"), false)) << "two items with one code: the first";
    // The datum 20 comes from the code "20" of items 2 and 3, and this search too stops at the
    // first.
    EXPECT_EQ(2, combo.FindItemData(20));
    EXPECT_EQ(-1, combo.FindItemData(99));
}

TEST_F(DUComboFilled, FindCodeMovesTheSelectionOnlyWhenAsked)
{
    QSignalSpy clicks(&combo, &DUCombo::Click);
    // With false the call is a pure lookup: it returns the index and leaves selection and Click
    // alone.
    EXPECT_EQ(1, combo.FindCODE(QStringLiteral("c1"), false));
    EXPECT_EQ(-1, combo.ListIndex());
    EXPECT_EQ(0, clicks.count());

    QString codeSeenInClick;
    // The lambda runs inside the Click emission, so it records what a host handler would read at
    // that moment. If Click came before the code list was moved, the old code would be seen here.
    QObject::connect(&combo, &DUCombo::Click, &combo, [&] { codeSeenInClick = combo.Text2(); });
    EXPECT_EQ(1, combo.FindCODE(QStringLiteral("c1"), true));
    EXPECT_EQ(1, combo.ListIndex());
    EXPECT_EQ(QStringLiteral("카드"), combo.Text());
    EXPECT_EQ(QStringLiteral("c1"), combo.Text2());
    EXPECT_EQ(1, clicks.count());
    EXPECT_EQ(QStringLiteral("c1"), codeSeenInClick) << "the code list follows before Click is raised";

    EXPECT_EQ(-1, combo.FindCODE(QStringLiteral("zz"), true));
    EXPECT_EQ(1, combo.ListIndex()) << "no match changes nothing";
}

TEST_F(DUComboFilled, InsertedItemKeepsCodeAndDatumInStep)
{
    // Inserting at 0 shifts every older item by one: "C1" goes from 0 to 1, and the item with code
    // "20" from 2 to 3. An insert that moved only the texts would pair them with the wrong codes.
    combo.AddItem(QStringLiteral("선택"), 0, QStringLiteral("5"));
    EXPECT_EQ(0, combo.NewIndex());
    EXPECT_EQ(QStringLiteral("5"), combo.List2(0));
    EXPECT_EQ(5, combo.ItemData(0));
    EXPECT_EQ(QStringLiteral("C1"), combo.List2(1));
    combo.setListIndex(3);
    EXPECT_EQ(QStringLiteral("어음"), combo.Text());
    EXPECT_EQ(QStringLiteral("20"), combo.Text2());
}

TEST_F(DUComboFilled, ItemDataMinusTwoReadsTheSelectedItem)
{
    // Index -2 stands for the selected item. Without a selection there is none to read, so it
    // throws like an index out of range.
    EXPECT_THROW(combo.ItemData(-2), AppError) << "nothing selected: an index fault";
    combo.setListIndex(2);
    EXPECT_EQ(20, combo.ItemData(-2));
    combo.setItemData(2, 77);
    EXPECT_EQ(77, combo.ItemData(-2));
    // Four items have indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_THROW(combo.ItemData(4), AppError);
    EXPECT_THROW(combo.List(4), AppError);
    EXPECT_THROW(combo.setListIndex(4), AppError);
}

TEST_F(DUComboFilled, TextWriteSelectsTheItemShowingIt)
{
    QSignalSpy clicks(&combo, &DUCombo::Click);
    combo.setText(QStringLiteral("어음"));
    EXPECT_EQ(2, combo.ListIndex());
    EXPECT_EQ(QStringLiteral("어음"), ControlText(&combo));
    EXPECT_EQ(QStringLiteral("20"), combo.Text2());
    EXPECT_EQ(1, clicks.count());
    // A text that no item shows is refused with an error, and the selection made before stays at
    // 2.
    EXPECT_THROW(combo.setText(QStringLiteral("없는항목")), AppError);
    EXPECT_EQ(2, combo.ListIndex());
}

TEST_F(DUComboFilled, ClearEmptiesBothLists)
{
    // An item is selected first so that Clear has a selection to drop. The spy comes after it, or
    // the Click of this line would be counted.
    combo.setListIndex(1);
    QSignalSpy clicks(&combo, &DUCombo::Click);
    combo.Clear();
    EXPECT_EQ(0, combo.ListCount());
    EXPECT_EQ(-1, combo.ListIndex());
    EXPECT_EQ(QString(), combo.Text());
    EXPECT_EQ(QString(), combo.Text2());
    EXPECT_EQ(0, clicks.count());
    // After clearing, the new item must be found at 0. Had the four old codes survived, "N" would
    // not stand first in the code list.
    combo.AddItem(QStringLiteral("새항목"), -1, QStringLiteral("N"));
    EXPECT_EQ(0, combo.FindCODE(QStringLiteral("N"), false)) << "no stale code left behind";
}

TEST_F(DUComboFilled, QuietValueSelectsByCodeWithoutClick)
{
    QSignalSpy clicks(&combo, &DUCombo::Click);
    // The value of the control is its code: writing "c1" selects item 1, and Value reads the same
    // code back.
    combo.setValueQuietly(QStringLiteral("c1"));
    EXPECT_EQ(1, combo.ListIndex());
    EXPECT_EQ(QStringLiteral("c1"), combo.Value());
    EXPECT_EQ(0, clicks.count());
    combo.setListIndex(0);
    EXPECT_EQ(1, clicks.count()) << "a plain write still raises Click";
}

/// A window with a field before and after the list.
class DUComboKeys : public testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        // Qt's default tab order follows the order of creation, so the three widgets are made in
        // the order in which the focus should pass through them. The window owns them as their
        // parent.
        before = new QWidget(&window);
        before->setFocusPolicy(Qt::StrongFocus);
        combo = new DUCombo(&window);
        // Opening on entry is switched off, as a popup shown by setFocus below would take the keys
        // meant for the closed list.
        combo->setAutoShowItem(false);
        after = new QWidget(&window);
        after->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(before);
        layout->addWidget(combo);
        layout->addWidget(after);
        combo->AddItem(QStringLiteral("가"), -1, QStringLiteral("A"));
        combo->AddItem(QStringLiteral("나"), -1, QStringLiteral("B"));
        combo->setListIndex(0);
        window.show();
        QApplication::setActiveWindow(&window);
        combo->setFocus();
        // Window activation may arrive late, so the fixture waits until the inner list really has
        // the focus. ASSERT stops the test here if it never does.
        ASSERT_TRUE(Readiness::until([&] { return list()->hasFocus(); }));
    }
    // The focus sits on the inner child, not on the DUCombo itself, so keys are sent to this
    // widget and focus is checked on it.
    QWidget* list() const { return combo->findChild<QWidget*>(QStringLiteral("cmbMain")); }
    void press(Qt::Key key)
    {
        QTest::keyClick(list(), key);
        QCoreApplication::processEvents();
    }
    QWidget window;
    QWidget* before = nullptr;
    DUCombo* combo = nullptr;
    QWidget* after = nullptr;
};

TEST_F(DUComboKeys, EnterAndRightGoOnLeftGoesBack)
{
    press(Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus());
    // Each moving key takes the focus out of the control, so it has to be put back before the next
    // key is tried.
    combo->setFocus();
    QCoreApplication::processEvents();
    press(Qt::Key_Right);
    EXPECT_TRUE(after->hasFocus());
    combo->setFocus();
    QCoreApplication::processEvents();
    press(Qt::Key_Left);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(0, combo->ListIndex()) << "the moving keys do not change the selection";
}

TEST_F(DUComboKeys, DownKeepsItsListMeaning)
{
    // Down is not a moving key here: it steps the selection from item 0 to item 1, and the code
    // follows to "B".
    press(Qt::Key_Down);
    EXPECT_TRUE(list()->hasFocus());
    EXPECT_EQ(1, combo->ListIndex());
    EXPECT_EQ(QStringLiteral("B"), combo->Text2());
}

TEST_F(DUComboKeys, HostKeyDownSettingZeroKeepsTheFocus)
{
    std::vector<int> seen;
    // The key code is handed over by reference, and a handler that sets it to 0 takes the key away
    // from the control. Return (13) then does not move the focus and Down (40) does not change the
    // selection, though both are still reported.
    QObject::connect(combo, &DUCombo::KeyDown, combo, [&](int& keyCode, int&) {
        seen.push_back(keyCode);
        keyCode = 0;
    });
    press(Qt::Key_Return);
    EXPECT_TRUE(list()->hasFocus());
    press(Qt::Key_Down);
    EXPECT_EQ(0, combo->ListIndex()) << "the list does not act on a key the host took";
    EXPECT_EQ((std::vector<int>{13, 40}), seen);
}

TEST_F(DUComboKeys, WithoutAutoTabEnterStays)
{
    combo->setAutoTab(false);
    press(Qt::Key_Return);
    EXPECT_TRUE(list()->hasFocus());
}

TEST_F(DUComboKeys, FocusEffectColoursWhileFocused)
{
    combo->setFocusEffect(true);
    // SetUp gave the combo the focus before the effect was on. Leaving and entering again lets the
    // effect run on a real entry, and the spy attached afterwards counts just the second leave.
    before->setFocus();
    QCoreApplication::processEvents();
    QSignalSpy lost(combo, &DUCombo::LostFocus);
    combo->setFocus();
    QCoreApplication::processEvents();
    // The number holds blue, green, red from high to low byte, so 0xC0E0FF becomes red FF, green
    // E0, blue C0.
    EXPECT_EQ(QColor(0xFF, 0xE0, 0xC0), list()->palette().color(QPalette::Button)) << "&HC0E0FF";
    after->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(QColor(Qt::white), list()->palette().color(QPalette::Button));
    EXPECT_EQ(0xFFFFFFu, combo->BackColor()) << "white after leaving, whatever it was before";
    EXPECT_EQ(1, lost.count());
}

TEST_F(DUComboKeys, AutoShowItemOpensTheListOnEntering)
{
    combo->setAutoShowItem(true);
    // The combo already has the focus from SetUp, so it must lose it first or there would be no
    // entry to react to.
    after->setFocus();
    QCoreApplication::processEvents();
    combo->setFocus();
    auto* view = combo->findChild<QComboBox*>(QStringLiteral("cmbMain"))->view();
    EXPECT_TRUE(Readiness::until([&] { return view->isVisible(); }));
}

TEST(DUComboListSize, WidthAndRowsOfTheDroppedPart)
{
    DUCombo combo;
    for (int i = 0; i < 30; ++i)
        combo.AddItem(QString::number(i));
    auto* list = combo.findChild<QComboBox*>(QStringLiteral("cmbMain"));
    combo.SetListSize(4500, 3000);
    EXPECT_EQ(300, list->view()->minimumWidth()) << "4500 twips at 15 twips per pixel";
    const int rows = list->maxVisibleItems();
    // Only the height changes between the two calls, so more rows can come from nothing else. The
    // closed control must not grow with it.
    combo.SetListSize(4500, 6000);
    EXPECT_GT(list->maxVisibleItems(), rows) << "a taller list window shows more rows";
    EXPECT_EQ(list->height(), combo.height()) << "the control is as high as the closed list";
}

TEST(DUComboSettings, DefaultsAreNotWrittenAndMissingKeysReadAsDefaults)
{
    DUCombo combo;
    EXPECT_TRUE(combo.AutoTab());
    EXPECT_TRUE(combo.AutoShowItem());
    EXPECT_FALSE(combo.FocusEffect());
    // 12640511 is 0xC0E0FF, the colour that the focus effect test expects.
    EXPECT_EQ(12640511u, combo.FocusEffectParam());
    // A new list has no selection (-1) and no text, which differ from the stored defaults 0 and "cmbMain".
    ControlPropertyStore written;
    combo.WriteProperties(written);
    EXPECT_FALSE(written.contains(QStringLiteral("AutoTab")));
    EXPECT_FALSE(written.contains(QStringLiteral("FocusEffectParam")));

    DUCombo loaded;
    // AutoShowItem is left out of the store on purpose, to show that a missing key reads as true.
    loaded.ReadProperties(storeOf({{"AutoTab", false}, {"FocusEffect", true}}));
    EXPECT_FALSE(loaded.AutoTab());
    EXPECT_TRUE(loaded.FocusEffect());
    EXPECT_TRUE(loaded.AutoShowItem());
    ControlPropertyStore rewritten;
    loaded.WriteProperties(rewritten);
    // The second argument is the value given for a missing key. It is true, so reading false
    // proves that the key was written.
    EXPECT_EQ(QVariant(false), rewritten.read(QStringLiteral("AutoTab"), true));
}

}  // namespace
