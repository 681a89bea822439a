/*
 * Inserts the sites, firms and goods a test works on and keeps their codes in members, which
 * answerRecords copies into the pickers, so it must run after SetUp: until then the codes are 0.
 */
#include "support/SitesAndGoodsFixture.h"

#include "core/AppState.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

void SitesAndGoodsTest::SetUp()
{
    // The base class goes first, since the inserts below need its database.
    DbFixture::SetUp();
    g_sAppTitle = QStringLiteral("장비자재관리");
    g_nOfficeCode = 1;
    g_nUserCode = 2;
    g_sUserName = QStringLiteral("관리자");
    seoul = SiteBuilder().name(QStringLiteral("서울현장")).insert();
    busan = SiteBuilder().name(QStringLiteral("부산현장")).insert();
    daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
    minguk = ClientBuilder().name(QStringLiteral("민국산업")).insert();
    rebar = ProductBuilder().name(QStringLiteral("철근")).ordinary().fees(1000, 30000, QStringLiteral("월당")).insert();
    // The picker answer for the rebar repeats this 'D13', so change both together.
    exec(QStringLiteral("UPDATE product SET prod_stand = 'D13' WHERE prod_code = ?"), {rebar});
    digger = ProductBuilder().name(QStringLiteral("굴삭기")).fees(50000, 1500000, QStringLiteral("일당")).insert();
}

void SitesAndGoodsTest::TearDown()
{
    // These globals outlive the test object, unlike its members.
    AppState::reset();
    DbFixture::TearDown();
}

void SitesAndGoodsTest::answerRecords(FakePickers& pickers) const
{
    // Each list is replaced whole, dropping earlier entries; "서울", for instance, is paired with
    // the code in seoul and the full name "서울현장".
    pickers.sites = {{QStringLiteral("서울"), {seoul, QStringLiteral("서울현장"), {}}},
                     {QStringLiteral("부산"), {busan, QStringLiteral("부산현장"), {}}}};
    pickers.clients = {{QStringLiteral("대한"), {daehan, QStringLiteral("대한건설"), {}}},
                       {QStringLiteral("민국"), {minguk, QStringLiteral("민국산업"), {}}}};
    pickers.goods = {{QStringLiteral("철근"), {rebar, QStringLiteral("철근"), QStringLiteral("D13")}},
                     {QStringLiteral("굴삭"), {digger, QStringLiteral("굴삭기"), QString()}}};
}
