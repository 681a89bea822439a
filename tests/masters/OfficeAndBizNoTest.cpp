// The business place record and the business number box of the client and business place windows;
// the callers the client and site windows answer.
#include <gtest/gtest.h>

#include "core/MduETC.h"
#include "db/modMDB_Func.h"
#include "masters/repo/OfficeRepo.h"
#include "masters/rules/BizNoRule.h"
#include "masters/rules/MasterCallers.h"
#include "MastersFixture.h"
#include "support/ScriptedMessageService.h"

namespace {

// Checks the business place record, the business number rule and the caller lists below the
// windows, without opening one. The record tests change a row taken from OfficeRepo::byKey, pass
// it to update and read it again, so the compared values come from the database. The number tests
// give typed texts to BizNoRule::onLeave and look at both the returned entry and the message it
// raised. The caller test uses no fixture, as it only compares names with lists.
class OfficeTest : public MastersFixture {};

TEST_F(OfficeTest, UpdateWritesTheFieldsAndEditStampsOnly)
{
    std::optional<OfficeRow> office = OfficeRepo::byKey(1);
    ASSERT_TRUE(office);
    EXPECT_EQ(QString(), office->office_name);
    // Kept from before the update, to compare with the insert stamps read back after it.
    const AuditStamps inserted = office->audit;

    office->office_name = QString();  // an empty trade name is accepted
    office->office_serial = QStringLiteral("123-45-67891");
    // The line break and the apostrophes must come back unchanged from the database.
    office->office_bigo = QStringLiteral("여러 줄\r\n'비고'");
    office->office_postzip = QStringLiteral("135-080");
    EXPECT_EQ(1, OfficeRepo::update(*office));
    const std::optional<OfficeRow> read = OfficeRepo::byKey(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(QStringLiteral("123-45-67891"), read->office_serial);
    EXPECT_EQ(office->office_bigo, read->office_bigo);
    EXPECT_EQ(inserted.insEmp, read->audit.insEmp);
    EXPECT_EQ(inserted.insDate, read->audit.insDate);
    EXPECT_EQ(5, read->audit.editEmp);
    // 19 is the length of a date and time written like 2000-01-01 00:00:00.
    EXPECT_EQ(19, read->audit.editDate.size());

    // Saving without a change still stamps the row.
    g_nUserCode = 7;
    EXPECT_EQ(1, OfficeRepo::update(*office));
    // User 7 differs from the 5 stamped above, so an update skipped for want of changes would show
    // here.
    EXPECT_EQ(7, OfficeRepo::byKey(1)->audit.editEmp);
}

TEST_F(OfficeTest, MissingBusinessPlaceIsNeverCreated)
{
    OfficeRow row;
    row.office_code = 2;
    row.office_name = QStringLiteral("제2사업장");
    EXPECT_FALSE(OfficeRepo::byKey(2));
    // The result counts the changed rows: 0 for a key without a row, where the existing row 1 gave
    // 1.
    EXPECT_EQ(0, OfficeRepo::update(row));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("office")));
}

class BizNoTest : public MastersFixture {
protected:
    void TearDown() override
    {
        // The accepted list outlives a test, so it is emptied here to keep 1111111111 from passing
        // in later ones.
        SetBizNoAcceptedList({});
        MastersFixture::TearDown();
    }
};

TEST_F(BizNoTest, LeavingTheBoxFormatsAValidNumberAndKeepsAnInvalidOne)
{
    SetBizNoAcceptedList({QStringLiteral("1111111111")});
    struct Case {
        const char* typed;
        bool accepted;
        const char* text;
    };
    // By the public check digit rule, 123456789 gives the weighted sum 165 plus 4, the tens of 9 x
    // 5, so 169 and a last digit of 1; 0 is refused. Blanks around a number are dropped, but a
    // text of blanks alone is refused and kept, unlike the empty text.
    const Case cases[] = {
        {"", true, ""},
        {"1234567891", true, "123-45-67891"},
        {" 12-345-67891 ", true, "123-45-67891"},
        {"123-45-67891", true, "123-45-67891"},
        {"1-2-3-4-5-6-7-8-9-1", true, "123-45-67891"},
        {"1234567890", false, "1234567890"},    // wrong check digit
        {"12345678912", false, "12345678912"},  // eleven digits
        {"12345a7891", false, "12345a7891"},    // a letter
        {"1111111111", true, "111-11-11111"},   // on the accepted list
        {"   ", false, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case counts its own messages, so those of the case before must go.
        testMessages().clear();
        const BizNoRule::Entry entry = BizNoRule::onLeave(QString::fromUtf8(c.typed));
        EXPECT_EQ(c.accepted, entry.accepted);
        EXPECT_EQ(QString::fromUtf8(c.text), entry.text);
        if (c.accepted) {
            EXPECT_TRUE(testMessages().records().empty());
        } else {
            ASSERT_EQ(1u, testMessages().records().size());
            EXPECT_EQ(QStringLiteral("유효한 사업자등록 번호가 아닙니다."), testMessages().lastBox().text);
            EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
            EXPECT_EQ(QStringLiteral("장비자재관리"), testMessages().lastBox().title);
        }
    }
}

TEST(MasterCallers, WindowNamesCompareWithoutRegardToCase)
{
    struct Case {
        const QStringList* list;
        const char* caller;
        bool answered;
    };
    // The same name can be answered by one list and not by another: FrmRepair_Sub is in the client
    // edit list but not in the site edit list.
    const Case cases[] = {
        {&MasterCallers::clientSearchAnswers(), "FRMPRODMOVE_SUB", true},
        {&MasterCallers::clientSearchAnswers(), "frmclient_site", true},
        {&MasterCallers::clientSearchAnswers(), "FrmSite_Client", false},
        {&MasterCallers::siteSearchAnswers(), "FrmSite_Client", true},
        {&MasterCallers::siteSearchAnswers(), "FrmRepair_Sub", false},
        {&MasterCallers::siteSearchAnswers(), "frmreport_1", true},
        {&MasterCallers::clientEditSyncUpdate(), "frmclient_search", true},
        {&MasterCallers::clientEditInputData(), "FrmRepair_Sub", true},
        {&MasterCallers::siteEditInputData(), "FrmRepair_Sub", false},
        {&MasterCallers::siteEditSyncUpdate(), "FRMSITE_SEARCH", true},
        {&MasterCallers::clientEditAccepts(), "FrmUser_Search", true},
        {&MasterCallers::clientSearchAnswers(), "", false},
        {&MasterCallers::clientSearchAnswers(), "FrmOther", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(c.answered, MasterCallers::contains(*c.list, QString::fromLatin1(c.caller)));
    }
}

}  // namespace
