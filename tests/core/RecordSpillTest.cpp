// Records kept for a later step: handed back whole and in their order, whether they stayed in memory,
// went to the temporary file or were cut by its frames; never readable in the file; and lost, as the
// caller is told, when the file cannot be made or was changed by another.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "core/RecordSpill.h"
#include "support/OpenFilesIn.h"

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

/// Records of texts as an encrypted database holds them, to be found in the file if they reach it.
Records ledgerRecords(int count)
{
    Records records;
    for (int i = 0; i < count; ++i)
        records.emplace_back(
            qint64(0x0123456789AB) + i,
            QStringLiteral("월당|2009-05-%1|현장 %2|거래처 %3|30000.5").arg(10 + i % 20).arg(i % 7).arg(i % 11).toUtf8());
    return records;
}

/// The bytes of the one file the spill holds open in the folder; empty (with a failure) when it holds
/// none or several.
QByteArray spillFile(const QString& folder)
{
    const QStringList files = OpenFilesIn(folder);
    if (files.size() != 1) {
        ADD_FAILURE() << files.size() << " files open in the folder";
        return {};
    }
    QFile file(files.front());
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << qPrintable(file.errorString());
        return {};
    }
    return file.readAll();
}

TEST(RecordSpillTest, TheFileHoldsNothingOfTheRecordsReadably)
{
    QTemporaryDir dir;
    const Records records = ledgerRecords(3000);
    RecordSpill spill(4096, dir.path());
    qsizetype recordBytes = 0;
    for (const auto& [key, bytes] : records) {
        spill.add(key, bytes);
        recordBytes += bytes.size();
    }
    const QByteArray file = spillFile(dir.path());
    ASSERT_GT(file.size(), recordBytes - 4096) << "the records went to the file";
    for (const char* text : {"2009-05-1", "월당", "현장", "거래처", "30000.5"})
        EXPECT_FALSE(file.contains(QByteArray(text))) << text;
    // Nor any key (eight bytes, little-endian) nor any record's bytes.
    for (const auto& [key, bytes] : {records.front(), records[1500], records.back()}) {
        QByteArray keyBytes;
        for (int i = 0; i < 8; ++i)
            keyBytes.append(char(quint64(key) >> (8 * i)));
        EXPECT_FALSE(file.contains(keyBytes)) << key;
        EXPECT_FALSE(file.contains(bytes.right(12))) << bytes.constData();
    }
    bool whole = false;
    EXPECT_EQ(records, readBack(spill, &whole));
    EXPECT_TRUE(whole);
}

// Equal records in frames of their own are sealed apart: no two frames of the file agree in their
// encrypted bytes more than unrelated bytes do, as they would where frames share a nonce (and then the
// file would give away where and how the records differ).
TEST(RecordSpillTest, EqualFramesAreUnrelatedInTheFile)
{
    QTemporaryDir dir;
    constexpr qsizetype kMemory = 4096;
    constexpr int kFrames = 8;
    RecordSpill spill(kMemory, dir.path());
    // With its head (key and size, 12 bytes) a record fills the memory: each is written as one frame.
    const QByteArray record(kMemory - 12, 'x');
    for (int i = 0; i < kFrames; ++i)
        spill.add(42, record);
    const QByteArray file = spillFile(dir.path());
    // A frame: the size of its plain bytes (4 bytes, little-endian), those bytes encrypted, a tag of 16.
    std::vector<QByteArray> sealed;
    for (qsizetype at = 0; at + 4 <= file.size();) {
        quint32 size = 0;
        for (int i = 0; i < 4; ++i)
            size |= quint32(quint8(file[at + i])) << (8 * i);
        sealed.push_back(file.mid(at + 4, qsizetype(size)));
        at += 4 + qsizetype(size) + 16;
    }
    ASSERT_EQ(size_t(kFrames), sealed.size());
    for (size_t a = 0; a < sealed.size(); ++a) {
        ASSERT_EQ(kMemory, sealed[a].size()) << a;
        for (size_t b = a + 1; b < sealed.size(); ++b) {
            // Unrelated bytes agree at about one place in 256.
            qsizetype agreeing = 0;
            for (qsizetype i = 0; i < kMemory; ++i)
                agreeing += sealed[a][i] == sealed[b][i];
            EXPECT_LT(agreeing, kMemory / 16) << "frames " << a << " and " << b;
        }
    }
    bool whole = false;
    EXPECT_EQ(Records(kFrames, {42, record}), readBack(spill, &whole));
    EXPECT_TRUE(whole);
}

// A file changed by anyone else while the spill holds it (a byte changed, cut short, bytes added)
// gives nothing changed back: the records read as lost.
TEST(RecordSpillTest, AFileChangedByAnotherReadsAsLost)
{
    struct Change {
        const char* name;
        std::function<void(QFile&)> apply;
    };
    const Change changes[] = {
        {"a byte of the middle changed",
         [](QFile& f) {
             const qint64 middle = f.size() / 2;
             f.seek(middle);
             char byte = 0;
             f.getChar(&byte);
             f.seek(middle);
             f.putChar(char(byte ^ 0x20));
         }},
        {"the last byte changed",
         [](QFile& f) {
             f.seek(f.size() - 1);
             char byte = 0;
             f.getChar(&byte);
             f.seek(f.size() - 1);
             f.putChar(char(byte ^ 0x01));
         }},
        {"cut short", [](QFile& f) { f.resize(f.size() - 100); }},
        {"bytes added",
         [](QFile& f) {
             f.seek(f.size());
             f.write(QByteArray(64, 'x'));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        QTemporaryDir dir;
        const Records records = ledgerRecords(500);
        RecordSpill spill(1000, dir.path());
        for (const auto& [key, bytes] : records)
            spill.add(key, bytes);
        const QStringList files = OpenFilesIn(dir.path());
        ASSERT_EQ(1, files.size());
        QFile file(files.front());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        change.apply(file);
        file.close();
        bool whole = true;
        const Records back = readBack(spill, &whole);
        EXPECT_FALSE(whole);
        EXPECT_LT(back.size(), records.size());
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(records[i], back[i]) << "no record comes back changed";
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
