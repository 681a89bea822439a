/*
 * Plays the network drive service from scripted answers, and makes or alters database files
 * through the program's own schema and SQLite code. A connection attempt is recorded before its
 * answer is chosen, so failed ones count too. An AppError in the helpers becomes a test failure
 * instead of leaving them.
 */
#include "StartupFakes.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/AppError.h"
#include "core/PasswordRule.h"
#include "core/modMsgBox.h"
#include "db/SqliteSupport.h"
#include "db/modSchema.h"
#include "masters/repo/UserRepo.h"

QString FakeNetDrive::connectNetDrive(const QString& networkPath, const QString& password, const QString& drive, bool retry)
{
    connects.push_back({networkPath, password, drive, retry});
    if (connectAnswer.isEmpty()) {
        // The service reports its own failure.
        MsgInfo(drive + QStringLiteral("드라이브 연결이 실패되었습니다."));
        return {};
    }
    // Runs before the answer goes back, so a folder or database it makes is there when the caller
    // looks.
    if (onConnect)
        onConnect();
    return connectAnswer;
}

void MakeDatabase(const QString& path, const QString& adminPassword)
{
    QDir().mkpath(QFileInfo(path).path());
    try {
        CreateNewDatabase(path, QString(),
                          {UserRepo::firstUserInsert(
                              FirstUser{QStringLiteral("admin"), HashPassword(adminPassword), QStringLiteral("관리자")})});
    } catch (const AppError& e) {
        FAIL() << "the test database could not be made: " << e.description().toStdString();
    }
}

void RunOnDatabase(const QString& path, const QStringList& statements)
{
    sqlite3* db = nullptr;
    try {
        db = SqliteSupport::openConnection(path, QString(), false, false, 1000);
        for (const QString& sql : statements) {
            SqliteSupport::Statement statement(db, sql, {});
            statement.step();
        }
    } catch (const AppError& e) {
        ADD_FAILURE() << "statement failed: " << e.description().toStdString();
    }
    // Reached after a failed statement too; db is still null if opening threw.
    if (db)
        sqlite3_close_v2(db);
}
