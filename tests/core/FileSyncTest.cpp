// A file put in place under a new name: by the system's rename, and never in place of anything that
// stands under that name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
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

TEST(FileSyncTest, ARenameNeverTakesTheNameOfWhatStandsThere)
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral(".copy.part"));
        const QString to = dir.filePath(QStringLiteral("copy"));
        ASSERT_TRUE(writeFile(from, "complete"));
        if (c.stand) {
            ASSERT_TRUE(c.stand(to, dir.path()));
        }
        // What stands under the new name: its kind, where it links to, its bytes.
        const auto standing = [&] {
            const QFileInfo info(to);
            return std::tuple(info.exists() || info.isSymLink(), info.isSymLink(), info.isDir(), info.symLinkTarget(),
                              contents(to));
        };
        const auto before = standing();

        errno = 0;
        const bool renamed = FileSync::renameNew(from, to);
        const int error = errno;

        if (!c.stand) {
            EXPECT_TRUE(renamed);
            EXPECT_FALSE(QFileInfo::exists(from));
            EXPECT_EQ(QByteArray("complete"), contents(to));
            continue;
        }
        EXPECT_FALSE(renamed);
        EXPECT_EQ(EEXIST, error) << FileSync::failureReason(error, QStringLiteral("폴더")).toStdString();
        EXPECT_EQ(QByteArray("complete"), contents(from)) << "the file stands as it was";
        EXPECT_TRUE(before == standing()) << "what stood there stands as it was";
    }
}

}  // namespace
