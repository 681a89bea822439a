// What the goods windows read and delete through the goods repository: the list's filters, the picker's
// search, the class lists, and the reference checks that keep a goods row from being deleted.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/modDBMS_comn.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

// The business place the tests ask for. One fixture row is put under kOffice + 1, so a query that
// forgets to filter by place returns a name too many.
constexpr qint64 kOffice = 3;

// Keeps the order of the rows. QStringList compares element by element, so each test that uses
// this checks the sort order as well as which rows came back.
QStringList namesOf(const std::vector<ProductRow>& rows)
{
    QStringList names;
    for (const ProductRow& r : rows)
        names.append(r.prod_name);
    return names;
}

// Six goods, five of them at kOffice. The expected lists below are written out against exactly
// these rows, so a row added or renamed here changes several of them at once.
class GoodsListQueryTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The order of these inserts matters: the picker test expects key order, which is the
        // order the rows are created in.
        ProductBuilder().name(QStringLiteral("철근 D10")).className(QStringLiteral("자 재")).office(kOffice).insert();
        // The row that only its short name or code can find: "포크" occurs in the short name and
        // "0007" at the end of the code, neither in the name. It is also the one row given a print
        // mark.
        ProductBuilder()
            .name(QStringLiteral("굴삭기"))
            .className(QStringLiteral("중장비"))
            .alias(QStringLiteral("포크레인"))
            .goodsCode(QStringLiteral("0000000007"))
            .office(kOffice)
            .printMark(QStringLiteral("표시"))
            .insert();
        ProductBuilder().name(QStringLiteral("1톤 트럭")).className(QStringLiteral("경차량")).vehicle().office(kOffice).insert();
        // Has no class, so it sorts before all classed goods. "철" occurs in its short name but not
        // in its name, which separates the picker's search from the list's name filter.
        ProductBuilder()
            .name(QStringLiteral("수평기"))
            .className(QString())
            .alias(QStringLiteral("철제 수평기"))
            .office(kOffice)
            .insert();
        ProductBuilder()
            .name(QStringLiteral("철망"))
            .className(QStringLiteral("자 재"))
            .goodsCode(QStringLiteral("X-철"))
            .office(kOffice)
            .insert();
        // The name holds "철" and the class is "자재" without the space, so both the name searches
        // and the class list would show this row if the other business place leaked in.
        ProductBuilder().name(QStringLiteral("철판")).className(QStringLiteral("자재")).office(kOffice + 1).insert();
    }
};

