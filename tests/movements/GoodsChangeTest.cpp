// The stamps of the goods whose figures a write may change, as any writer of the file leaves them: the
// program, another PC of an earlier build, or another SQLite tool that writes the ledger, the goods register
// or the kept fee states in its own way (REPLACE, UPDATE OR REPLACE, an upsert, with the engine's recursive
// triggers on or off); and the counter the stamps take their numbers from, which never goes back below a
// stamp given and stays a plain integer whatever another tool does to it or to the stamps.
#include <QSet>

#include "db/DBReadRun.h"
#include "db/TableChanges.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

class GoodsChangeTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        for (int i = 0; i < 4; ++i)
            m_goods.push_back(
                ProductBuilder().name(QStringLiteral("장비 %1").arg(i)).goodsCode(QStringLiteral("G-%1").arg(i)).insert());
        m_move = MovementBuilder(m_goods[0]).insert();
        m_otherMove = MovementBuilder(m_goods[1]).insert();
    }

    /// The counter of the stamps now, as the reports read it.
    static std::optional<qint64> counter() { return TableChanges::read().stamp; }

    /// The goods stamped since `stamp`.
    static QSet<qint64> stampedSince(qint64 stamp)
    {
        const QHash<qint64, qint64> changed = DBReadRuns::ReadBasis::goodsStampedSince(stamp);
        return QSet<qint64>(changed.keyBegin(), changed.keyEnd());
    }

    std::vector<qint64> m_goods;
    qint64 m_move = 0;
    qint64 m_otherMove = 0;
};

// Each write of another tool stamps every goods whose rows it changed, those a REPLACE takes away unseen
// (no delete trigger tells of them while the engine's recursive triggers are off, as they are by default) as
// well as those it writes; and it counts the table's write.
TEST_F(GoodsChangeTest, EveryWriterStampsTheGoodsItChanged)
{
    struct Case {
        const char* name;
        QString write;
        QSet<qint64> goods;
        const char* table;
    };
    const qint64 newGoods = m_goods[3] + 100;
    const auto arg = [](const char* sql, qint64 a, qint64 b = 0) { return QString::fromLatin1(sql).arg(a).arg(b); };
    const Case cases[] = {
        {"a movement REPLACEd onto other goods",
         arg("INSERT OR REPLACE INTO product_move (pmove_code, prod_code, pmove_check, pmove_in_count) VALUES (%1, %2, '입고', 3)",
             m_move, m_goods[2]),
         {m_goods[0], m_goods[2]},
         "product_move"},
        {"a movement's key moved over another movement",
         arg("UPDATE OR REPLACE product_move SET pmove_code = %2 WHERE pmove_code = %1", m_move, m_otherMove),
         {m_goods[0], m_goods[1]},
         "product_move"},
        {"an upsert that moves a movement to other goods",
         arg("INSERT INTO product_move (pmove_code, prod_code, pmove_check) VALUES (%1, %2, '입고')"
             " ON CONFLICT (pmove_code) DO UPDATE SET prod_code = excluded.prod_code",
             m_move, m_goods[3]),
         {m_goods[0], m_goods[3]},
         "product_move"},
        {"a movement deleted", arg("DELETE FROM product_move WHERE pmove_code = %1", m_otherMove), {m_goods[1]}, "product_move"},
        {"a goods' class changed",
         arg("UPDATE product SET prod_classname = '측량기' WHERE prod_code = %1", m_goods[3]),
         {m_goods[3]},
         "product"},
        {"a goods REPLACEd over another goods' code",
         arg("INSERT OR REPLACE INTO product (prod_code, prod_prodcode, prod_name) VALUES (%1, 'G-2', '새 장비')", newGoods),
         {m_goods[2], newGoods},
         "product"},
        {"a goods' code moved over another's",
         arg("UPDATE OR REPLACE product SET prod_prodcode = 'G-1' WHERE prod_code = %1", m_goods[0]),
         {m_goods[0], m_goods[1]},
         "product"},
        {"a fee state kept",
         arg("INSERT INTO product_fee_state (prod_code, fstate_date) VALUES (%1, '2024-01-01')", m_goods[2]),
         {m_goods[2]},
         "product_fee_state"},
    };
    for (const bool recursive : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (recursive ? ", recursive triggers on" : ""));
            exec(QStringLiteral("SAVEPOINT test_case"));
            const std::optional<qint64> before = counter();
            const qint64 written = TableChanges::read().of(QString::fromLatin1(c.table));
            ASSERT_TRUE(before);
            exec(recursive ? QStringLiteral("PRAGMA recursive_triggers = ON")
                           : QStringLiteral("PRAGMA recursive_triggers = OFF"));
            exec(c.write);
            EXPECT_EQ(c.goods, stampedSince(*before));
            EXPECT_GT(TableChanges::read().of(QString::fromLatin1(c.table)), written) << "the table's write was not counted";
            exec(QStringLiteral("ROLLBACK TO test_case"));
            exec(QStringLiteral("RELEASE test_case"));
        }
    }
    exec(QStringLiteral("PRAGMA recursive_triggers = OFF"));
}

