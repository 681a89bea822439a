/*
 * Points the program's global state at a temporary folder for one test and lets go of it at the
 * end. Settings are read back through the current root and g_sAppTitle.
 */
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"

TestProgramFolder::TestProgramFolder()
{
    EXPECT_TRUE(m_dir.isValid());
    ProgramFolder::set(m_dir.path());
    SettingsStore::setRoot(m_dir.filePath(QStringLiteral(".settings")));
    AppState::reset();
    g_sAppTitle = AppState::applicationTitle();
    Clock::reset();
}

TestProgramFolder::~TestProgramFolder()
{
    // Runs before m_dir is destroyed, so the program folder is unset before its directory is
    // deleted.
    ProgramFolder::set({});
    Clock::reset();
}

QString TestProgramFolder::filePath(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QByteArray TestProgramFolder::settingsFileBytes()
{
    QFile file(QDir(SettingsStore::root()).filePath(g_sAppTitle + QStringLiteral(".ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
