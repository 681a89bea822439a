/*
 * Takes a QLineEdit through the input method modes and reads each one back in two ways: as the
 * mode recorded for the widget, and as the Qt state an input method goes by, the ImhPreferLatin
 * hint and the WA_InputMethodEnabled attribute. The boxes are never shown or focused. They are
 * still widgets, so a QApplication must exist before these tests run.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ui/ImeMode.h"

namespace {

TEST(ImeModeTest, SetHangulModeRecordsAndHintsTheInput)
{
    QLineEdit box;
    SetHangulMode(false, &box);
    EXPECT_EQ(ImeMode::Alpha, ImeModeOf(&box));
    EXPECT_TRUE(box.inputMethodHints() & Qt::ImhPreferLatin);

    SetHangulMode(true, &box);
    EXPECT_EQ(ImeMode::Hangul, ImeModeOf(&box));
    EXPECT_FALSE(box.inputMethodHints() & Qt::ImhPreferLatin);
    EXPECT_TRUE(box.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(ImeModeTest, ModesOfTheControls)
{
    // Only Disable clears the attribute; Off leaves the input method enabled and, like Alpha, asks
    // for Latin.
    const struct {
        ImeMode mode;
        bool latin;
        bool enabled;
    } cases[] = {
        {ImeMode::NoControl, false, true}, {ImeMode::On, false, true},         {ImeMode::Off, true, true},
        {ImeMode::Disable, false, false},  {ImeMode::HangulFull, false, true}, {ImeMode::Hangul, false, true},
        {ImeMode::Alpha, true, true},
    };
    QLineEdit box;
    for (const auto& c : cases) {
        // From a disabled input method to each mode and back, so that every change is seen.
        SetImeMode(&box, ImeMode::Disable);
        SetImeMode(&box, c.mode);
        EXPECT_EQ(c.mode, ImeModeOf(&box)) << int(c.mode);
        EXPECT_EQ(c.latin, bool(box.inputMethodHints() & Qt::ImhPreferLatin)) << int(c.mode);
        EXPECT_EQ(c.enabled, box.testAttribute(Qt::WA_InputMethodEnabled)) << int(c.mode);
    }
}

TEST(ImeModeTest, OtherHintsAreKept)
{
    QLineEdit box;
    box.setInputMethodHints(Qt::ImhDigitsOnly);
    SetImeMode(&box, ImeMode::Alpha);
    SetImeMode(&box, ImeMode::Hangul);
    // Compares the whole set of hints: Alpha's ImhPreferLatin must be gone again, with
    // ImhDigitsOnly untouched by both changes.
    EXPECT_EQ(Qt::InputMethodHints(Qt::ImhDigitsOnly), box.inputMethodHints());
    EXPECT_FALSE(ImeModeOf(nullptr).has_value());
}

}  // namespace
