// The cost records of the second goods register below their windows: the list's filters and order, the
// cost kinds in use, the save with its checks in order, and the delete with its refusals.
#include <QScopeGuard>
#include <gtest/gtest.h>

#include "bills/repo/AccountRepo.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/MessageService.h"
#include "db/DBReadRun.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/CostRecordStore.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/WriteFaultVfs.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

using CostRecordStore::SaveRequest;

const QString kAppTitle = QStringLiteral("장비자재관리");
const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

class CostRecordTest : public DbFixture {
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

    /// The keys the list gives for a filter, in its order.
    static std::vector<qint64> listed(const ProductInfoRepo::ListFilter& filter)
    {
        std::vector<qint64> keys;
        ProductInfoRepo::list(filter, [&keys](const ProductInfoListRow& row) { keys.push_back(row.info.pinfo_code); });
        return keys;
    }
    static qint32 records() { return DBGetCount(QStringLiteral("product_info"), QStringLiteral("pinfo_code > 1")); }
    static SaveRequest request(qint64 goods, const QString& repay, const QString& kind)
    {
        SaveRequest r;
        r.goodsTag = QString::number(goods);
        r.repayCheck = repay;
        r.costKind = kind;
        r.date = QStringLiteral("2024-03-02");
        r.price = 125000;
        r.remarks = QStringLiteral("타이어 교체");
        return r;
    }
};

// Which records a filter lists. Dates compare as texts with both ends included; a record without a date
// is inside no period; the kind must match as a whole; the goods key applies only above 1.
TEST_F(CostRecordTest, ListFilters)
{
    const qint64 crane = ProductBuilder().name(QStringLiteral("크레인")).office(9).insert();
    const qint64 mixer = ProductBuilder().name(QStringLiteral("믹서 트럭")).insert();
    const qint64 first = CostRecordBuilder(crane).date(QStringLiteral("2024-01-01")).kind(QStringLiteral("유류비")).insert();
    const qint64 last = CostRecordBuilder(crane).date(QStringLiteral("2024-01-31")).insert();
    const qint64 after = CostRecordBuilder(mixer).date(QStringLiteral("2024-02-01")).kind(QStringLiteral("유류비")).insert();
    const qint64 undated = CostRecordBuilder(mixer).date(QString()).kind(QStringLiteral("소모품비")).insert();

    using Filter = ProductInfoRepo::ListFilter;
    auto period = [](const char* from, const char* to) {
        Filter f;
        f.dateFrom = QString::fromLatin1(from);
        f.dateTo = QString::fromLatin1(to);
        return f;
    };
    auto withKind = [](Filter f, const QString& kind) {
        f.costKind = kind;
        return f;
    };
    auto withGoods = [](Filter f, const QString& text, qint64 code) {
        f.goodsText = text;
        f.goodsCode = code;
        return f;
    };
    Filter ignored;
    ignored.ignorePeriod = true;
    ignored.dateFrom = QStringLiteral("2030-01-01");
    ignored.dateTo = QStringLiteral("2030-01-31");

    const struct {
        const char* name;
        Filter filter;
        std::vector<qint64> keys;
    } cases[] = {
        {"January, both ends included", period("2024-01-01", "2024-01-31"), {first, last}},
        {"one day", period("2024-01-31", "2024-01-31"), {last}},
        {"reversed period", period("2024-02-01", "2024-01-01"), {}},
        {"empty period dates hold only undated records", period("", ""), {undated}},
        {"period ignored: every record, undated too, by name then date", ignored, {undated, after, first, last}},
        {"kind exactly", withKind(period("2024-01-01", "2024-12-31"), QStringLiteral("유류비")), {after, first}},
        {"kind is no part match", withKind(ignored, QStringLiteral("유류")), {}},
        {"kind without records", withKind(ignored, QStringLiteral("장비 관리비")), {}},
        {"goods text inside the name", withGoods(ignored, QStringLiteral("트럭"), 1), {undated, after}},
        {"goods text and the picked item", withGoods(ignored, QStringLiteral("크레인"), crane), {first, last}},
        {"picked item of another name than the text", withGoods(ignored, QStringLiteral("믹서"), crane), {}},
        {"key 1 is no goods filter", withGoods(ignored, QString(), 1), {undated, after, first, last}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.keys, listed(c.filter));
    }
}

