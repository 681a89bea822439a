#include <gtest/gtest.h>

#include "core/Base64Text.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

class Base64TextTest : public testing::Test {
protected:
    TestProgramFolder folder;
};

TEST_F(Base64TextTest, EncodeAndDecodeSingleByteTexts)
{
    struct Case {
        const char* text;
        const char* base64;
    };
    // RFC 4648 test vectors, and a kept password.
    // clang-format off
    const Case cases[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                          {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}, {"P@ss w0rd!~", "UEBzcyB3MHJkIX4="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QString::fromUtf8(c.base64), EncodeStr(QString::fromUtf8(c.text)));
        EXPECT_EQ(QString::fromUtf8(c.text), DecodeStr(QString::fromUtf8(c.base64)));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(Base64TextTest, DecodeGroupRules)
{
    EXPECT_EQ(QStringLiteral("foo"), DecodeStr(QStringLiteral("Zm9vYm")));  // a short last group is ignored
    EXPECT_EQ(QStringLiteral("fo"), DecodeStr(QStringLiteral("Zm8=Zm")));
    EXPECT_EQ(QStringLiteral("ffoo"), DecodeStr(QStringLiteral("Zg==Zm9v")));  // groups after a fill go on
    EXPECT_EQ(QStringLiteral("가"), DecodeStr(QStringLiteral("sKE=")));       // code-page bytes B0 A1
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(Base64TextTest, FailuresShowTheBoxAndGiveEmptyText)
{
    struct Case {
        bool encode;
        const char* input;
    };
    // clang-format on
    // clang-format off
    const Case cases[] = {
        {true, "암호"},        // double-byte characters
        {true, "pass가"},
        {true, "\u2603"},      // not in the code page at all
        {false, "Zm9v Yg=="},  // a blank
        {false, "Zm9v\r\nYg=="},
        {false, "Zm9v-_=="},   // URL alphabet
        {false, "/w=="},       // byte FF: no code-page text
        {false, "sA=="},       // a lead byte without its trail byte
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        testMessages().clear();
        const QString in = QString::fromUtf8(c.input);
        EXPECT_EQ(QString(), c.encode ? EncodeStr(in) : DecodeStr(in));
        ASSERT_EQ(1u, testMessages().records().size());
        const auto box = testMessages().lastBox();
        EXPECT_EQ(c.encode ? QStringLiteral("Error 5 (Invalid procedure call or argument) in procedure EncodeStr")
                           : QStringLiteral("Error 5 (Invalid procedure call or argument) in procedure DecodeStr"),
                  box.text);
        EXPECT_EQ(MsgButtons::Ok, box.buttons);
        EXPECT_EQ(MsgIcon::None, box.icon);
    }
}

}  // namespace
