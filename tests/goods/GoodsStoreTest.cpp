// The save of a goods record: its checks in their order with their messages and focus, the automatic
// ten-digit code, the audit stamps, and the write under the lock that keeps two PCs from saving the same
// code.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/MessageService.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/GoodsStore.h"
#include "goods/rules/ProdCode.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/TransactionWatch.h"
#include "support/builders/ProductBuilder.h"

namespace {

using GoodsStore::GoodsField;
using GoodsStore::GoodsSaveRequest;
using GoodsStore::GoodsSaveResult;
using GoodsStore::SaveGoods;

const QString kAppTitle = QStringLiteral("장비자재관리");
const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kDuplicate = QStringLiteral("중복된 물품CODE가 존재합니다.");
const QString kQuestion =
    QStringLiteral("물품CODE가 자동으로 설정되어 있습니다. 기존의 물품CODE가 변경됩니다.\r\n저장하시겠습니까?");
const QString kExhausted = QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(product.prod_prodcode)");

class GoodsStoreTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = kAppTitle;
        g_nUserCode = 7;
        g_nOfficeCode = 3;
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    static GoodsSaveRequest request(UpdateMode mode, qint64 key, const QString& code, const QString& name, bool autoCode)
    {
        GoodsSaveRequest r;
        r.mode = mode;
        r.key = key;
        r.fields.prod_prodcode = code;
        r.fields.prod_name = name;
        r.autoCode = autoCode;
        return r;
    }
    qint32 goodsRows() { return DBGetCount(QStringLiteral("product")); }
    QString codeOf(qint64 key) { return ProductRepo::byKey(key)->prod_prodcode; }
};

// The first check that fails shows its message and ends the save with nothing written.
TEST_F(GoodsStoreTest, ChecksInTheirOrderWithMessageAndFocus)
{
    const qint64 first = ProductBuilder().goodsCode(QStringLiteral("0000000041")).insert();
    const qint64 second = ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();
    struct Case {
        const char* name;
        UpdateMode mode;
        qint64 key;
        const char* code;
        const char* goodsName;
        bool autoCode;
        QString message;
        QString title;
        MsgIcon icon;
        GoodsField focus;
    };
    const Case cases[] = {
        {"new, empty code and name", UpdateModeNew, 0, "", "", false, QStringLiteral("[물품CODE]은(는) 필수 입력 사항입니다."),
         QStringLiteral("필수입력"), MsgIcon::Information, GoodsField::Code},
        {"new, empty name", UpdateModeNew, 0, "X1", "", false, QStringLiteral("[물품명]은(는) 필수 입력 사항입니다."),
         QStringLiteral("필수입력"), MsgIcon::Information, GoodsField::Name},
        {"automatic code needs no code, still a name", UpdateModeNew, 0, "", "", true,
         QStringLiteral("[물품명]은(는) 필수 입력 사항입니다."), QStringLiteral("필수입력"), MsgIcon::Information,
         GoodsField::Name},
        // A new record's typed duplicate gets the generic failure, not the duplicate message.
        {"new, another row's code", UpdateModeNew, 0, "A-7", "a", false, kSaveFailed, kAppTitle, MsgIcon::Information,
         GoodsField::None},
        {"new, another row's code in other letter case", UpdateModeNew, 0, "a-7", "a", false, kSaveFailed, kAppTitle,
         MsgIcon::Information, GoodsField::None},
        {"edit, another row's code", UpdateModeEdit, second, "0000000041", "a", false, kDuplicate, kAppTitle, MsgIcon::None,
         GoodsField::Code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        const GoodsSaveResult result =
            SaveGoods(request(c.mode, c.key, QString::fromUtf8(c.code), QString::fromUtf8(c.goodsName), c.autoCode));
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(c.focus, result.focus);
        EXPECT_EQ(c.message, result.message);
        ASSERT_EQ(QStringList({c.message}), testMessages().boxTexts());
        EXPECT_EQ(c.title, testMessages().lastBox().title);
        EXPECT_EQ(c.icon, testMessages().lastBox().icon);
        EXPECT_EQ(MsgButtons::Ok, testMessages().lastBox().buttons);
        EXPECT_EQ(3, goodsRows());
        EXPECT_EQ(QStringLiteral("0000000041"), codeOf(first));
        EXPECT_EQ(QStringLiteral("A-7"), codeOf(second));
    }
}

TEST_F(GoodsStoreTest, EditKeepingItsOwnCodePassesTheDuplicateChecks)
{
    const qint64 key = ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();
    const GoodsSaveResult result =
        SaveGoods(request(UpdateModeEdit, key, QStringLiteral("A-7"), QStringLiteral("새 이름"), false));
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(key, result.key);
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QStringLiteral("새 이름"), ProductRepo::byKey(key)->prod_name);
}

