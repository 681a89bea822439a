// The design-time settings of every own control: what the designer saves is what the host loads.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/ControlPropertyStore.h"
#include "controls/DUCombo.h"
#include "controls/DUDateAdv.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"

namespace {

// Differs in family and size from the 굴림 at 9.75 points that a new DUText shows, so a box given
// this font has a Font setting to store.
QFont largeFont()
{
    QFont font(QStringLiteral("굴림체"));
    font.setPointSizeF(12.5);
    return font;
}

// One row per control kind. Both factories return the base class, so the same two test bodies
// serve each kind and reach it only through WriteProperties and ReadProperties.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // ASCII letters, digits and underscores.
    const char* name;
    /// A control of the kind with every setting away from its default.
    std::function<std::unique_ptr<DUControlBase>()> changed;
    /// A new control of the same kind.
    std::function<std::unique_ptr<DUControlBase>()> fresh;
    /// The keys the changed control stores and a loaded control reads back.
    QStringList keys;
    /// The keys a new control stores: settings whose state on a new control differs from the default.
    QStringList freshKeys;
};

// The 23 calls give the 24 keys of the TextBox row, since setText also brings bChanged. A setter
// added here needs its key in that row, and a value equal to the default would leave its key out
// of the store and fail the first check.
std::unique_ptr<DUControlBase> changedText()
{
    auto box = std::make_unique<DUText>();
    box->setAcceptType(2);
    box->setText(QStringLiteral("abc"));  // also sets bChanged
    box->setEnabled(false);
    box->setForeColor(0x0000FF);
    box->setConvertCase(1);
    box->setShowSeparate(true);
    box->setMaxLength(5);
    box->setLocked(true);
    box->setBackColor(0xFFFFC0);
    box->setIMEMode(10);
    box->setDecPlace(2);
    box->setPasswordChar(QStringLiteral("*"));
    box->setAutoTab(false);
    box->setAppearance(0);
    box->setFont(largeFont());
    box->setFocusEffect(true);
    box->setFocusEffectParam(0x123456);
    box->setBorderStyle(0);
    box->setTopMagin(30);
    box->setEdgeWidth(2);
    box->setEdgeColor(0x0000FF);
    box->setEdgeFocus(true);
    box->setEdgeFocusColor(0x00FF00);
    return box;
}

// Ten calls against thirteen keys in the ListBox row: ListIndex, Text and Text2 are not set here,
// because a list that was never filled stores them anyway.
std::unique_ptr<DUControlBase> changedCombo()
{
    auto combo = std::make_unique<DUCombo>();
    combo->setBorderStyle(1);
    combo->setAutoTab(false);
    combo->setAutoShowItem(false);
    combo->setBackColor(0xFFFFC0);
    combo->setForeColor(0x0000FF);
    combo->setEnabled(false);
    combo->setFont(largeFont());
    combo->setBackStyle(1);
    combo->setFocusEffect(true);
    combo->setFocusEffectParam(0x123456);
    return combo;
}

// Eleven calls, one for each key of the DateBox row.
std::unique_ptr<DUControlBase> changedDateBox()
{
    auto box = std::make_unique<DUDateAdv>();
    box->setForeColor(0x0000FF);
    box->setBackStyle(1);
    box->setBorderStyle(1);
    box->setText(QStringLiteral("2024-05-01"));
    box->setAllowEmpty(true);
    box->setEnabled(false);
    box->setFocusEffect(true);
    box->setFocusEffectParam(0x123456);
    box->setBackColor(0xFFFFC0);
    box->setFont(largeFont());
    box->setAutoTab(false);
    return box;
}

// The period control has neither Enabled nor BackColor among its keys, so neither is set here.
std::unique_ptr<DUControlBase> changedPeriodBox()
{
    auto term = std::make_unique<DUTerm>();
    term->setForeColor(0x0000FF);
    term->setBackStyle(1);
    term->setBorderStyle(1);
    // The two dates differ, so a load that mixed up Text1 and Text2 would show when the settings
    // are saved again.
    term->setText1(QStringLiteral("2024-05-01"));
    term->setText2(QStringLiteral("2024-05-31"));
    term->setAllowEmpty(true);
    term->setFocusEffect(true);
    term->setFocusEffectParam(0x123456);
    term->setFont(largeFont());
    term->setAutoTab(false);
    term->setEasyDateShowPos(2);
    return term;
}

// Each instantiation is a plain function without arguments, which is what the std::function fields
// of Case take.
template <class Control>
std::unique_ptr<DUControlBase> fresh()
{
    return std::make_unique<Control>();
}

class StoredSettings : public testing::TestWithParam<Case> {};

