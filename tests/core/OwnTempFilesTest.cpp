// What a run of the program left in the temporary folder when it was killed (the rows a report's reads kept,
// the records a computation spilled) is removed at a later start, and nothing else is: not what a running
// process holds, not another program's, not another user's, and nothing that a link leads to.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <unistd.h>

#include "core/OwnTempFiles.h"

namespace {

/// The id of a process that has ended.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    EXPECT_TRUE(process.waitForStarted());
    const qint64 pid = process.processId();
    EXPECT_TRUE(process.waitForFinished());
    return pid;
}

/// A folder with a file in it.
void makeFolder(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    QFile file(QDir(path).filePath(QStringLiteral("rows.db")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(4, file.write("rows"));
}

void makeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(7, file.write("spilled"));
}

TEST(OwnTempFilesTest, OnlyWhatAProcessThatNoLongerRunsLeftIsRemoved)
{
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(temp.isValid() && elsewhere.isValid());
    const QString ended = QString::number(endedProcess());
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const QString running = QString::number(sleeper.processId());
    const auto at = [&temp](const QString& name) { return temp.filePath(name); };

    // Made as the program makes them, by this process (which runs) and, renamed, by one that has ended.
    QTemporaryDir own(OwnTempFiles::nameTemplate(QStringLiteral("kept"), temp.path()));
    ASSERT_TRUE(own.isValid());
    QTemporaryFile ownFile(OwnTempFiles::nameTemplate(QStringLiteral("spill"), temp.path()));
    ASSERT_TRUE(ownFile.open());
    const QString ownName = QFileInfo(own.path()).fileName();
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(ownName.startsWith(QStringLiteral("equip-kept-") + ownPid + QLatin1Char('-'))) << ownName.toStdString();
    const QString endedsOwn = QString(ownName).replace(ownPid, ended);
    makeFolder(at(endedsOwn));

    makeFolder(at(QStringLiteral("equip-kept-%1-aB3dE9").arg(ended)));
    makeFile(at(QStringLiteral("equip-spill-%1-Zx81Qw").arg(ended)));
    // A link in the folder of a process that ended, to a folder elsewhere.
    makeFolder(elsewhere.filePath(QStringLiteral("kept")));
    const QString withLink = at(QStringLiteral("equip-kept-%1-link01").arg(ended));
    makeFolder(withLink);
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("kept")), QDir(withLink).filePath(QStringLiteral("rows"))));
    const QStringList removed{endedsOwn, QStringLiteral("equip-kept-%1-aB3dE9").arg(ended),
                              QStringLiteral("equip-spill-%1-Zx81Qw").arg(ended), QFileInfo(withLink).fileName()};

    // A running process's, another program's and names that are not the program's.
    makeFolder(at(QStringLiteral("equip-kept-%1-Qw12er").arg(running)));
    makeFile(at(QStringLiteral("equip-spill-%1-Qw12er").arg(running)));
    QStringList stay{QFileInfo(own.path()).fileName(), QFileInfo(ownFile.fileName()).fileName(),
                     QStringLiteral("equip-kept-%1-Qw12er").arg(running), QStringLiteral("equip-spill-%1-Qw12er").arg(running)};
    for (const QString& name : {QStringLiteral("EquipCenter-aB3dE9"), QStringLiteral("other-kept-%1-aB3dE9").arg(ended),
                                QStringLiteral("equip-kept-%1").arg(ended), QStringLiteral("equip-kept-%1-aB3dE9.bak").arg(ended),
                                QStringLiteral("equip-kept-x%1-aB3dE9").arg(ended)}) {
        makeFolder(at(name));
        stay << name;
    }
    // A link under the name of an ended process's folder is no folder of the program: it stays, and what it
    // leads to.
    const QString linkName = QStringLiteral("equip-kept-%1-linked").arg(ended);
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("kept")), at(linkName)));
    stay << linkName;
    // Another user's, where the test may give a folder to another user.
    if (::geteuid() == 0) {
        const QString others = QStringLiteral("equip-kept-%1-nobody").arg(ended);
        makeFolder(at(others));
        ASSERT_EQ(0, ::chown(QFile::encodeName(at(others)).constData(), 65534, 65534));
        stay << others;
    }

    EXPECT_EQ(removed.size(), OwnTempFiles::removeLeftBehind(temp.path()));
    for (const QString& name : removed)
        EXPECT_FALSE(QFileInfo::exists(at(name)) || QFileInfo(at(name)).isSymLink()) << name.toStdString();
    for (const QString& name : stay)
        EXPECT_TRUE(QFileInfo::exists(at(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("kept/rows.db")))) << "a link was followed";
    EXPECT_EQ(0, OwnTempFiles::removeLeftBehind(temp.path())) << "removed again";
    sleeper.kill();
    sleeper.waitForFinished();
}

}  // namespace