// Editing with the automatic box asks first; No writes nothing, Yes gives the record the next code.
TEST_F(GoodsStoreTest, EditWithAutomaticCodeAsksFirst)
{
    ProductBuilder().goodsCode(QStringLiteral("0000000041")).insert();
    const qint64 key = ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();

    testMessages().answer(vbNo);
    GoodsSaveResult result = SaveGoods(request(UpdateModeEdit, key, QString(), QStringLiteral("a"), true));
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(QString(), result.message);
    ASSERT_EQ(QStringList({kQuestion}), testMessages().boxTexts());
    EXPECT_EQ(MsgButtons::YesNo, testMessages().lastBox().buttons);
    EXPECT_EQ(vbNo, testMessages().lastBox().defaultAnswer);
    EXPECT_EQ(kAppTitle, testMessages().lastBox().title);
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon) << "a plain box, no question icon";
    EXPECT_EQ(QStringLiteral("A-7"), codeOf(key));

    testMessages().clear();
    testMessages().answer(vbYes);
    result = SaveGoods(request(UpdateModeEdit, key, QString(), QStringLiteral("a"), true));
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(QStringLiteral("0000000042"), result.code);
    EXPECT_EQ(QStringLiteral("0000000042"), codeOf(key));
    EXPECT_EQ(QStringList({kQuestion}), testMessages().boxTexts());
}

