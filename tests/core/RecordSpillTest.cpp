// Records kept for a later step: handed back whole and in their order, whether they stayed in memory,
// went to the temporary file or were cut by its blocks; and lost, as the caller is told, when the file
// cannot be made.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "core/RecordSpill.h"

namespace {

using Records = std::vector<std::pair<qint64, QByteArray>>;

Records readBack(RecordSpill& spill, bool* whole = nullptr)
{
    Records records;
    const bool ok = spill.read([&](qint64 key, QByteArrayView bytes) { records.emplace_back(key, bytes.toByteArray()); });
    if (whole)
        *whole = ok;
    return records;
}

TEST(RecordSpillTest, RecordsComeBackWholeAndInOrderFromMemoryAndFile)
{
    struct Case {
        const char* name;
        qsizetype memory;
        int count;
        qsizetype size;
    };
    const Case cases[] = {
        {"all in memory", 1 << 20, 50, 100},
        {"most in the file", 64, 500, 37},
        {"records longer than a block of the file", 1 << 10, 3, (1 << 20) + 5000},
        {"empty records", 16, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordSpill spill(c.memory);
        Records expected;
        for (int i = 0; i < c.count; ++i) {
            expected.emplace_back(qint64(i) * 7919 - 40000, QByteArray(c.size, char('a' + i % 26)));
            spill.add(expected.back().first, expected.back().second);
        }
        EXPECT_EQ(c.count, spill.count());
        bool whole = false;
        EXPECT_EQ(expected, readBack(spill, &whole));
        EXPECT_TRUE(whole);
        EXPECT_TRUE(spill.ok());
    }
}

TEST(RecordSpillTest, AFileThatCannotBeMadeLosesTheRecordsAndSaysSo)
{
    QTemporaryDir dir;
    // A folder that is a file.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    RecordSpill spill(64, notAFolder);
    for (int i = 0; i < 10; ++i)
        spill.add(i, QByteArray(40, 'x'));
    EXPECT_FALSE(spill.ok());
    bool whole = true;
    EXPECT_TRUE(readBack(spill, &whole).empty());
    EXPECT_FALSE(whole);
}

}  // namespace
