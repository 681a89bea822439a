#include <sqlite3.h>

#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/Recordset.h"
#include "db/SqliteSupport.h"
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

    /// The rows as another connection finds them in the file.
    QStringList storedInTheFile() const
    {
        QStringList values;
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT a FROM t ORDER BY rowid", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        } else {
            values.append(QStringLiteral("(read failed)"));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return values;
    }
    /// A clerk's save of one row; the failure it was told of, empty when saved.
    static QString save(const char* value)
    {
        try {
            DBTransaction transaction;
            insert(value);
            transaction.commit();
            return QString();
        } catch (const AppError& error) {
            return error.description().isEmpty() ? QStringLiteral("(no text)") : error.description();
        }
    }

    std::unique_ptr<WriteFaultVfs> m_vfs;
};

/// The statements the disk (or the share) refuses while it lives, with the result code.
class Refused {
public:
    Refused(std::vector<QByteArray> prefixes, int resultCode)
    {
        SqliteSupport::refuseStatementsForTests([prefixes, resultCode](const char* sql) {
            const QByteArray text(sql);
            for (const QByteArray& prefix : prefixes)
                if (text.startsWith(prefix))
                    return resultCode;
            return SQLITE_OK;
        });
    }
    ~Refused() { SqliteSupport::refuseStatementsForTests({}); }
    Refused(const Refused&) = delete;
    Refused& operator=(const Refused&) = delete;
};

// A save whose end the engine refuses is never taken as made: the clerk is told in Korean that nothing was
// saved, nothing of it reaches the file, and the next save (once the disk answers again) is in the file,
// never written into a transaction that was left open.
TEST_F(TransactionFaultTest, ASaveIsAcknowledgedOnlyOnceItIsInTheFile)
{
    const struct {
        const char* name;
        std::vector<QByteArray> refused;
        bool nested;
    } cases[] = {
        {"the commit refused", {"COMMIT"}, false},
        {"the commit and the rollback refused", {"COMMIT", "ROLLBACK"}, false},
        {"an inner guard's release and its undoing refused", {"RELEASE", "ROLLBACK TO"}, true},
        {"an inner guard's release and every rollback refused", {"RELEASE", "ROLLBACK"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString told;
        {
            const Refused refused(c.refused, SQLITE_IOERR);
            if (!c.nested) {
                told = save("A");
            } else {
                try {
                    DBTransaction outer;
                    insert("A");
                    {
                        DBTransaction inner;
                        insert("B");
                        inner.commit();
                    }
                    outer.commit();
                } catch (const AppError& error) {
                    told = error.description();
                }
            }
        }
        EXPECT_TRUE(told.contains(QStringLiteral("저장하지 않았습니다"))) << told.toStdString();
        EXPECT_EQ(QStringList(), storedInTheFile());
        EXPECT_FALSE(DBInTransaction()) << "a transaction was left open";
        EXPECT_EQ(QString(), save("C"));
        EXPECT_EQ(QStringList{QStringLiteral("C")}, storedInTheFile()) << "the next save is not in the file";
        DBExecute(QStringLiteral("DELETE FROM t"));
    }
}

// A save never becomes part of a transaction that no save opened (a read left open on the program's
// connection), even where that one's end is refused: it is in the file when it returns.
TEST_F(TransactionFaultTest, ASaveNeverNestsIntoATransactionNoSaveOpened)
{
    for (const bool rollbackRefused : {false, true}) {
        SCOPED_TRACE(rollbackRefused ? "its rollback refused" : "its rollback goes through");
        DBExecute(QStringLiteral("BEGIN"));
        DBGetValue(QStringLiteral("SELECT count(*) FROM t"));
        ASSERT_TRUE(DBInTransaction());
        {
            std::optional<Refused> refused;
            if (rollbackRefused)
                refused.emplace(std::vector<QByteArray>{"ROLLBACK"}, SQLITE_IOERR);
            EXPECT_EQ(QString(), save("A"));
        }
        EXPECT_EQ(QStringList{QStringLiteral("A")}, storedInTheFile());
        EXPECT_FALSE(DBInTransaction());
        DBExecute(QStringLiteral("DELETE FROM t"));
    }
}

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
