#include "BillWindowFixture.h"

#include <QApplication>
#include <QTest>

#include "core/AppState.h"
#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "support/TypeText.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

FakeBillLookups::FakeBillLookups()
{
    BillLookups::registerLookups({[this](QWidget& window, const QString& text) {
                                      calls << QStringLiteral("site:") + text;
                                      answer(window, "FrmSite_Search", sites, text);
                                  },
                                  [this](QWidget& window, const QString& text, qint64 site) {
                                      calls << QStringLiteral("client:%1@%2").arg(text).arg(site);
                                      answer(window, "FrmClient_Search", clients, text);
                                  },
                                  [this](QWidget& window, const QString& text, const BillLookups::GoodsPlaces& p) {
                                      calls << QStringLiteral("goods:%1@%2,%3,%4,%5")
                                                   .arg(text)
                                                   .arg(p.inSite)
                                                   .arg(p.inClient)
                                                   .arg(p.outSite)
                                                   .arg(p.outClient);
                                      answer(window, "FrmProduct_Search", goods, text);
                                  }});
}

FakeBillLookups::~FakeBillLookups()
{
    BillLookups::registerLookups({});
}

void FakeBillLookups::answer(QWidget& window, const char* picker, const QMap<QString, Answer>& answers, const QString& text)
{
    if (!answers.contains(text))
        return;
    QWidget answering;
    answering.setObjectName(QString::fromLatin1(picker));
    const Answer& a = answers.value(text);
    dynamic_cast<InputDataTarget&>(window).InputData(&answering, a.code, a.name, a.stand);
}

void BillTest::SetUp()
{
    DbFixture::SetUp();
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    g_sAppTitle = QStringLiteral("장비자재관리");
    g_nOfficeCode = 1;
    g_nUserCode = 2;
    g_sUserName = QStringLiteral("관리자");
    seoul = SiteBuilder().name(QStringLiteral("서울현장")).insert();
    busan = SiteBuilder().name(QStringLiteral("부산현장")).insert();
    daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
    minguk = ClientBuilder().name(QStringLiteral("민국산업")).insert();
    // The client that the vouchers pair with the depot (site 2).
    exec(QStringLiteral("INSERT INTO client (client_code, client_name, office_code) VALUES (7, '협력7', 1)"));
    rebar = ProductBuilder().name(QStringLiteral("철근")).ordinary().fees(1000, 30000, QStringLiteral("월당")).insert();
    exec(QStringLiteral("UPDATE product SET prod_stand = 'D13', prod_unit = 'EA', prod_prodcode = 'R-13' WHERE prod_code = ?"),
         {rebar});
    digger = ProductBuilder().name(QStringLiteral("굴삭기")).fees(50000, 1500000, QStringLiteral("일당")).insert();
    lookups = std::make_unique<FakeBillLookups>();
    lookups->sites = {{QStringLiteral("서울"), {seoul, QStringLiteral("서울현장"), {}}},
                      {QStringLiteral("부산"), {busan, QStringLiteral("부산현장"), {}}},
                      {QStringLiteral("사업소"), {2, QStringLiteral("중기사업소"), {}}}};
    lookups->clients = {{QStringLiteral("대한"), {daehan, QStringLiteral("대한건설"), {}}},
                        {QStringLiteral("민국"), {minguk, QStringLiteral("민국산업"), {}}},
                        {QStringLiteral("칠"), {7, QStringLiteral("협력7"), {}}}};
    lookups->goods = {{QStringLiteral("철근"), {rebar, QStringLiteral("철근"), QStringLiteral("D13")}},
                      {QStringLiteral("굴삭"), {digger, QStringLiteral("굴삭기"), QString()}}};
}

void BillTest::TearDown()
{
    lookups.reset();
    Clock::reset();
    AppState::reset();
    DbFixture::TearDown();
}

qint64 BillTest::item(qint64 billKey, qint64 prodCode, double outCount)
{
    return MovementBuilder(prodCode)
        .kind(QStringLiteral("전표"))
        .bill(billKey)
        .from(seoul, daehan)
        .to(busan, minguk)
        .counts(outCount, 0, 0, 0)
        .insert();
}

int BillTest::itemCount(qint64 billKey)
{
    return DBGetCount(QStringLiteral("product_move"), QStringLiteral("billm_code = ?"), {billKey});
}

int BillTest::logCount(qint64 pmoveCode)
{
    return DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ?"), {pmoveCode});
}

void Press(QWidget& window, Qt::Key key)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
    QCoreApplication::processEvents();
}

void TypeInto(QWidget* widget, const QString& text)
{
    widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QWidget* focus = widget->window()->focusWidget();
    ASSERT_TRUE(focus && (focus == widget || widget->isAncestorOf(focus))) << "the box did not take the focus";
    TypeText(focus, text);
}

void Activate(QWidget& window)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000));
}
