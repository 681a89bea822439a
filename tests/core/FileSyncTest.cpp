// A file put in place under a new name: by the system's rename, and never in place of anything that
// stands under that name, on every kind of file system the program meets; a refusal of the system is
// the rename's, and leaves both names as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <tuple>

#include "core/FileSync.h"

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::NewOnly) && file.write(bytes) == bytes.size();
}

/// The file's number on its disk (0 when nothing stands there): a file renamed keeps it, a copy does not.
ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

/// A kind of file system, by the calls it lacks.
struct FileSystem {
    const char* name;
    bool keepingRename;  // renames that keep what stands (RENAME_NOREPLACE)
    bool secondNames;    // second names of a file (links)
};
const FileSystem kFileSystems[] = {
    {"a file system with renames that keep what stands", true, true},
    {"a file system without them", false, true},
    {"a file system without them and without second names (some network shares)", false, false},
};

/// The calls of such a file system: the ones it lacks answer as such a system answers, the others are
/// the system's.
FileSync::RenameCalls callsOf(const FileSystem& fs)
{
    FileSync::RenameCalls calls;
    if (!fs.keepingRename)
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EINVAL;
            return -1;
        };
    if (!fs.secondNames)
        calls.link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
    return calls;
}

class FileSyncTest : public testing::Test {
protected:
    void TearDown() override { FileSync::setRenameCallsForTests({}); }
};

TEST_F(FileSyncTest, ARenameNeverTakesTheNameOfWhatStandsThere)
{
    struct Case {
        const char* name;
        // Puts what stands under the new name; nullptr: nothing does.
        std::function<bool(const QString& target, const QString& folder)> stand;
    };
    const Case cases[] = {
        {"nothing", nullptr},
        {"a file", [](const QString& target, const QString&) { return writeFile(target, "standing"); }},
        {"a link to a file",
         [](const QString& target, const QString& folder) {
             return writeFile(folder + QStringLiteral("/elsewhere"), "standing")
                    && QFile::link(QStringLiteral("elsewhere"), target);
         }},
        {"a link to nothing", [](const QString& target, const QString&) { return QFile::link(QStringLiteral("gone"), target); }},
        {"an empty folder", [](const QString& target, const QString&) { return QDir().mkdir(target); }},
    };
    for (const FileSystem& fs : kFileSystems) {
        SCOPED_TRACE(fs.name);
        FileSync::setRenameCallsForTests(callsOf(fs));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QTemporaryDir dir;
            const QString from = dir.filePath(QStringLiteral(".copy.part"));
            const QString to = dir.filePath(QStringLiteral("copy"));
            ASSERT_TRUE(writeFile(from, "complete"));
            const ino_t written = inodeOf(from);
            if (c.stand) {
                ASSERT_TRUE(c.stand(to, dir.path()));
            }
            // What stands under the new name: its kind, where it links to, its bytes.
            const auto standing = [&] {
                const QFileInfo info(to);
                return std::tuple(info.exists() || info.isSymLink(), info.isSymLink(), info.isDir(), info.symLinkTarget(),
                                  contents(to), inodeOf(to));
            };
            const auto before = standing();
            const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

            errno = 0;
            const FileSync::Renamed renamed = FileSync::renameNew(from, to);
            const int error = errno;

            if (!c.stand) {
                EXPECT_EQ(FileSync::Renamed::Yes, renamed);
                EXPECT_FALSE(QFileInfo::exists(from));
                EXPECT_EQ(QByteArray("complete"), contents(to));
                EXPECT_EQ(written, inodeOf(to)) << "the file was copied, not renamed";
                continue;
            }
            EXPECT_EQ(FileSync::Renamed::No, renamed);
            EXPECT_EQ(EEXIST, error) << FileSync::failureReason(error, QStringLiteral("폴더")).toStdString();
            EXPECT_EQ(QByteArray("complete"), contents(from)) << "the file stands as it was";
            EXPECT_TRUE(before == standing()) << "what stood there stands as it was";
            EXPECT_EQ(entriesBefore, QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << "nothing was left behind";
        }
    }
}

