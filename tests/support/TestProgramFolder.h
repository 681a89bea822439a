#pragma once
#include <QString>
#include <QTemporaryDir>

/// A temporary program folder for one test: the program folder, the settings store and the login state
/// point into it while the object lives; the clock is back on the system time.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    QString path() const { return m_dir.path(); }
    /// A path below the program folder.
    QString filePath(const QString& relative) const;
    /// The bytes of the settings file of the application g_sAppTitle ("" when there is none).
    static QByteArray settingsFileBytes();

private:
    QTemporaryDir m_dir;
};