// The ten-digit series counts only codes of exactly ten digits; an exhausted series stops the save
// after the generator's message instead of saving a required code empty.
TEST_F(GoodsStoreTest, AutomaticCodeSeries)
{
    struct Case {
        const char* name;
        QStringList existing;
        const char* next;
    };
    const Case cases[] = {
        {"none of ten digits", {QStringLiteral("A-7"), QStringLiteral("12345")}, "0000000001"},
        {"other forms and copy codes passed over",
         {QStringLiteral("0000000041"), QStringLiteral("A-7"), QStringLiteral("00000000000000000007")},
         "0000000042"},
        {"a typed ten-digit code moves it on",
         {QStringLiteral("0000000041"), QStringLiteral("12345"), QStringLiteral("0000000099")},
         "0000000100"},
        {"ten characters that read as a number are no digits",
         {QStringLiteral("0000000041"), QStringLiteral("9.99999999"), QStringLiteral("1,23456789")},
         "0000000042"},
        {"last code taken", {QStringLiteral("0000000041"), QStringLiteral("9999999999")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM product WHERE prod_code > 1"));
        for (const QString& code : c.existing)
            ProductBuilder().goodsCode(code).insert();
        testMessages().clear();
        const qint32 before = goodsRows();

        const GoodsSaveResult result = SaveGoods(request(UpdateModeNew, 0, QString(), QStringLiteral("비계"), true));
        const QString next = QString::fromUtf8(c.next);
        EXPECT_EQ(next, result.code);
        if (next.isEmpty()) {
            EXPECT_FALSE(result.saved);
            EXPECT_EQ(QStringList({kExhausted}), testMessages().boxTexts());
            EXPECT_EQ(before, goodsRows());
        } else {
            EXPECT_TRUE(result.saved);
            EXPECT_TRUE(testMessages().records().empty());
            EXPECT_EQ(next, codeOf(result.key));
        }
    }
}

// A new record left at its defaults, and the stamps of the insert: the user, the database's time, the
// user's business place; text with quotes stored as typed.
TEST_F(GoodsStoreTest, NewRecordStoresDefaultsAndStamps)
{
    GoodsSaveRequest r = request(UpdateModeNew, 0, QStringLiteral("C-1"), QStringLiteral("비계 \"대\" 'A'"), false);
    r.fields.prod_bigo = QStringLiteral("첫 줄\r\n둘째 줄 '인용'");
    const GoodsSaveResult result = SaveGoods(r);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(DBGetIdentity(), result.key);
    const std::optional<ProductRow> row = ProductRepo::byKey(result.key);
    ASSERT_TRUE(row);
    EXPECT_EQ(r.fields.prod_name, row->prod_name);
    EXPECT_EQ(r.fields.prod_bigo, row->prod_bigo);
    EXPECT_EQ(QStringLiteral("월당"), row->prod_check_md);
    EXPECT_EQ(QStringLiteral("고유장비"), row->prod_check_one);
    EXPECT_EQ(QStringLiteral("무"), row->prod_car_check_trouble);
    EXPECT_EQ(QString(), row->prod_check_car);
    EXPECT_EQ(QString(), row->prod_check_print);
    EXPECT_EQ(0.0, row->prod_price_in);
    EXPECT_EQ(0.0, row->prod_car_now_year);
    EXPECT_EQ(3, row->office_code);
    EXPECT_EQ(7, row->audit.insEmp);
    EXPECT_EQ(7, row->audit.editEmp);
    EXPECT_EQ(19, row->audit.insDate.size());
    EXPECT_EQ(19, row->audit.editDate.size());
    EXPECT_TRUE(testMessages().records().empty());
}

// An edit by another user of another business place keeps the row's business place, insert stamps and
// print mark.
TEST_F(GoodsStoreTest, EditKeepsBusinessPlaceInsertStampsAndPrintMark)
{
    const qint64 key = SaveGoods(request(UpdateModeNew, 0, QStringLiteral("C-1"), QStringLiteral("비계"), false)).key;
    ASSERT_GT(key, 1);
    ProductRepo::setPrintMark(key, QStringLiteral("표시"));
    exec(QStringLiteral("UPDATE product SET prod_insdate = '2001-02-03 04:05:06' WHERE prod_code = ?"), {key});

    g_nUserCode = 9;
    g_nOfficeCode = 5;
    GoodsSaveRequest r = request(UpdateModeEdit, key, QStringLiteral("C-2"), QStringLiteral("비계"), false);
    r.fields.prod_price_in = 61000;
    ASSERT_TRUE(SaveGoods(r).saved);
    const std::optional<ProductRow> row = ProductRepo::byKey(key);
    EXPECT_EQ(QStringLiteral("C-2"), row->prod_prodcode);
    EXPECT_EQ(61000.0, row->prod_price_in);
    EXPECT_EQ(3, row->office_code);
    EXPECT_EQ(7, row->audit.insEmp);
    EXPECT_EQ(QStringLiteral("2001-02-03 04:05:06"), row->audit.insDate);
    EXPECT_EQ(9, row->audit.editEmp);
    EXPECT_EQ(QStringLiteral("표시"), row->prod_check_print);
}

// A refused insert shows the database's box and the failure, writes nothing, and keeps the drawn code
// for the box; the next save draws the same code again.
TEST_F(GoodsStoreTest, FailedSaveKeepsTheDrawnCode)
{
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    GoodsSaveResult result = SaveGoods(request(UpdateModeNew, 0, QString(), QStringLiteral("비계"), true));
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(QStringLiteral("0000000001"), result.code);
    EXPECT_EQ(0, result.key);
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(0).startsWith(QStringLiteral("Error ")));
    EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
    EXPECT_EQ(1, goodsRows());

    exec(QStringLiteral("DROP TRIGGER refuse"));
    result = SaveGoods(request(UpdateModeNew, 0, QString(), QStringLiteral("비계"), true));
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(QStringLiteral("0000000001"), result.code);
}

TEST_F(GoodsStoreTest, EditOfARecordGoneMeanwhileFails)
{
    const qint64 key = ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();
    exec(QStringLiteral("DELETE FROM product WHERE prod_code = ?"), {key});
    const GoodsSaveResult result = SaveGoods(request(UpdateModeEdit, key, QStringLiteral("A-7"), QStringLiteral("a"), false));
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(QStringList({kSaveFailed}), testMessages().boxTexts());
}

// Two PCs saving the same code: the second waits for the first's write lock and fails while it is
// held; once the first has committed, its code is taken. The same holds without the unique index
// (a file whose old rows held it back), since the check runs under the lock.
TEST_F(GoodsStoreTest, SecondPcCannotSaveTheSameCode)
{
    for (const bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "with the unique index" : "without the unique index");
        exec(QStringLiteral("DELETE FROM product WHERE prod_code > 1"));
        if (!withIndex)
            exec(QStringLiteral("DROP INDEX product_prodcode"));
        testMessages().clear();
        {
            OtherPc other(dbPath());
            other.exec("BEGIN IMMEDIATE");
            other.exec("INSERT INTO product (prod_name, prod_prodcode) VALUES ('다른 PC', 'C-1')");
            const GoodsSaveResult result =
                SaveGoods(request(UpdateModeNew, 0, QStringLiteral("C-1"), QStringLiteral("비계"), false));
            EXPECT_FALSE(result.saved);
            ASSERT_EQ(2, testMessages().boxTexts().size());
            EXPECT_TRUE(
                testMessages().boxTexts().at(0).startsWith(QStringLiteral("다른 PC나 다른 프로그램이 자료 파일을 잠그고 있어")))
                << testMessages().boxTexts().at(0).toStdString();
            other.exec("COMMIT");
        }
        testMessages().clear();
        EXPECT_FALSE(SaveGoods(request(UpdateModeNew, 0, QStringLiteral("c-1"), QStringLiteral("비계"), false)).saved);
        EXPECT_EQ(QStringList({kSaveFailed}), testMessages().boxTexts());
        EXPECT_EQ(1, DBGetCount(QStringLiteral("product"), QStringLiteral("prod_prodcode = 'C-1'")));
    }
}