// The counter of the stamps is a row of its own: deleting stamps, even the highest, never lowers the next
// stamp below one given; a counter row another tool deleted, or set out of its range or to another type (the
// highest integer, whose next would be a real), starts again at 1 and takes away every stamp at or above it,
// so that the stamps stand below the counter and stay plain integers from then on.
TEST_F(GoodsChangeTest, TheCounterNeverGoesBackBelowAStampThatStandsAndStaysAnInteger)
{
    const auto touch = [&](size_t goods) {
        exec(QStringLiteral("UPDATE product SET prod_stand = prod_stand || 'x' WHERE prod_code = ?"), {m_goods[goods]});
    };
    const auto stampOf = [](qint64 goods) {
        return DBGetValue(QStringLiteral("SELECT gchange_stamp FROM goods_change WHERE prod_code = ?"), {goods});
    };
    const auto typeOfStamps = [] {
        return DBGetValue(QStringLiteral("SELECT group_concat(DISTINCT typeof(gchange_stamp)) FROM goods_change")).toString();
    };
    touch(0);
    touch(1);
    const qint64 high = stampOf(m_goods[1]).toLongLong();
    ASSERT_EQ(std::optional<qint64>(high), counter());

    exec(QStringLiteral("DELETE FROM goods_change"));
    touch(2);
    EXPECT_GT(stampOf(m_goods[2]).toLongLong(), high) << "stamps deleted lowered the next stamp";

    struct Planted {
        const char* name;
        const char* value;
    };
    for (const Planted p : {Planted{"the highest integer", "9223372036854775807"}, Planted{"a real", "1e30"},
                            Planted{"a text", "'viel'"}, Planted{"below zero", "-5"}, Planted{"the row taken away", nullptr}}) {
        SCOPED_TRACE(p.name);
        touch(3);
        if (p.value) {
            exec(QStringLiteral("UPDATE table_change SET tchange_count = %1 WHERE tchange_table = 'goods_change'")
                     .arg(QLatin1String(p.value)));
            EXPECT_FALSE(counter()) << "a counter out of its range is no counter to believe";
        } else {
            exec(QStringLiteral("DELETE FROM table_change WHERE tchange_table = 'goods_change'"));
        }
        touch(0);
        EXPECT_EQ(std::optional<qint64>(1), counter());
        EXPECT_EQ(QVariant(1), stampOf(m_goods[0]));
        EXPECT_EQ(QString(), stampOf(m_goods[3]).toString()) << "a stamp above the counter stands";
        touch(1);
        touch(1);
        EXPECT_EQ(std::optional<qint64>(3), counter());
        EXPECT_EQ(QStringLiteral("integer"), typeOfStamps());
        EXPECT_EQ(QSet<qint64>{m_goods[1]}, stampedSince(1));
    }
}

}  // namespace

namespace {

// Another tool drops triggers of the stamps and of the counts while the program runs: the marks say they cannot
// be believed until the program's next save, which makes them again, as the program makes them, in its own
// transaction; that save is stamped and counted already.
TEST_F(GoodsChangeTest, ASaveMakesDroppedTriggersOfTheMarksAgain)
{
    ASSERT_TRUE(TableChanges::standing().whole);
    const QStringList dropped{QStringLiteral("product_move_change_update"), QStringLiteral("site_change_insert"),
                              QStringLiteral("product_fee_state_change_delete")};
    {
        OtherPc tool(dbPath());
        for (const QString& trigger : dropped)
            tool.exec(qPrintable(QStringLiteral("DROP TRIGGER ") + trigger));
    }
    EXPECT_FALSE(TableChanges::standing().whole);
    const std::optional<qint64> before = counter();
    ASSERT_TRUE(before);
    const qint64 move = MovementBuilder(m_goods[2]).insert();
    EXPECT_TRUE(TableChanges::standing().whole);
    EXPECT_EQ(QSet<qint64>{m_goods[2]}, stampedSince(*before));
    for (const QString& trigger : dropped)
        EXPECT_EQ(1,
                  DBGetValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {trigger})
                      .toInt())
            << trigger.toStdString();
    exec(QStringLiteral("UPDATE product_move SET pmove_in_count = 5 WHERE pmove_code = ?"), {move});
    EXPECT_EQ(QSet<qint64>{m_goods[2]}, stampedSince(*before));
}

}  // namespace
