#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <gtest/gtest.h>

#include "support/TestProgramFolder.h"

struct sqlite3;

/// A fresh database for each test: a temporary program folder, a new installation's database made by
/// the schema code, and the program's connection open on it (read-write, no statement log).
class DbFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs statements on the program's connection and fails the test when one fails.
    void exec(const QString& sql, const QVariantList& values = {});

    QString dbPath() const { return m_folder.filePath(QStringLiteral("dbMain.mdb")); }
    const TestProgramFolder& folder() const { return m_folder; }

private:
    TestProgramFolder m_folder;
};

/// The steps of the engine's plan for a statement on the program's connection ("EXPLAIN QUERY PLAN"),
/// one detail each; a statement the engine refuses fails the test and gives none.
QStringList QueryPlanSteps(const QString& sql, const QVariantList& values = {});

/// A second connection to the same file, as another PC would hold it.
class OtherPc {
public:
    explicit OtherPc(const QString& path, const QString& password = {});
    ~OtherPc();
    OtherPc(const OtherPc&) = delete;
    OtherPc& operator=(const OtherPc&) = delete;
    /// Runs a statement; fails the test when it fails.
    void exec(const char* sql);
    /// Runs a statement and returns the engine's result code (SQLITE_OK when it ran), judging nothing.
    int tryExec(const char* sql);

private:
    sqlite3* m_db = nullptr;
};
