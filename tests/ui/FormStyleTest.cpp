/*
 * Checks the shared look of windows: SetFormStyle walks the panels and buttons below a window,
 * recolours them, resets their pointers and can copy the icon of the main window. Later tests
 * check how the panel and button widgets turn those settings into palette, pixels and cursor, and
 * how a control's array name and index are read from its object name. Colours are plain numbers
 * with blue in the high byte and red in the low one, and colorFromBgr converts them for Qt.
 * Restyling depends on the global g_bUseFormStyle, which the fixture turns on before each of its
 * tests.
 */
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "core/AppState.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modBasic.h"

namespace {

// Each call builds a new pixmap and so an icon with its own cache key, which is what the icon
// tests compare.
QIcon colouredIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class FormStyleTest : public testing::Test {
protected:
    void SetUp() override { g_bUseFormStyle = true; }
    void TearDown() override { AppState::reset(); }
};

struct PanelCase {
    const char* name;
    quint32 designBack;
    quint32 designFore;
    const char* caption;
    quint32 expectedBack;
    quint32 expectedFore;
};

// GoogleTest finds this overload through the parameter's type, so it has to stay in the same
// namespace as PanelCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.name;
}

// The design back colour decides. 0x808000 becomes 0xF4E2CC, with text 0x963703 if the caption
// starts with a star and black otherwise; 0x92B0BB becomes 0xCD848D with text 0xFFFFFE, even for a
// starred caption. Another back colour leaves both colours alone, so styling a panel a second time
// changes nothing.
const PanelCase kPanelCases[] = {
    {"required_label_dark_blue", 0x808000, 0xFFFFFF, "*상호명", 0xF4E2CC, 0x963703},
    {"plain_label_black", 0x808000, 0xFFFFFF, " 대표자", 0xF4E2CC, 0x000000},
    {"star_later_in_caption_is_plain", 0x808000, 0xFFFFFF, " 전화*", 0xF4E2CC, 0x000000},
    {"empty_caption_black", 0x808000, 0xFFFFFF, "", 0xF4E2CC, 0x000000},
    {"accent_panel", 0x92B0BB, 0x000000, "*합계", 0xCD848D, 0xFFFFFE},
    {"other_colour_kept", 0xC0C0C0, 0x123456, "*상호명", 0xC0C0C0, 0x123456},
    {"house_colour_already_given_kept", 0xF4E2CC, 0x963703, "*상호명", 0xF4E2CC, 0x963703},
};

// The parameter comes in through WithParamInterface because FormStyleTest already derives from
// testing::Test; TestWithParam would add that base twice.
class PanelColourTable : public FormStyleTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(PanelColourTable, GivesTheHouseColours)
{
    const PanelCase& c = GetParam();
    QWidget window;
    // The window owns outer and outer owns panel, so both are deleted with the window at the end
    // of the test.
    auto* outer = new SSPanel(QString(), &window);
    // Panels inside panels are styled as well.
    auto* panel = new SSPanel(QString::fromUtf8(c.caption), outer);
    panel->setBackColor(c.designBack);
    panel->setForeColor(c.designFore);

    SetFormStyle(&window, false);

    EXPECT_EQ(c.expectedBack, panel->BackColor());
    EXPECT_EQ(c.expectedFore, panel->ForeColor());
    // BackColor only reports the stored number; the palette shows that the widget was really
    // repainted in it.
    EXPECT_EQ(colorFromBgr(c.expectedBack), panel->palette().color(QPalette::Window)) << "the panel shows it";
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PanelColourTable, testing::ValuesIn(kPanelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormStyleTest, ButtonsGetTheDefaultPointer)
{
    QWidget window;
    auto* panel = new SSPanel(QString(), &window);
    auto* button = new chameleonButton(QStringLiteral("저장 F2"), panel);
    button->setMousePointer(chameleonButton::kPointerCustom);
    // Without a cursor of its own at this point, the button would pass the last check even if
    // SetFormStyle did nothing.
    ASSERT_TRUE(button->testAttribute(Qt::WA_SetCursor));

    SetFormStyle(&window);

    EXPECT_EQ(chameleonButton::kPointerDefault, button->MousePointer());
    EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor)) << "the button shows the window's pointer";
}