// Settings go from the changed control into one store, from there into a new control, and from
// that into a second store. The changed control is a temporary that is gone after its line, so the
// store alone carries the values over.
TEST_P(StoredSettings, WhatTheDesignerSavesIsWhatTheHostLoads)
{
    const Case& c = GetParam();
    ControlPropertyStore saved;
    c.changed()->WriteProperties(saved);
    // QStringList compares in order. The table lists its keys unsorted, so a sorted copy is
    // matched against keys().
    QStringList expected = c.keys;
    expected.sort();
    EXPECT_EQ(expected, saved.keys()) << "every changed setting is stored, and only those";

    const std::unique_ptr<DUControlBase> loaded = c.fresh();
    // The spy is attached after construction and before loading, so it counts only the signals
    // ReadProperties sends. A signal here would make the host take loading for an edit.
    QSignalSpy recorded(loaded.get(), &DUControlBase::PropertyChanged);
    loaded->ReadProperties(saved);
    EXPECT_EQ(0, recorded.count()) << "loading is no property write";

    ControlPropertyStore resaved;
    loaded->WriteProperties(resaved);
    // Compares values by key, with an invalid QVariant as the fallback for a key that is not
    // stored. ListIndex, Text and Text2 of the list agree although loading skips them: the loaded
    // list was never filled either and saves the same -1, "" and "".
    for (const QString& key : c.keys)
        EXPECT_EQ(saved.read(key, QVariant()), resaved.read(key, QVariant())) << key.toStdString();
}

// Guards the agreement between the state a constructor leaves and the defaults used when writing.
// If either changes alone, a key turns up or vanishes here.
TEST_P(StoredSettings, ANewControlStoresOnlyWhatDiffersFromTheDefaults)
{
    ControlPropertyStore saved;
    GetParam().fresh()->WriteProperties(saved);
    QStringList expected = GetParam().freshKeys;
    expected.sort();
    EXPECT_EQ(expected, saved.keys());
}

// Four rows and two test bodies make eight tests, with names such as
// Controls/StoredSettings.WhatTheDesignerSavesIsWhatTheHostLoads/TextBox.
INSTANTIATE_TEST_SUITE_P(
    Controls, StoredSettings,
    testing::Values(Case{"TextBox",
                         changedText,
                         fresh<DUText>,
                         {"Enabled",      "ForeColor", "Text",       "ConvertCase", "AcceptType",  "ShowSeparate",
                          "MaxLength",    "Locked",    "BackColor",  "bChanged",    "IMEMode",     "DecPlace",
                          "PasswordChar", "AutoTab",   "Appearance", "Font",        "FocusEffect", "FocusEffectParam",
                          "BorderStyle",  "TopMagin",  "EdgeWidth",  "EdgeColor",   "EdgeFocus",   "EdgeFocusColor"},
                         {}},
                    // A list that was never filled stores its empty selection and texts (-1, "" and "" against the
                    // defaults 0, "cmbMain" and "Combo2"), which loading never reads.
                    Case{"ListBox",
                         changedCombo,
                         fresh<DUCombo>,
                         {"BorderStyle", "ListIndex", "AutoTab", "AutoShowItem", "Text", "Text2", "BackColor", "ForeColor",
                          "Enabled", "Font", "BackStyle", "FocusEffect", "FocusEffectParam"},
                         {"ListIndex", "Text", "Text2"}},
                    Case{"DateBox",
                         changedDateBox,
                         fresh<DUDateAdv>,
                         {"ForeColor", "BackStyle", "BorderStyle", "Text", "AllowEmpty", "Enabled", "FocusEffect",
                          "FocusEffectParam", "BackColor", "Font", "AutoTab"},
                         {}},
                    Case{"PeriodBox",
                         changedPeriodBox,
                         fresh<DUTerm>,
                         {"ForeColor", "BackStyle", "BorderStyle", "Text1", "Text2", "AllowEmpty", "FocusEffect",
                          "FocusEffectParam", "Font", "AutoTab", "EasyDateShowPos"},
                         {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DUTextFont, ANewBoxShowsGulimAtNineAndThreeQuarterPoints)
{
    DUText box;
    EXPECT_EQ(QStringLiteral("굴림"), box.Font().family());
    EXPECT_DOUBLE_EQ(9.75, box.Font().pointSizeF());
    // The entry is found by its object name, so the inner widget must keep the name txtBox.
    EXPECT_DOUBLE_EQ(9.75, box.findChild<QWidget*>(QStringLiteral("txtBox"))->font().pointSizeF())
        << "the entry shows the control's font";
}

}  // namespace