TEST_F(CostRecordTest, ListShowsGoodsColumnsAndLeavesOutTheBuiltInRow)
{
    ProductRow goods;
    goods.prod_name = QStringLiteral("덤프트럭");
    goods.prod_stand = QStringLiteral("15톤");
    goods.prod_car_number = QStringLiteral("경기12가3456");
    const qint64 truck = ProductRepo::insert(goods);
    const qint64 key =
        CostRecordBuilder(truck).price(1234567.5).repay(QStringLiteral("적용")).remarks(QStringLiteral("it's \"new\"")).insert();
    // A record whose goods row is gone has nothing to show.
    CostRecordBuilder(987654).insert();

    ProductInfoRepo::ListFilter all;
    all.ignorePeriod = true;
    std::vector<ProductInfoListRow> rows;
    ProductInfoRepo::list(all, [&rows](const ProductInfoListRow& row) { rows.push_back(row); });
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(key, rows[0].info.pinfo_code);
    EXPECT_EQ(truck, rows[0].info.prod_code);
    EXPECT_EQ(QStringLiteral("덤프트럭"), rows[0].prod_name);
    EXPECT_EQ(QStringLiteral("15톤"), rows[0].prod_stand);
    EXPECT_EQ(QStringLiteral("경기12가3456"), rows[0].prod_car_number);
    EXPECT_EQ(1234567.5, rows[0].info.pinfo_price);
    EXPECT_EQ(QStringLiteral("적용"), rows[0].info.pinfo_repay_check);
    EXPECT_EQ(QStringLiteral("it's \"new\""), rows[0].info.pinfo_bigo);

    const std::optional<ProductInfoListRow> one = ProductInfoRepo::listRow(key);
    ASSERT_TRUE(one);
    EXPECT_EQ(QStringLiteral("15톤"), one->prod_stand);
    EXPECT_FALSE(ProductInfoRepo::listRow(99999));
}

// The kinds in use come sorted and once each, whatever order they were written in.
TEST_F(CostRecordTest, CostKindsSortedAndDistinct)
{
    EXPECT_EQ(QStringList(), ProductInfoRepo::costKinds()) << "the built-in row's kind is not one in use";
    const qint64 goods = ProductBuilder().insert();
    for (const char* kind : {"장비 수리비(차량 건설기계)", "유류비", "감가상각", "유류비", "장비 관리비"})
        CostRecordBuilder(goods).kind(QString::fromUtf8(kind)).insert();
    EXPECT_EQ((QStringList{QStringLiteral("감가상각"), QStringLiteral("유류비"), QStringLiteral("장비 관리비"),
                           QStringLiteral("장비 수리비(차량 건설기계)")}),
              ProductInfoRepo::costKinds());
}