TEST_F(FormStyleTest, TakesTheMainWindowsIcon)
{
    QWidget mainWindow;
    // The main window is never passed to SetFormStyle; it is found by this object name and has to
    // be alive during the call.
    mainWindow.setObjectName(QStringLiteral("frmMain"));
    const QIcon icon = colouredIcon(Qt::red);
    mainWindow.setWindowIcon(icon);
    QWidget window;

    SetFormStyle(&window, true);
    // Copies of a QIcon share their cache key, so equal keys mean the same icon and not merely a
    // similar one.
    EXPECT_EQ(icon.cacheKey(), window.windowIcon().cacheKey());

    QWidget untouched;
    untouched.setWindowIcon(colouredIcon(Qt::blue));
    const qint64 own = untouched.windowIcon().cacheKey();
    SetFormStyle(&untouched, false);
    EXPECT_EQ(own, untouched.windowIcon().cacheKey()) << "no icon asked for";
}

TEST_F(FormStyleTest, WithTheSwitchOffOnlyTheIconIsSet)
{
    g_bUseFormStyle = false;
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("frmMain"));
    mainWindow.setWindowIcon(colouredIcon(Qt::green));
    QWidget window;
    auto* panel = new SSPanel(QStringLiteral("*상호명"), &window);
    // With the switch on, this back colour would turn into 0xF4E2CC, so an unchanged value proves
    // that the panel was skipped.
    panel->setBackColor(0x808000);
    auto* button = new chameleonButton(QStringLiteral("닫기"), &window);
    button->setMousePointer(chameleonButton::kPointerCustom);

    SetFormStyle(&window, true);

    EXPECT_EQ(mainWindow.windowIcon().cacheKey(), window.windowIcon().cacheKey());
    EXPECT_EQ(0x808000u, panel->BackColor());
    EXPECT_EQ(chameleonButton::kPointerCustom, button->MousePointer());
}

TEST_F(FormStyleTest, TitleLabelLook)
{
    SSPanel panel(QStringLiteral("홍길동"));
    SetTitleLabelStyle(&panel);
    EXPECT_EQ(0xE9E9EAu, panel.BackColor());
    EXPECT_EQ(0xAE9F57u, panel.ForeColor());
    // 0xE9E9EA splits into blue E9, green E9 and red EA, which gives red 234, green 233 and blue
    // 233.
    EXPECT_EQ(QColor(234, 233, 233), colorFromBgr(panel.BackColor()));
    EXPECT_EQ(QColor(87, 159, 174), colorFromBgr(panel.ForeColor()));
    EXPECT_TRUE(panel.font().bold());
    EXPECT_EQ(16, panel.font().pointSize());
    EXPECT_EQ(SSPanel::TextEffect::Raised, panel.textEffect());
}