// Where the system refuses a step of the rename, or another program puts its file under the new name
// in the middle of it, the system's reason reaches the caller, the file stands under its old name as it
// was, and nothing of the rename stands under the new one: only what the other program put there. When
// the system gave the new name but refuses to take the old one away, the caller is told that the file
// stands under both.
TEST_F(FileSyncTest, ARefusalOfTheSystemIsTheRenamesAndLeavesTheNamesAsTheyWere)
{
    const FileSystem& keeping = kFileSystems[0];
    const FileSystem& linking = kFileSystems[1];
    const FileSystem& plain = kFileSystems[2];
    /// Another program's file put under `to` by a rename of its own, which replaces what stands.
    const auto theirsOver = [](const char* to) {
        const QString theirs = QFileInfo(QFile::decodeName(to)).absolutePath() + QStringLiteral("/theirs.tmp");
        return writeFile(theirs, "theirs") && std::rename(QFile::encodeName(theirs).constData(), to) == 0;
    };
    const auto refusing = [](int error) {
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    struct Case {
        const char* name;
        const FileSystem& fs;
        // Changes the file system's calls; `to` is the new name.
        std::function<void(FileSync::RenameCalls& calls)> arrange;
        FileSync::Renamed renamed;
        int error;
        const char* underNewName;  // what stands under the new name then; null: nothing
    };
    const Case cases[] = {
        {"the rename refused for want of the right", keeping,
         [&](FileSync::RenameCalls& calls) {
             calls.renameNoReplace = refusing(EACCES);
             calls.link = [](const char*, const char*) -> int {
                 ADD_FAILURE() << "a refused rename was made another way";
                 return -1;
             };
         },
         FileSync::Renamed::No, EACCES, nullptr},
        {"the second name refused for want of the right", linking,
         [&](FileSync::RenameCalls& calls) {
             calls.link = refusing(EACCES);
             calls.makeNew = [](const char*) -> int {
                 ADD_FAILURE() << "a refused second name was made another way";
                 return -1;
             };
         },
         FileSync::Renamed::No, EACCES, nullptr},
        {"the old name not taken away", linking, [&](FileSync::RenameCalls& calls) { calls.unlink = refusing(EIO); },
         FileSync::Renamed::AlsoUnderOldName, EIO, "complete"},
        {"the new empty file refused in a read-only folder", plain,
         [&](FileSync::RenameCalls& calls) { calls.makeNew = refusing(EROFS); }, FileSync::Renamed::No, EROFS, nullptr},
        {"the rename over the empty file refused", plain, [&](FileSync::RenameCalls& calls) { calls.rename = refusing(EXDEV); },
         FileSync::Renamed::No, EXDEV, nullptr},
        {"another program's file put under the name just before the empty file", plain,
         [&](FileSync::RenameCalls& calls) {
             calls.makeNew = [&, system = FileSync::systemRenameCalls().makeNew](const char* to) {
                 EXPECT_TRUE(theirsOver(to));
                 return system(to);
             };
         },
         FileSync::Renamed::No, EEXIST, "theirs"},
        {"another program's file renamed over the empty file", plain,
         [&](FileSync::RenameCalls& calls) {
             calls.makeNew = [&, system = FileSync::systemRenameCalls().makeNew](const char* to) {
                 const int fd = system(to);
                 EXPECT_TRUE(theirsOver(to));
                 return fd;
             };
         },
         FileSync::Renamed::No, EEXIST, "theirs"},
        {"another program's file renamed over the empty file, and the rename refused", plain,
         [&](FileSync::RenameCalls& calls) {
             calls.rename = [&](const char*, const char* to) {
                 EXPECT_TRUE(theirsOver(to));
                 errno = EIO;
                 return -1;
             };
         },
         FileSync::Renamed::No, EIO, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral(".copy.part"));
        const QString to = dir.filePath(QStringLiteral("copy"));
        ASSERT_TRUE(writeFile(from, "complete"));
        const ino_t written = inodeOf(from);
        FileSync::RenameCalls calls = callsOf(c.fs);
        c.arrange(calls);
        FileSync::setRenameCallsForTests(calls);

        errno = 0;
        const FileSync::Renamed renamed = FileSync::renameNew(from, to);
        const int error = errno;
        FileSync::setRenameCallsForTests({});

        EXPECT_EQ(c.renamed, renamed);
        EXPECT_EQ(c.error, error) << FileSync::failureReason(error, QStringLiteral("폴더")).toStdString();
        EXPECT_EQ(QByteArray("complete"), contents(from)) << "the file stands under its old name as it was";
        EXPECT_EQ(written, inodeOf(from));
        QStringList expected{QStringLiteral(".copy.part")};
        if (c.underNewName) {
            expected.append(QStringLiteral("copy"));
            EXPECT_EQ(QByteArray(c.underNewName), contents(to));
            EXPECT_EQ(renamed == FileSync::Renamed::AlsoUnderOldName, inodeOf(to) == written) << "one file under two names";
        }
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        expected.sort();
        EXPECT_EQ(expected, left) << "nothing else was left behind";
    }
}

}  // namespace