// The first check that fails shows its plain box; the account names count as whole texts, blanks
// included.
TEST_F(CostRecordTest, SaveChecksInTheirOrder)
{
    const qint64 goods = ProductBuilder().insert();
    AccountBuilder(QStringLiteral("장비 수리비")).insert();
    AccountBuilder(QStringLiteral("Oil")).insert();

    const QString noGoods = QStringLiteral("물품이 정상적으로 등록되지 않았습니다.");
    const QString noRepay = QStringLiteral("감가상각 적용 여부가 선택되지 않았습니다.");
    const QString noKind = QStringLiteral("이력구분이 정상적으로 등록되지 않았습니다.");
    const struct {
        const char* name;
        QString tag;
        QString repay;
        QString kind;
        QString message;
    } cases[] = {
        {"no goods looked up, nothing else either", QStringLiteral("1"), QString(), QString(), noGoods},
        {"empty goods tag", QString(), QStringLiteral("적용"), QStringLiteral("장비 수리비"), noGoods},
        {"no depreciation choice and an unknown kind", QString::number(goods), QString(), QStringLiteral("없는 항목"), noRepay},
        {"unknown kind", QString::number(goods), QStringLiteral("적용"), QStringLiteral("없는 항목"), noKind},
        {"kind differs in a blank", QString::number(goods), QStringLiteral("미적용"), QStringLiteral("장비수리비"), noKind},
        {"kind with a trailing blank", QString::number(goods), QStringLiteral("미적용"), QStringLiteral("장비 수리비 "), noKind},
        {"kind is a part of a name", QString::number(goods), QStringLiteral("미적용"), QStringLiteral("수리비"), noKind},
        // The built-in entry of the cash book, whose name is empty, is no item.
        {"empty kind", QString::number(goods), QStringLiteral("미적용"), QString(), noKind},
        {"all given", QString::number(goods), QStringLiteral("미적용"), QStringLiteral("장비 수리비"), QString()},
        // Letter case does not matter to the cash book's names, as the database compares them.
        {"kind in other letter case", QString::number(goods), QStringLiteral("적용"), QStringLiteral("OIL"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        SaveRequest r = request(goods, c.repay, c.kind);
        r.goodsTag = c.tag;
        EXPECT_EQ(c.message, CostRecordStore::CheckSave(r, &AccountRepo::itemNameCount));
        if (c.message.isEmpty()) {
            EXPECT_EQ(QStringList(), testMessages().boxTexts());
            continue;
        }
        ASSERT_EQ(QStringList{c.message}, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_EQ(kAppTitle, testMessages().lastBox().title);
    }
}

TEST_F(CostRecordTest, CashBookThatCannotBeReadFailsTheSave)
{
    exec(QStringLiteral("DROP TABLE account"));
    const QString message = CostRecordStore::CheckSave(
        request(ProductBuilder().insert(), QStringLiteral("적용"), QStringLiteral("유류비")), &AccountRepo::itemNameCount);
    EXPECT_EQ(kSaveFailed, message);
    ASSERT_EQ(2, testMessages().boxTexts().size()) << "the database's own box, then the failure";
    EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
}

TEST_F(CostRecordTest, NewRecordValuesAndStamps)
{
    const qint64 goods = ProductBuilder().insert();
    SaveRequest r = request(goods, QStringLiteral("적용"), QStringLiteral("장비 관리비"));
    r.remarks = QStringLiteral("first line\r\n'second' line");

    const qint64 key = CostRecordStore::WriteRecord(r);
    ASSERT_GT(key, 1);
    const std::optional<ProductInfoRow> row = ProductInfoRepo::byKey(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(1, row->office_code) << "records belong to no business place, whatever the user's";
    EXPECT_EQ(1, row->client_code);
    EXPECT_EQ(1, row->site_code);
    EXPECT_EQ(QString(), row->pinfo_empname);
    EXPECT_EQ(goods, row->prod_code);
    EXPECT_EQ(QStringLiteral("장비 관리비"), row->pinfo_check);
    EXPECT_EQ(QStringLiteral("2024-03-02"), row->pinfo_date);
    EXPECT_EQ(125000.0, row->pinfo_price);
    EXPECT_EQ(QStringLiteral("적용"), row->pinfo_repay_check);
    EXPECT_EQ(r.remarks, row->pinfo_bigo);
    EXPECT_EQ(7, row->audit.insEmp);
    EXPECT_EQ(7, row->audit.editEmp);
    EXPECT_EQ(19, row->audit.insDate.size());
    EXPECT_EQ(19, row->audit.editDate.size());

    // Neither the date nor the amount is checked.
    r.date.clear();
    r.price = 0;
    const qint64 bare = CostRecordStore::WriteRecord(r);
    EXPECT_EQ(QString(), ProductInfoRepo::byKey(bare)->pinfo_date);
    EXPECT_EQ(0.0, ProductInfoRepo::byKey(bare)->pinfo_price);
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

// An edit writes the goods, kind, date, amount, switch, remarks and edit stamps and leaves the rest.
TEST_F(CostRecordTest, EditLeavesPlaceClientSitePersonAndInsertStamps)
{
    const qint64 oldGoods = ProductBuilder().insert();
    const qint64 newGoods = ProductBuilder().name(QStringLiteral("굴삭기")).insert();
    const qint64 key = CostRecordBuilder(oldGoods).repay(QStringLiteral("적용")).insert();
    exec(QStringLiteral("UPDATE product_info SET office_code = 4, client_code = 5, site_code = 6, pinfo_empname = '홍', "
                        "pinfo_insemp = 2, pinfo_insdate = '2020-01-01 09:00:00' WHERE pinfo_code = ?"),
         {key});

    SaveRequest r = request(newGoods, QStringLiteral("미적용"), QStringLiteral("소모품비"));
    r.mode = UpdateModeEdit;
    r.key = key;
    EXPECT_EQ(key, CostRecordStore::WriteRecord(r));
    const std::optional<ProductInfoRow> row = ProductInfoRepo::byKey(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(newGoods, row->prod_code);
    EXPECT_EQ(QStringLiteral("소모품비"), row->pinfo_check);
    EXPECT_EQ(QStringLiteral("미적용"), row->pinfo_repay_check);
    EXPECT_EQ(125000.0, row->pinfo_price);
    EXPECT_EQ(QStringLiteral("타이어 교체"), row->pinfo_bigo);
    EXPECT_EQ(4, row->office_code);
    EXPECT_EQ(5, row->client_code);
    EXPECT_EQ(6, row->site_code);
    EXPECT_EQ(QStringLiteral("홍"), row->pinfo_empname);
    EXPECT_EQ(2, row->audit.insEmp);
    EXPECT_EQ(QStringLiteral("2020-01-01 09:00:00"), row->audit.insDate);
    EXPECT_EQ(7, row->audit.editEmp);

    SCOPED_TRACE("a record deleted meanwhile");
    r.key = 4242;
    EXPECT_EQ(0, CostRecordStore::WriteRecord(r));
}

// A long list is read in statements of a moment each over a slow disk and then shown in the list's order, its texts
// ordered as the engine orders them (a full-width sign before a sign beyond the 16-bit plane), each record once and
// as it stands after another PC's save between the statements: a record added, or one moved past the place read
// (a period is read through the dates).
TEST_F(CostRecordTest, ALongListIsReadInStepsInTheEnginesOrder)
{
    constexpr qint64 kPageMs = 10;
    const qint64 goods[] = {ProductBuilder().name(QStringLiteral("크레인")).insert(),
                            ProductBuilder().name(QStringLiteral("가\U0001F600")).insert(),
                            ProductBuilder().name(QStringLiteral("가\uFF3F")).insert(),
                            ProductBuilder().name(QStringLiteral("가\uFF3F")).stand(QStringLiteral("10톤")).insert()};
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                        " INSERT INTO product_info (office_code, client_code, site_code, prod_code, pinfo_check, pinfo_date,"
                        " pinfo_price, pinfo_bigo) SELECT 1, 1, 1, CASE i % 4 WHEN 0 THEN ? WHEN 1 THEN ? WHEN 2 THEN ?"
                        " ELSE ? END, '유류비', date('2024-01-01', '+' || (i % 97) || ' days'), i, printf('%200d', i) FROM n"),
         {goods[0], goods[1], goods[2], goods[3]});
    ProductInfoRepo::ListFilter all;
    all.ignorePeriod = true;
    ProductInfoRepo::ListFilter year;
    year.dateFrom = QStringLiteral("2024-01-01");
    year.dateTo = QStringLiteral("2024-12-31");
    // The engine's own order of the records of a period (all: none), each with its date.
    const auto inEnginesOrder = [](const ProductInfoRepo::ListFilter& filter) {
        std::vector<std::pair<qint64, QString>> rows;
        DBQueryRows(QStringLiteral("SELECT a.pinfo_code, a.pinfo_date FROM product_info AS a INNER JOIN product AS p"
                                   " ON a.prod_code = p.prod_code WHERE a.pinfo_code > 1 AND (? OR a.pinfo_date BETWEEN ? AND ?)"
                                   " ORDER BY p.prod_name, p.prod_stand, p.prod_car_number, a.pinfo_date, a.pinfo_code"),
                    {filter.ignorePeriod, filter.dateFrom, filter.dateTo},
                    [&rows](const QueryRow& row) { rows.emplace_back(row.fieldInteger(0), row.fieldText(1)); });
        return rows;
    };
    const auto listedWithDates = [](const ProductInfoRepo::ListFilter& filter) {
        std::vector<std::pair<qint64, QString>> rows;
        ProductInfoRepo::list(
            filter, [&rows](const ProductInfoListRow& row) { rows.emplace_back(row.info.pinfo_code, row.info.pinfo_date); });
        return rows;
    };
    ASSERT_EQ(3000u, inEnginesOrder(all).size());
    const struct {
        const char* name;
        ProductInfoRepo::ListFilter filter;
        QString save;
        size_t rows;
    } cases[] = {
        {"all, a record added", all,
         QStringLiteral("INSERT INTO product_info (office_code, client_code, site_code, prod_code, pinfo_date)"
                        " VALUES (1, 1, 1, %1, '2024-01-02')")
             .arg(goods[2]),
         3001},
        {"a year, read through the dates, the first record moved to a later day", year,
         QStringLiteral("UPDATE product_info SET pinfo_date = '2024-06-30' WHERE pinfo_code = 2"), 3001},
    };

    WriteFaultVfs vfs;
    DBTerminate();
    // The connection goes before the disk it reads through, whatever stops the test.
    const auto closed = qScopeGuard([] {
        DBTerminate();
        Clock::reset();
    });
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    Clock::setNow(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OtherPc other(dbPath());
        std::vector<std::pair<qint64, QString>> rows;
        qint64 longest = 0;
        {
            SaveBetweenSlowReads between(vfs, other, kPageMs, c.save);
            vfs.longestHoldSinceLast();
            rows = listedWithDates(c.filter);
            longest = vfs.longestHoldSinceLast();
            ASSERT_TRUE(between.saved());
        }
        EXPECT_EQ(inEnginesOrder(c.filter), rows);
        EXPECT_EQ(c.rows, rows.size());
        // Its time, and the pages read before the engine first looks at the time and when it was up.
        EXPECT_LE(longest, DBReadRuns::stepMs() + 15 * kPageMs);
    }
}

}  // namespace

namespace {

// Amounts go into the number boxes and the grid's number cells as plain numbers: a separator or an
// exponent there would be read as a different number.
TEST(CostRecordAmountText, PlainNumbers)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {{0, "0"},           {-0.0, "0"},
                 {125000, "125000"}, {1234567.5, "1234567.5"},
                 {1e6, "1000000"},   {999999999999, "999999999999"},
                 {0.25, "0.25"},     {-4500, "-4500"}};
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.text), CostRecordStore::AmountText(c.amount)) << c.amount;
}

}  // namespace
