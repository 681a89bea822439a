// The cost records of the second goods register below their windows: the list's filters and order, the
// cost kinds in use, the save with its checks in order, and the delete with its refusals.
#include <gtest/gtest.h>

#include "bills/repo/AccountRepo.h"
#include "core/AppState.h"
#include "core/MessageService.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"
#include "goods/rules/CostRecordStore.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

using CostRecordStore::DeleteOutcome;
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
        for (const ProductInfoListRow& row : ProductInfoRepo::list(filter))
            keys.push_back(row.info.pinfo_code);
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
    const qint64 key = CostRecordBuilder(truck).price(1234567.5).repay(QStringLiteral("적용")).remarks(QStringLiteral("it's \"new\"")).insert();
    // A record whose goods row is gone has nothing to show.
    CostRecordBuilder(987654).insert();

    ProductInfoRepo::ListFilter all;
    all.ignorePeriod = true;
    const std::vector<ProductInfoListRow> rows = ProductInfoRepo::list(all);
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

// The first check that fails shows its plain box and writes nothing; the account names count as whole
// texts, blanks included.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        SaveRequest r = request(goods, c.repay, c.kind);
        r.goodsTag = c.tag;
        const CostRecordStore::SaveResult result = CostRecordStore::Save(r, &AccountRepo::itemNameCount);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(c.message, result.message);
        ASSERT_EQ(QStringList{c.message}, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_EQ(kAppTitle, testMessages().lastBox().title);
        EXPECT_EQ(0, records());
    }

    // Letter case does not matter to the cash book's names, as the database compares them.
    testMessages().clear();
    EXPECT_TRUE(CostRecordStore::Save(request(goods, QStringLiteral("적용"), QStringLiteral("OIL")), &AccountRepo::itemNameCount).saved);
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

TEST_F(CostRecordTest, NewRecordValuesAndStamps)
{
    const qint64 goods = ProductBuilder().insert();
    AccountBuilder(QStringLiteral("장비 관리비")).insert();
    SaveRequest r = request(goods, QStringLiteral("적용"), QStringLiteral("장비 관리비"));
    r.remarks = QStringLiteral("first line\r\n'second' line");

    const CostRecordStore::SaveResult result = CostRecordStore::Save(r, &AccountRepo::itemNameCount);
    ASSERT_TRUE(result.saved);
    const std::optional<ProductInfoRow> row = ProductInfoRepo::byKey(result.key);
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
    EXPECT_FALSE(row->audit.editDate.isEmpty());

    // Neither the date nor the amount is checked.
    r.date.clear();
    r.price = 0;
    const CostRecordStore::SaveResult bare = CostRecordStore::Save(r, &AccountRepo::itemNameCount);
    ASSERT_TRUE(bare.saved);
    EXPECT_EQ(QString(), ProductInfoRepo::byKey(bare.key)->pinfo_date);
    EXPECT_EQ(0.0, ProductInfoRepo::byKey(bare.key)->pinfo_price);
}

