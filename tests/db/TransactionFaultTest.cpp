#include <sqlite3.h>

#include <memory>

#include <QDir>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/Recordset.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/WriteFaultVfs.h"

namespace {

// The program's connection writes through a file layer that fails a chosen write.
class TransactionFaultTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
        DBTerminate();
        m_vfs = std::make_unique<WriteFaultVfs>();
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    }
    void TearDown() override
    {
        DBTerminate();
        m_vfs.reset();
        DbFixture::TearDown();
    }

    static void insert(const char* value)
    {
        DBExecute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {QString::fromLatin1(value)},
                  DBExecOption::Raise | DBExecOption::NoMessage);
    }
    static QStringList stored()
    {
        QStringList values;
        Recordset rs;
        if (DBOpenRecordset(rs, QStringLiteral("SELECT a FROM t ORDER BY rowid")) < 0)
            return {QStringLiteral("(read failed)")};
        for (; !rs.eof(); rs.moveNext())
            values.append(rs.field("a").toString());
        return values;
    }

    std::unique_ptr<WriteFaultVfs> m_vfs;
};

// After a failed write the engine rolls the transaction back by itself; a loop that goes on writes none
// of its later rows outside the transaction.
TEST_F(TransactionFaultTest, StatementsAfterTheEngineEndedTheTransactionAreRefused)
{
    const struct {
        const char* name;
        int resultCode;
    } cases[] = {
        {"input/output error", SQLITE_IOERR_WRITE},
        {"full disk", SQLITE_FULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DBTransaction transaction;
            m_vfs->failWrite(1, c.resultCode);
            EXPECT_THROW(insert("A"), AppError);
            ASSERT_TRUE(m_vfs->failed());
            ASSERT_NE(0, sqlite3_get_autocommit(DBNativeHandle())) << "the engine kept the transaction";

            EXPECT_THROW(insert("B"), AppError);
            EXPECT_THROW(DBGetCount(QStringLiteral("t")), AppError);
            EXPECT_THROW(DBTransaction nested, AppError);
            EXPECT_THROW(transaction.commit(), AppError);
            EXPECT_FALSE(transaction.isActive());
            EXPECT_THROW(insert("C"), AppError) << "refused until the scope ends";
        }
        EXPECT_EQ(QStringList(), stored());
        // Outside the scope the connection works again.
        insert("D");
        EXPECT_EQ(QStringList{QStringLiteral("D")}, stored());
        DBExecute(QStringLiteral("DELETE FROM t"));
    }
}

// A write that the disk fails is told in the user's words, naming the database file and what to do: before,
// the clerk read the engine's "disk I/O error".
TEST_F(TransactionFaultTest, AWriteTheDiskFailedIsToldNamingTheFile)
{
    m_vfs->failWrite(1, SQLITE_IOERR_WRITE);
    QString told;
    try {
        DBTransaction transaction;
        insert("A");
        transaction.commit();
    } catch (const AppError& error) {
        told = error.description();
    }
    ASSERT_TRUE(m_vfs->failed());
    EXPECT_TRUE(told.contains(QStringLiteral("파일) ") + QDir::toNativeSeparators(dbPath()) + QStringLiteral("\r\n")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("디스크나 네트워크에서 오류가 났습니다"))) << told.toStdString();
}

// An inner guard's savepoint sits in the outer transaction: when the engine ends it, both scopes refuse.
TEST_F(TransactionFaultTest, NestedScopeFailureEndsTheOuterScopeToo)
{
    {
        DBTransaction outer;
        insert("A");
        {
            DBTransaction inner;
            m_vfs->failWrite(1, SQLITE_IOERR_WRITE);
            // The first row's page is in the journal already; a large row needs pages of its own.
            EXPECT_THROW(DBExecute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {QString(20000, QLatin1Char('x'))},
                                   DBExecOption::Raise | DBExecOption::NoMessage),
                         AppError);
            ASSERT_TRUE(m_vfs->failed());
            EXPECT_THROW(inner.commit(), AppError);
        }
        EXPECT_THROW(insert("B"), AppError);
        EXPECT_THROW(outer.commit(), AppError);
    }
    EXPECT_EQ(QStringList(), stored());
}

// A write that fails without ending the transaction (the engine undid the one statement) leaves the
// scope usable: the caller decides, and a commit keeps the rows that were written.
TEST_F(TransactionFaultTest, ScopeGoesOnWhileTheEngineKeepsTheTransaction)
{
    DBTransaction transaction;
    insert("A");
    EXPECT_THROW(DBExecute(QStringLiteral("INSERT INTO t (b) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage),
                 AppError);
    insert("B");
    transaction.commit();
    EXPECT_EQ((QStringList{QStringLiteral("A"), QStringLiteral("B")}), stored());
}

}  // namespace