// Each filter narrows the list of the business place; the rows come by class, then name.
TEST_F(GoodsListQueryTest, ListFilters)
{
    struct Case {
        const char* what;
        ProductRepo::ListFilter filter;
        QStringList names;
    };
    // For the class, std::nullopt means no filter while an empty string asks for goods without a
    // class. View is 0 for all, 1 for goods, 2 for vehicles; mark is 0 for all, 1 for marked, 2
    // for unmarked.
    const auto filter = [](const QString& name, std::optional<QString> cls, int view, int mark) {
        return ProductRepo::ListFilter{kOffice, name, std::move(cls), view, mark};
    };
    // Unfiltered, the classes run empty, 경차량, 자 재, 중장비, which gives 수평기, 1톤 트럭, then 철근 D10 and 철망
    // by name within their shared class, then 굴삭기. The filtered cases keep that order.
    const Case cases[] = {
        {"no filter, by class then name",
         filter({}, std::nullopt, 0, 0),
         {QStringLiteral("수평기"), QStringLiteral("1톤 트럭"), QStringLiteral("철근 D10"), QStringLiteral("철망"),
          QStringLiteral("굴삭기")}},
        // The short name "철제 수평기" and the code "X-철" are not searched.
        {"name part, anywhere in the name only",
         filter(QStringLiteral("철"), std::nullopt, 0, 0),
         {QStringLiteral("철근 D10"), QStringLiteral("철망")}},
        {"class matched exactly",
         filter({}, QStringLiteral("자 재"), 0, 0),
         {QStringLiteral("철근 D10"), QStringLiteral("철망")}},
        {"the empty class lists goods without one", filter({}, QString(), 0, 0), {QStringLiteral("수평기")}},
        {"goods only",
         filter({}, std::nullopt, 1, 0),
         {QStringLiteral("수평기"), QStringLiteral("철근 D10"), QStringLiteral("철망"), QStringLiteral("굴삭기")}},
        {"vehicles only", filter({}, std::nullopt, 2, 0), {QStringLiteral("1톤 트럭")}},
        {"marked only", filter({}, std::nullopt, 0, 1), {QStringLiteral("굴삭기")}},
        {"unmarked only",
         filter({}, std::nullopt, 0, 2),
         {QStringLiteral("수평기"), QStringLiteral("1톤 트럭"), QStringLiteral("철근 D10"), QStringLiteral("철망")}},
        {"filters combine",
         filter(QStringLiteral("철"), QStringLiteral("자 재"), 1, 2),
         {QStringLiteral("철근 D10"), QStringLiteral("철망")}},
        {"a quote in the name is a plain character", filter(QStringLiteral("'"), std::nullopt, 0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.names, namesOf(ProductRepo::list(c.filter)));
    }
}

TEST_F(GoodsListQueryTest, NameWithQuoteIsFoundAsTyped)
{
    // An apostrophe would end a string literal if the text were pasted into the SQL, so a row that
    // really contains one must be found by it.
    ProductBuilder().name(QStringLiteral("6' 사다리")).office(kOffice).insert();
    EXPECT_EQ(QStringList{QStringLiteral("6' 사다리")},
              namesOf(ProductRepo::list({kOffice, QStringLiteral("6'"), std::nullopt, 0, 0})));
}

// "%" and "_" typed into the list's name box or the picker are plain characters, and a text far
// beyond a pattern's limit is no error.
TEST_F(GoodsListQueryTest, WildcardCharactersAreMatchedAsTyped)
{
    ProductBuilder().name(QStringLiteral("100% 철근")).office(kOffice).insert();
    ProductBuilder().name(QStringLiteral("A_1 파이프")).office(kOffice).insert();
    struct Case {
        QString text;
        QStringList names;
    };
    // Read as patterns, "%" and "_" would match every name here, and "철_" would match 철근 D10 and
    // 철망. Taken literally, the first two each find the one row containing the character and "철_"
    // finds none.
    const Case cases[] = {
        {QStringLiteral("%"), {QStringLiteral("100% 철근")}},
        {QStringLiteral("_"), {QStringLiteral("A_1 파이프")}},
        {QStringLiteral("철_"), {}},
        {QString(60000, QLatin1Char('%')), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(10).toStdString());
        // The list sorts by class and name, the picker by key. One expected list serves both
        // because no case finds more than one row.
        EXPECT_EQ(c.names, namesOf(ProductRepo::list({kOffice, c.text, std::nullopt, 0, 0})));
        EXPECT_EQ(c.names, namesOf(ProductRepo::search(kOffice, c.text)));
    }
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

// The picker finds the text in the name, the short name or the visible code, in key order, and never
// lists another business place or the built-in row.
TEST_F(GoodsListQueryTest, PickerSearch)
{
    struct Case {
        const char* text;
        QStringList names;
    };
    // "철" finds 철근 D10 and 철망 by name and 수평기 by its short name. The empty text lists all five
    // rows of the place, and "철판" finds nothing because that row belongs to the other place.
    const Case cases[] = {
        {"철", {QStringLiteral("철근 D10"), QStringLiteral("수평기"), QStringLiteral("철망")}},
        {"포크", {QStringLiteral("굴삭기")}},
        {"0007", {QStringLiteral("굴삭기")}},
        {"",
         {QStringLiteral("철근 D10"), QStringLiteral("굴삭기"), QStringLiteral("1톤 트럭"), QStringLiteral("수평기"),
          QStringLiteral("철망")}},
        {"없음", {}},
        {"철판", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.names, namesOf(ProductRepo::search(kOffice, QString::fromUtf8(c.text))));
    }
}

TEST_F(GoodsListQueryTest, ClassNames)
{
    // 자 재 is used by two rows but listed once, and goods without a class contribute an empty
    // entry. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((QStringList{QString(), QStringLiteral("경차량"), QStringLiteral("자 재"), QStringLiteral("중장비")}),
              ProductRepo::classNames(kOffice));
    EXPECT_EQ((QStringList{QString(), QStringLiteral("경차량"), QStringLiteral("자 재"), QStringLiteral("자재"),
                           QStringLiteral("중장비")}),
              ProductRepo::classNames(std::nullopt))
        << "the picker's class list holds the classes of every business place";
}

class GoodsDeleteGuardTest : public DbFixture {
protected:
    /// The label of the first check that holds the key, "" when none does.
    QString firstUse(qint64 key)
    {
        // Stops at the first guard that matches, so the order of deleteGuards() decides which
        // label is reported when several tables refer to the key.
        for (const InUseGuard& g : ProductRepo::deleteGuards()) {
            if (CheckInUse(g.table, g.column, key, g.valueIsText, g.label, false))
                return g.label;
        }
        return {};
    }
};

// Each table refers to the goods row in its own way; the first check in order names its label. The
// goods row's own visible code written as its key keeps it too ("물품관리").
TEST_F(GoodsDeleteGuardTest, EachReferenceNamesItsLabel)
{
    // refer adds a single reference to the given key; label is what firstUse must then return.
    struct Case {
        const char* what;
        std::function<void(qint64 key)> refer;
        const char* label;
    };
    const Case cases[] = {
        {"voucher line", [this](qint64 k) { exec(QStringLiteral("INSERT INTO bill_detail (preal_code) VALUES (?)"), {k}); },
         "전표"},
        {"older in/out record", [this](qint64 k) { exec(QStringLiteral("INSERT INTO house (prod_code) VALUES (?)"), {k}); },
         "입출고"},
        {"a goods code equal to the key", [](qint64 k) { ProductBuilder().goodsCode(QString::number(k)).insert(); }, "물품관리"},
        {"cost record", [this](qint64 k) { exec(QStringLiteral("INSERT INTO product_info (prod_code) VALUES (?)"), {k}); },
         "물품정보"},
        {"goods snapshot by key",
         [this](qint64 k) { exec(QStringLiteral("INSERT INTO product_log (prod_code) VALUES (?)"), {k}); }, "물품이력"},
        {"goods snapshot by code",
         [this](qint64 k) {
             // The key column is set to 0 so that only the code column, holding the key as text,
             // can match. With the real key there, the check by key would give the same label and
             // hide a missing check by code.
             exec(QStringLiteral("INSERT INTO product_log (prod_code, prod_prodcode) VALUES (0, ?)"), {QString::number(k)});
         },
         "물품이력"},
        {"movement", [](qint64 k) { MovementBuilder(k).insert(); }, "물품이동"},
        {"repair", [this](qint64 k) { exec(QStringLiteral("INSERT INTO repair (preal_code) VALUES (?)"), {k}); }, "수리"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh row for each case, since references added by earlier cases stay in the tables.
        // The empty result before refer proves that the label comes from the new reference alone.
        const qint64 key = ProductBuilder().insert();
        EXPECT_EQ(QString(), firstUse(key));
        c.refer(key);
        EXPECT_EQ(QString::fromUtf8(c.label), firstUse(key));
    }
}

TEST_F(GoodsDeleteGuardTest, FirstReferenceInOrderWins)
{
    const qint64 key = ProductBuilder().insert();
    MovementBuilder(key).insert();
    exec(QStringLiteral("INSERT INTO product_info (prod_code) VALUES (?)"), {key});
    EXPECT_EQ(QStringLiteral("물품정보"), firstUse(key)) << "cost records are checked before movements";
    // Added last yet reported first: the label follows the order of the guards, not the order in
    // which the references were made.
    exec(QStringLiteral("INSERT INTO house (prod_code) VALUES (?)"), {key});
    EXPECT_EQ(QStringLiteral("입출고"), firstUse(key));
}

TEST_F(GoodsDeleteGuardTest, OwnCodeEqualToKeyKeepsTheRow)
{
    const qint64 key = ProductBuilder().insert();
    // The key is known only after the insert, so the row is read back and its code changed by an
    // update. With key 12, for example, the code becomes "12".
    ProductRow row = *ProductRepo::byKey(key);
    row.prod_prodcode = QString::number(key);
    ProductRepo::update(row);
    EXPECT_EQ(QStringLiteral("물품관리"), firstUse(key));
}

TEST_F(GoodsDeleteGuardTest, RemoveDeletesOneRow)
{
    const qint64 key = ProductBuilder().insert();
    // A second row that must survive, showing that the delete is limited to the given key.
    const qint64 other = ProductBuilder().insert();
    EXPECT_EQ(1, ProductRepo::remove(key));
    EXPECT_FALSE(ProductRepo::byKey(key));
    EXPECT_TRUE(ProductRepo::byKey(other));
    EXPECT_EQ(0, ProductRepo::remove(key)) << "a row already gone";
}

}  // namespace
