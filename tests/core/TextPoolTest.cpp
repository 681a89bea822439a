// The text pool of the reads and the packed states: each distinct text kept once and numbered as it first
// comes, however many texts there are, over lists of its own or the
// caller's, and ranked in the order of its bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/TextPool.h"

namespace {

TEST(TextPoolTest, EachDistinctTextOnceNumberedAsItFirstComes)
{
    TextPool pool;
    // Repeats right after each other, repeats after others, and the same text given as a QString.
    const QByteArray dates[] = {"2024-01-02", "2024-01-02", "2024-01-01", "2024-01-02", "", "2024-01-01"};
    std::vector<quint32> ids;
    for (const QByteArray& d : dates)
        ids.push_back(pool.id(d));
    EXPECT_EQ((std::vector<quint32>{0, 0, 1, 0, 2, 1}), ids);
    EXPECT_EQ(3u, pool.id(QStringLiteral("월당").toUtf8()));
    EXPECT_EQ(1u, pool.id(QByteArrayView("2024-01-01")));
    EXPECT_EQ((std::vector<QByteArray>{"2024-01-02", "2024-01-01", "", QStringLiteral("월당").toUtf8()}), pool.utf8());
    EXPECT_EQ(
        (std::vector<QString>{QStringLiteral("2024-01-02"), QStringLiteral("2024-01-01"), QString(), QStringLiteral("월당")}),
        pool.texts());
    EXPECT_EQ(QStringLiteral("월당"), pool.text(QStringLiteral("월당").toUtf8()));
}

// Thousands of texts outgrow the first table many times over; every text keeps its number.
TEST(TextPoolTest, NumbersStayWhileThePoolGrows)
{
    TextPool pool;
    constexpr int kTexts = 5000;
    for (int i = 0; i < kTexts; ++i)
        ASSERT_EQ(quint32(i), pool.id(QByteArray::number(i)));
    for (int i = kTexts - 1; i >= 0; --i)
        ASSERT_EQ(quint32(i), pool.id(QByteArray::number(i)));
    EXPECT_EQ(size_t(kTexts), pool.texts().size());
}

// Texts of every size up to well past the short ones read as words, each told apart from those that differ
// from it in one byte wherever that byte stands, or in their size alone (a text and the same with a zero
// byte more).
TEST(TextPoolTest, TextsThatDifferInOneByteAnywhereAreToldApart)
{
    TextPool pool;
    std::vector<QByteArray> texts;
    for (int size = 0; size <= 24; ++size) {
        const QByteArray base = QByteArray("2024-06-15|월당|abcdefghij").left(size);
        texts.push_back(base);
        texts.push_back(base + '\0');
        for (int at = 0; at < size; ++at) {
            QByteArray other = base;
            other[at] = char(other[at] ^ 0x41);
            texts.push_back(other);
        }
    }
    std::vector<quint32> ids;
    for (const QByteArray& t : texts)
        ids.push_back(pool.id(t));
    std::vector<QByteArray> distinct = texts;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), pool.utf8().size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toHex().constData());
        EXPECT_EQ(texts[i], pool.utf8()[ids[i]]);
        EXPECT_EQ(ids[i], pool.id(texts[i]));
    }
}

// Over the caller's lists: the texts already in them keep their numbers, new ones are added to them and
// stay there after the pool is gone.
TEST(TextPoolTest, OverTheCallersListsTheirTextsKeepTheirNumbers)
{
    std::vector<QString> texts{QStringLiteral("입고"), QStringLiteral("출고")};
    std::vector<QByteArray> utf8{QStringLiteral("입고").toUtf8(), QStringLiteral("출고").toUtf8()};
    {
        TextPool pool(texts, utf8);
        EXPECT_EQ(1u, pool.id(QStringLiteral("출고").toUtf8()));
        EXPECT_EQ(2u, pool.id(QStringLiteral("전표").toUtf8()));
        EXPECT_EQ(0u, pool.id(QStringLiteral("입고").toUtf8()));
    }
    EXPECT_EQ((std::vector<QString>{QStringLiteral("입고"), QStringLiteral("출고"), QStringLiteral("전표")}), texts);
    EXPECT_EQ(QStringLiteral("전표").toUtf8(), utf8[2]);
}

// Ranks follow the bytes, as the database orders texts: capitals before small letters, Hangul after both,
// a text before the longer ones it begins.
TEST(TextPoolTest, RanksFollowTheBytes)
{
    TextPool pool;
    for (const char* t : {"b", "가", "B", "", "ba", "a"})
        pool.id(QByteArrayView(t));
    EXPECT_EQ((std::vector<quint32>{3, 5, 1, 0, 4, 2}), pool.ranks());
}

}  // namespace