TEST(SSPanelTest, DrawsItsCaptionInItsColours)
{
    SSPanel panel(QStringLiteral("*상호명"));
    panel.setBackColor(0xF4E2CC);
    panel.setForeColor(0x963703);
    panel.resize(120, 24);
    // grab() renders the panel without it having to be shown.
    const QImage image = panel.grab().toImage();
    const QColor back = colorFromBgr(0xF4E2CC);
    const QColor fore = colorFromBgr(0x963703);
    EXPECT_EQ(back, image.pixelColor(60, 3)) << "the back colour fills the panel";
    // Inside the frame, the caption's pixels are the ones nearer the text colour than the back colour.
    const auto distance = [](const QColor& a, const QColor& b) {
        // Smoothed glyph edges blend the two colours and thin strokes may never reach the pure
        // text colour, so the test asks which colour a pixel is nearer to instead of looking for
        // an exact match.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    bool textDrawn = false;
    // The margin of 4 pixels keeps the frame out of the search, since its lines could pass for
    // text.
    for (int x = 4; x < image.width() - 4 && !textDrawn; ++x)
        for (int y = 4; y < image.height() - 4 && !textDrawn; ++y)
            textDrawn = distance(image.pixelColor(x, y), fore) < distance(image.pixelColor(x, y), back);
    EXPECT_TRUE(textDrawn) << "the caption shows in the text colour";
}

TEST(ChameleonButtonTest, ShowsItsColoursAndPointer)
{
    chameleonButton button(QStringLiteral("조회 F5"));
    const QColor platformButton = button.palette().color(QPalette::Button);
    button.setForeColor(0x963703);
    EXPECT_EQ(platformButton, button.palette().color(QPalette::Button)) << "no back colour given: the platform's";
    button.setBackColor(0xCD848D);
    EXPECT_EQ(colorFromBgr(0xCD848D), button.palette().color(QPalette::Button));
    EXPECT_EQ(colorFromBgr(0x963703), button.palette().color(QPalette::ButtonText));
    // A disabled delete button must not keep its red caption, which would make it look enabled.
    EXPECT_NE(colorFromBgr(0x963703), button.palette().color(QPalette::Disabled, QPalette::ButtonText));
    EXPECT_EQ(QStringLiteral("조회 F5"), button.Caption());

    const std::pair<int, Qt::CursorShape> pointers[] = {
        {chameleonButton::kPointerCustom, Qt::PointingHandCursor},
        {chameleonButton::kPointerHourglass, Qt::WaitCursor},
        {chameleonButton::kPointerIBeam, Qt::IBeamCursor},
    };
    for (const auto& [pointer, shape] : pointers) {
        button.setMousePointer(pointer);
        EXPECT_EQ(shape, button.cursor().shape()) << pointer;
    }
    // The loop ends on the I-beam, so an arrow here shows that 42 reset the pointer and was not
    // simply ignored.
    button.setMousePointer(42);
    EXPECT_EQ(Qt::ArrowCursor, button.cursor().shape()) << "an unknown number acts as the default";
}

struct IndexCase {
    const char* name;
    const char* objectName;
    bool hasIndex;
    int index;
    const char* arrayName;
};

void PrintTo(const IndexCase& c, std::ostream* os)
{
    *os << c.name;
}

// A name is an array member only if digits follow an underscore and something stands before it:
// txtData_3 gives txtData and 3. For the other names the array name is the whole object name.
const IndexCase kIndexCases[] = {
    {"array_member", "txtData_3", true, 3, "txtData"},
    {"member_zero", "ProgressBar1_0", true, 0, "ProgressBar1"},
    {"plain_control", "txtName", false, 0, "txtName"},
    {"underscore_without_digits", "btn_Save", false, 0, "btn_Save"},
    {"nothing_before_the_index", "_3", false, 0, "_3"},
    {"digits_without_underscore", "Text1", false, 0, "Text1"},
    {"no_name", "", false, 0, ""},
};

class HasIndexTable : public testing::TestWithParam<IndexCase> {};

TEST_P(HasIndexTable, ReadsTheIndexFromTheName)
{
    const IndexCase& c = GetParam();
    QWidget control;
    control.setObjectName(QString::fromUtf8(c.objectName));
    EXPECT_EQ(c.hasIndex, HasIndex(&control));
    // The index is read only for members; in the other rows it is a filler.
    if (c.hasIndex) {
        EXPECT_EQ(c.index, ControlIndex(&control).value());
    }
    EXPECT_EQ(QString::fromUtf8(c.arrayName), ControlArrayName(&control));
}

INSTANTIATE_TEST_SUITE_P(Cases, HasIndexTable, testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HasIndexTest, SetControlIndexMakesAMemberAndNullIsNone)
{
    QWidget control;
    // The index is kept in the object name alone, so setting it replaces the name and HasIndex and
    // ControlIndex read it back from there.
    SetControlIndex(&control, QStringLiteral("optView"), 2);
    EXPECT_EQ(QStringLiteral("optView_2"), control.objectName());
    EXPECT_EQ(2, ControlIndex(&control).value());
    EXPECT_FALSE(HasIndex(nullptr));
}

}  // namespace
