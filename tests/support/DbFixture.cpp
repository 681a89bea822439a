/*
 * Gives each test a newly created database with the program's connection open on it, and a
 * separate raw SQLite connection to play a second user of the file. DbFixture and QueryPlanSteps
 * go through the program's database layer, while OtherPc calls SQLite directly and so shares none
 * of that layer's state.
 */
#include "support/DbFixture.h"

// Must precede the include: sqlite3.h declares sqlite3_key only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "core/AppError.h"
#include "db/Recordset.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"

void DbFixture::SetUp()
{
    SetDBBusyTimeout(20);
    // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs.
    ASSERT_NO_THROW(CreateNewDatabase(dbPath(), QString()));
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
}

void DbFixture::TearDown()
{
    DBTerminate();
    SetDBBusyTimeout(3000);
}

void DbFixture::exec(const QString& sql, const QVariantList& values)
{
    try {
        DBExecute(sql, values, DBExecOption::Raise);
    } catch (const AppError& error) {
        ADD_FAILURE() << "statement failed: " << sql.toStdString() << ": " << error.description().toStdString();
    }
}

QStringList QueryPlanSteps(const QString& sql, const QVariantList& values)
{
    Recordset rs;
    EXPECT_GT(DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values), 0) << sql.toStdString();
    QStringList steps;
    for (; !rs.eof(); rs.moveNext())
        steps.append(rs.field("detail").toString());
    CloseRecordset(rs);
    return steps;
}

OtherPc::OtherPc(const QString& path, const QString& password)
{
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr));
    // The key has to be set before the first statement reads the file.
    if (!password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(m_db, key.constData(), int(key.size()));
    }
}

OtherPc::~OtherPc()
{
    sqlite3_close(m_db);
}

void OtherPc::exec(const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    // The message stays null on success, and sqlite3_free accepts null.
    EXPECT_EQ(SQLITE_OK, rc) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
}

int OtherPc::tryExec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}