// No message of the save shows while it holds the write lock, where it would keep other PCs waiting.
TEST_F(GoodsStoreTest, MessagesShowAfterTheLockIsReleased)
{
    TransactionWatch watch;
    ProductBuilder().goodsCode(QStringLiteral("9999999999")).insert();
    ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();
    SaveGoods(request(UpdateModeNew, 0, QString(), QStringLiteral("a"), true));
    SaveGoods(request(UpdateModeNew, 0, QStringLiteral("A-7"), QStringLiteral("a"), false));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    SaveGoods(request(UpdateModeNew, 0, QStringLiteral("B-1"), QStringLiteral("a"), false));
    EXPECT_EQ(4, testMessages().boxTexts().size());
    EXPECT_EQ(QStringList(), watch.shownInsideTransaction());
}

// The taken-code test: every row counts for a key of 1 or less (the built-in row too), the record being
// edited is left out for a greater key, and letter case does not matter.
TEST_F(GoodsStoreTest, ProdCodeExists)
{
    const qint64 key = ProductBuilder().goodsCode(QStringLiteral("A-7")).insert();
    struct Case {
        const char* code;
        qint64 key;
        bool exists;
    };
    const Case cases[] = {{"A-7", -1, true},      {"a-7", -1, true},  {"A-7", 1, true}, {"A-7", key, false},
                          {"A-7", key + 1, true}, {"A-8", -1, false}, {"", -1, true},   {"", key, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.key));
        EXPECT_EQ(c.exists, ProdCodeExists(QString::fromUtf8(c.code), c.key));
    }
}

}  // namespace
