/*
 * Points the backup code at a throwaway database through the program's globals and the
 * BackupFolder setting, so a case only has to call modBackUp and look into m_backups. A case that
 * expects the closing dialog calls pressInDialog first, since the press is queued and runs once
 * the dialog shows. expectCopyHolds comes last or is followed by a new DBConnect, because it ends
 * with no database open.
 */
#pragma once
// The fixture of the backup cases: a database with a small table, the backup folder set, the clock fixed;
// the backup's pace and the program's state put back after each case.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "tools/modBackUp.h"
#include "ui/DialogService.h"

class BackupTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        modBackUp::resetForTests();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_sDBFile = dbPath();
        g_sDBPath = QFileInfo(dbPath()).absolutePath();
        m_backups = folder().filePath(QStringLiteral("backups"));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"), m_backups);
        // Copies are named by this clock: 2026-12-15 10:30:00 gives dbMain_20261215_103000.mdb.
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        exec(QStringLiteral("CREATE TABLE kept (n INTEGER)"));
        exec(QStringLiteral("INSERT INTO kept (n) VALUES (1), (2), (3)"));
    }
    void TearDown() override
    {
        // A case's pace may hold callbacks that capture its locals by reference, which are gone by
        // now.
        SetDBBackupPace({});
        Clock::reset();
        modBackUp::resetForTests();
        DbFixture::TearDown();
    }

    // Hidden files count too, so a partial copy left behind, whose name starts with a dot, shows
    // up here.
    QStringList backupFiles() const { return QDir(m_backups).entryList(QDir::Files | QDir::Hidden); }
    QString programFile() const { return folder().filePath(QStringLiteral("데이터압축.EXE")); }
    void makeBackupProgram() const
    {
        QFile f(programFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static void pressInDialog(int index)
    {
        // A negative index presses Esc; 0 to 3 click cmdResult_0 to cmdResult_3.
        DialogService::pushDriver([index](QDialog& d) {
            if (index < 0) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return;
            }
            auto* b = d.findChild<QPushButton*>(QStringLiteral("cmdResult_%1").arg(index));
            ASSERT_NE(nullptr, b);
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    // Opens a copy through the program's own open path and reads what it holds.
    static void expectCopyHolds(const QString& file, const QString& password, qlonglong rows)
    {
        ASSERT_TRUE(DBConnect(file, password, true, false)) << file.toStdString();
        EXPECT_EQ(QStringLiteral("ok"), DBGetValue(QStringLiteral("PRAGMA integrity_check")).toString());
        EXPECT_EQ(rows, DBGetValue(QStringLiteral("SELECT COUNT(*) FROM kept")).toLongLong());
        DBTerminate();
    }

    QString m_backups;
};