// An edit writes the goods, kind, date, amount, switch, remarks and edit stamps and leaves the rest.
TEST_F(CostRecordTest, EditLeavesPlaceClientSitePersonAndInsertStamps)
{
    const qint64 oldGoods = ProductBuilder().insert();
    const qint64 newGoods = ProductBuilder().name(QStringLiteral("굴삭기")).insert();
    AccountBuilder(QStringLiteral("소모품비")).insert();
    const qint64 key = CostRecordBuilder(oldGoods).repay(QStringLiteral("적용")).insert();
    exec(QStringLiteral("UPDATE product_info SET office_code = 4, client_code = 5, site_code = 6, pinfo_empname = '홍', "
                        "pinfo_insemp = 2, pinfo_insdate = '2020-01-01 09:00:00' WHERE pinfo_code = ?"),
         {key});

    SaveRequest r = request(newGoods, QStringLiteral("미적용"), QStringLiteral("소모품비"));
    r.mode = UpdateModeEdit;
    r.key = key;
    const CostRecordStore::SaveResult result = CostRecordStore::Save(r, &AccountRepo::itemNameCount);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(key, result.key);
    const std::optional<ProductInfoRow> row = ProductInfoRepo::byKey(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(newGoods, row->prod_code);
    EXPECT_EQ(QStringLiteral("소모품비"), row->pinfo_check);
    EXPECT_EQ(QStringLiteral("미적용"), row->pinfo_repay_check);
    EXPECT_EQ(125000.0, row->pinfo_price);
    EXPECT_EQ(4, row->office_code);
    EXPECT_EQ(5, row->client_code);
    EXPECT_EQ(6, row->site_code);
    EXPECT_EQ(QStringLiteral("홍"), row->pinfo_empname);
    EXPECT_EQ(2, row->audit.insEmp);
    EXPECT_EQ(QStringLiteral("2020-01-01 09:00:00"), row->audit.insDate);
    EXPECT_EQ(7, row->audit.editEmp);
}

// A record written before the depreciation switch existed must be given a choice before it saves.
TEST_F(CostRecordTest, RecordFromBeforeTheSwitchNeedsAChoice)
{
    const qint64 goods = ProductBuilder().insert();
    AccountBuilder(QStringLiteral("유류비")).insert();
    const qint64 key = CostRecordBuilder(goods).kind(QStringLiteral("유류비")).repay(QString()).insert();

    SaveRequest r = request(goods, QString(), QStringLiteral("유류비"));
    r.mode = UpdateModeEdit;
    r.key = key;
    EXPECT_EQ(QStringLiteral("감가상각 적용 여부가 선택되지 않았습니다."), CostRecordStore::Save(r, &AccountRepo::itemNameCount).message);
    EXPECT_EQ(QString(), ProductInfoRepo::byKey(key)->pinfo_repay_check);
    r.repayCheck = QStringLiteral("미적용");
    EXPECT_TRUE(CostRecordStore::Save(r, &AccountRepo::itemNameCount).saved);
    EXPECT_EQ(QStringLiteral("미적용"), ProductInfoRepo::byKey(key)->pinfo_repay_check);
}

TEST_F(CostRecordTest, FailedWritesSayTheSaveFailed)
{
    const qint64 goods = ProductBuilder().insert();
    AccountBuilder(QStringLiteral("유류비")).insert();

    SCOPED_TRACE("a record deleted meanwhile");
    SaveRequest gone = request(goods, QStringLiteral("적용"), QStringLiteral("유류비"));
    gone.mode = UpdateModeEdit;
    gone.key = 4242;
    const CostRecordStore::SaveResult result = CostRecordStore::Save(gone, &AccountRepo::itemNameCount);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(QStringList{kSaveFailed}, testMessages().boxTexts());
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);

    SCOPED_TRACE("an insert the database refuses");
    testMessages().clear();
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product_info BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(CostRecordStore::Save(request(goods, QStringLiteral("적용"), QStringLiteral("유류비")), &AccountRepo::itemNameCount).saved);
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(0).startsWith(QStringLiteral("Error "))) << testMessages().boxTexts().at(0).toStdString();
    EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
    EXPECT_EQ(0, records());

    SCOPED_TRACE("a cash book that cannot be read");
    testMessages().clear();
    exec(QStringLiteral("DROP TABLE account"));
    EXPECT_FALSE(CostRecordStore::Save(request(goods, QStringLiteral("적용"), QStringLiteral("유류비")), &AccountRepo::itemNameCount).saved);
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
}

// Each way a delete ends, with what it shows and whether the record is gone.
TEST_F(CostRecordTest, DeleteOutcomes)
{
    const qint64 goods = ProductBuilder().insert();
    const qint64 key = CostRecordBuilder(goods).insert();
    const QString builtIn = QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요.");
    const QString question = QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?");
    const QString notDeleted = QStringLiteral("코드[4242]에 해당하는 자료를 삭제할 수 없습니다.");

    const struct {
        const char* name;
        qint64 key;
        int answer;  // 0: no question expected
        DeleteOutcome outcome;
        QStringList boxes;
    } cases[] = {
        {"nothing chosen", 0, 0, DeleteOutcome::NothingChosen, {QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요.")}},
        {"built-in record", 1, 0, DeleteOutcome::BuiltIn, {builtIn}},
        {"answered No", key, vbNo, DeleteOutcome::Declined, {question}},
        {"gone meanwhile", 4242, vbYes, DeleteOutcome::NotDeleted, {question, notDeleted}},
        {"deleted", key, vbYes, DeleteOutcome::Deleted, {question}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        const bool existed = ProductInfoRepo::byKey(c.key).has_value();
        if (c.answer)
            testMessages().answer(c.answer);
        EXPECT_EQ(c.outcome, CostRecordStore::Delete(c.key, QStringLiteral("FrmProdInfo_Admin")));
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
        EXPECT_EQ(existed && c.outcome != DeleteOutcome::Deleted, ProductInfoRepo::byKey(c.key).has_value());
    }
    EXPECT_TRUE(ProductInfoRepo::byKey(1)) << "the built-in row stays";
}

TEST_F(CostRecordTest, DeleteQuestionDefaultsToYes)
{
    const qint64 key = CostRecordBuilder(ProductBuilder().insert()).insert();
    testMessages().answer(vbNo);
    CostRecordStore::Delete(key, QStringLiteral("FrmProdInfo_Admin"));
    const ScriptedMessageService::Record box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("삭제"), box.title);
    EXPECT_EQ(vbYes, box.defaultAnswer);
}

// A delete the database refuses stops there with the error box: it is not reported as done.
TEST_F(CostRecordTest, DeleteStopsAtAnUnexpectedError)
{
    const qint64 key = CostRecordBuilder(ProductBuilder().insert()).insert();
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON product_info BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    testMessages().answer(vbYes);
    EXPECT_EQ(DeleteOutcome::Failed, CostRecordStore::Delete(key, QStringLiteral("FrmProdInfo_Admin")));
    ASSERT_EQ(2, testMessages().boxTexts().size());
    const QString error = testMessages().boxTexts().at(1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(") in procedure RecDelete of Form FrmProdInfo_Admin"))) << error.toStdString();
    EXPECT_TRUE(ProductInfoRepo::byKey(key));
}

}  // namespace
