// The column sets of the goods list's views in the settings store: their keys, their reading and the
// independence of the views.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "goods/rules/GoodsColumnSet.h"

namespace {

// Checks the column choices by writing them through the rules or straight into the settings store
// and reading them back by the other way or by the shown state. The application title selects
// where the settings lie, so it is set before the first access. The section is emptied before and
// after each test, which keeps one test's choices from deciding another's result.
class GoodsColumnSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = QStringLiteral("컬럼설정시험");
        DeleteSetting(g_sAppTitle, kSection);
    }
    void TearDown() override
    {
        // The deletion needs the test's title, so it comes before the application state is reset.
        DeleteSetting(g_sAppTitle, kSection);
        AppState::reset();
    }
    const QString kSection = QStringLiteral("FRMPRODUCT_COLUMSET");
};

TEST_F(GoodsColumnSetTest, KeysKeepHangulAndInnerBlanks)
{
    EXPECT_EQ(QStringLiteral("FRMPRODUCT_COLUMSET_CHK_1_물 품 명"), GoodsColumnSet::Key(1, QStringLiteral("물 품 명")));
    EXPECT_EQ(QStringLiteral("FRMPRODUCT_COLUMSET_CHK_0_단    위"), GoodsColumnSet::Key(0, QStringLiteral("단    위")));

    GoodsColumnSet::Store(2, QStringLiteral("단    위"), false);
    EXPECT_EQ(QStringLiteral("False"), GetSetting(g_sAppTitle, kSection, QStringLiteral("FRMPRODUCT_COLUMSET_CHK_2_단    위")));
    // The lookup has one blank where the stored key has four, so it finds nothing and gives back
    // the default passed in.
    EXPECT_EQ(QStringLiteral("missing"),
              GetSetting(g_sAppTitle, kSection, QStringLiteral("FRMPRODUCT_COLUMSET_CHK_2_단 위"), QStringLiteral("missing")))
        << "blanks are part of the key";
}

// A stored value decides; a value never stored shows the column, so that a first run shows the list's
// columns; the key and vehicle-flag columns never show.
TEST_F(GoodsColumnSetTest, ReadingOfStoredValues)
{
    struct Case {
        const char* header;
        const char* stored;  // nullptr: nothing stored
        bool shown;
    };
    // Only the exact text True shows a column: true in small letters and 1 both hide it, unlike a
    // missing value.
    const Case cases[] = {
        {"물 품 명", nullptr, true}, {"물 품 명", "True", true},    {"물 품 명", "False", false}, {"물 품 명", "true", false},
        {"물 품 명", "1", false},    {"물품 code", nullptr, false}, {"물품 code", "True", false}, {"차량여부", "True", false},
    };
    for (const Case& c : cases) {
        // A null pointer must not reach std::string, hence the substitute text for rows that store
        // nothing.
        SCOPED_TRACE(std::string(c.header) + " / " + (c.stored ? c.stored : "(none)"));
        const QString header = QString::fromUtf8(c.header);
        // The first five rows share one key, so each round starts empty; otherwise a row could
        // read the value left by the one before.
        DeleteSetting(g_sAppTitle, kSection);
        if (c.stored)
            SaveSetting(g_sAppTitle, kSection, GoodsColumnSet::Key(0, header), QString::fromUtf8(c.stored));
        EXPECT_EQ(c.shown, GoodsColumnSet::IsShown(0, header));
    }
}

TEST_F(GoodsColumnSetTest, ViewsAreIndependent)
{
    // Only view 1 gets a value. Views 0 and 2, and the other column of view 1, have none and
    // therefore stay shown.
    GoodsColumnSet::Store(1, QStringLiteral("물 품 명"), false);
    EXPECT_TRUE(GoodsColumnSet::IsShown(0, QStringLiteral("물 품 명")));
    EXPECT_FALSE(GoodsColumnSet::IsShown(1, QStringLiteral("물 품 명")));
    EXPECT_TRUE(GoodsColumnSet::IsShown(2, QStringLiteral("물 품 명")));
    EXPECT_TRUE(GoodsColumnSet::IsShown(1, QStringLiteral("형식 및 규격")));
}

TEST_F(GoodsColumnSetTest, ListHeadersOfferThirtyColumns)
{
    const QStringList& headers = GoodsColumnSet::ListHeaders();
    // Stops the test on a wrong count, since the fixed positions 0 and 18 below must exist.
    ASSERT_EQ(32, headers.size());
    EXPECT_EQ(QStringLiteral("물품 code"), headers.at(0));
    EXPECT_EQ(QStringLiteral("차량여부"), headers.at(18));
    QStringList offered;
    for (const QString& h : headers) {
        if (GoodsColumnSet::IsSelectable(h))
            offered.append(h);
    }
    // Of the 32 headers two are not selectable, which leaves 30, kept in list order.
    EXPECT_EQ(30, offered.size());
    EXPECT_EQ(QStringLiteral("정산집계표 표시"), offered.first());
    EXPECT_EQ(QStringLiteral("대 리 점"), offered.last());
}

}  // namespace
