#include <gtest/gtest.h>

#include "core/Cp949.h"

namespace {

// Characters of the code page: the byte length rule must equal the real code-page length.
TEST(Cp949Test, ByteLengthEqualsTheCodePageLengthOfRepresentableText)
{
    const QString samples[] = {
        QString(),
        QStringLiteral("abc 123\r\n"),
        QStringLiteral("가나다12"),
        QStringLiteral("漢字 ※①€·"),  // Hanja and symbols are double-byte too
        QStringLiteral("(주)대한-건설 A/S"),
    };
    for (const QString& s : samples) {
        SCOPED_TRACE(s.toStdString());
        const auto bytes = Cp949::encode(s);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(int(bytes->size()), Cp949::byteLength(s));
        EXPECT_EQ(s, Cp949::decode(*bytes).value_or(QStringLiteral("<failed>")));
    }
}

// The code page lacks these; they count 2 bytes, stay as they are and are never split.
TEST(Cp949Test, CharactersOutsideTheCodePageCountTwoAndStayWhole)
{
    const QString snowman = QString::fromUtf8("\u2603");
    const QString emoji = QString::fromUtf8("\U0001F600");  // a surrogate pair in UTF-16
    EXPECT_FALSE(Cp949::encode(snowman).has_value());
    EXPECT_FALSE(Cp949::encode(emoji).has_value());
    EXPECT_FALSE(Cp949::encode(QString(QChar(0xD800))).has_value());  // a lone surrogate
    EXPECT_EQ(2, Cp949::byteLength(snowman));
    EXPECT_EQ(2, Cp949::byteLength(emoji));
    EXPECT_EQ(5, Cp949::byteLength(QStringLiteral("a") + emoji + emoji));

    const QString text = QStringLiteral("a") + emoji + QStringLiteral("b");
    EXPECT_EQ(QStringLiteral("a"), Cp949::leftBytes(text, 2));
    EXPECT_EQ(QStringLiteral("a") + emoji, Cp949::leftBytes(text, 3));
    const Cp949::Prefix p = Cp949::prefix(text, 2);
    EXPECT_EQ(1, p.units);
    EXPECT_EQ(1, p.bytes);
    EXPECT_TRUE(p.splitCharacter);
}

TEST(Cp949Test, PrefixStopsOnCharacterBoundaries)
{
    const QString text = QStringLiteral("A가B");
    struct Case {
        int maxBytes;
        qsizetype units;
        int bytes;
        bool split;
    };
    const Case cases[] = {{-1, 0, 0, false}, {0, 0, 0, false}, {1, 1, 1, false}, {2, 1, 1, true},
                          {3, 2, 3, false},  {4, 3, 4, false}, {99, 3, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        const Cp949::Prefix p = Cp949::prefix(text, c.maxBytes);
        EXPECT_EQ(c.units, p.units);
        EXPECT_EQ(c.bytes, p.bytes);
        EXPECT_EQ(c.split, p.splitCharacter);
    }
}

TEST(Cp949Test, DecodeRejectsBrokenDoubleByteCodes)
{
    EXPECT_FALSE(Cp949::decode(QByteArray("\xB0", 1)).has_value());    // lead byte without trail
    EXPECT_FALSE(Cp949::decode(QByteArray("ab\xFF", 3)).has_value());  // no such byte in the code page
    EXPECT_EQ(QStringLiteral("가"), Cp949::decode(QByteArray("\xB0\xA1", 2)).value_or(QString()));
}

}  // namespace
