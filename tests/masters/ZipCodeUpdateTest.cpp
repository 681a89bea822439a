// The zip-code database update: archives served from a loopback HTTP server and from a file address.
// A good archive replaces the database; a bad or hostile one changes nothing, writes nothing beside it
// and says so.
#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "db/SideDatabase.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/PostRepo.h"
#include "masters/windows/ZipCodeUpdater.h"
#include "masters/windows/frmZipcode.h"
#include "ui/DialogService.h"
#include "ui/ZipCodeLookup.h"
#include "ui/ZipCodeWindow.h"
#include "support/QtWarnings.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/builders/PostDatabaseBuilder.h"

namespace {

using Result = ZipCodeUpdater::Result;

const QString kDone = QStringLiteral("우편번호 최신 업그레이드가 정상적으로 완료 되었습니다.");
const QString kFailed = QStringLiteral("우편번호 최신 업그레이드 실패하였습니다.");

/// One entry of a test archive.
struct Entry {
    enum Kind { File, Folder, SymLink };
    Entry(QString entryName, QByteArray entryData, Kind entryKind = File, QString entryLinkTarget = QString())
        : name(std::move(entryName)), data(std::move(entryData)), kind(entryKind), linkTarget(std::move(entryLinkTarget))
    {
    }
    QString name;
    QByteArray data;
    Kind kind = File;
    QString linkTarget;
};

/// A zip archive of the entries, written with libarchive exactly as named (no name is cleaned).
QByteArray zipOf(const std::vector<Entry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    QByteArray out(4 << 20, '\0');
    size_t used = 0;
    EXPECT_EQ(ARCHIVE_OK, archive_write_open_memory(a, out.data(), size_t(out.size()), &used));
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_perm(entry, 0644);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
            break;
        case Entry::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case Entry::SymLink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
            break;
        }
        EXPECT_EQ(ARCHIVE_OK, archive_write_header(a, entry));
        if (e.kind == Entry::File && !e.data.isEmpty()) {
            EXPECT_EQ(e.data.size(), archive_write_data(a, e.data.constData(), size_t(e.data.size())));
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(qsizetype(used));
    return out;
}

/// A small HTTP server on loopback that answers one path with a body (200) and everything else 404.
/// With cutShort it announces more bytes than it sends and hangs up.
class LoopbackServer : public QObject {
public:
    LoopbackServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void serve(const QByteArray& body, bool cutShort = false)
    {
        m_body = body;
        m_cutShort = cutShort;
    }
    QStringList requests;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QByteArray path = pending.split(' ').value(1);
        requests.append(QString::fromLatin1(path));
        QByteArray reply;
        if (path == ZipCodeUpdater::kArchivePath && !m_body.isNull()) {
            const QByteArray body = m_cutShort ? m_body.left(m_body.size() / 2) : m_body;
            reply = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + QByteArray::number(m_body.size())
                    + "\r\nConnection: close\r\n\r\n" + body;
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_body;
    bool m_cutShort = false;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

class ZipCodeUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterZipCodeWindow();
        oldDb = PostDatabaseBuilder()
                    .row(QStringLiteral("135080"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼동"))
                    .bytes();
        writeFile(dbsFile(QStringLiteral("dbPost.mdb")), oldDb);
        newDb = PostDatabaseBuilder()
                    .row(QStringLiteral("06234"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼동"))
                    .row(QStringLiteral("06235"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼1동"))
                    .bytes();
    }
    void TearDown() override { ZipCodeWindowFactory::set({}); }

    QString dbsFile(const QString& name) const { return folder.filePath(QStringLiteral("DBS/") + name); }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList dbsFolderEntries() const
    {
        return QDir(folder.filePath(QStringLiteral("DBS")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // The zip codes the lookup finds for a word now.
    QStringList codesFound(const QString& word)
    {
        QStringList codes;
        const std::unique_ptr<SideDatabase> db = SideDatabase::open(dbsFile(QStringLiteral("dbPost.mdb")));
        for (const PostRow& r : PostRepo::search(db.get(), word))
            codes.append(r.ZIPCODE);
        return codes;
    }
    void setServer(const QString& address)
    {
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"), address);
    }
    // Presses the update button in a shown window, answering the question with Yes.
    void updateFromWindow(int answer = vbYes)
    {
        DialogService::pushDriver([answer](QDialog& d) {
            testMessages().answer(answer);
            d.findChild<QPushButton*>(QStringLiteral("btnDBUpdate"))->click();
            d.reject();
        });
        QString zip;
        QString address;
        FindZipCode(QString(), zip, address);
    }

    TestProgramFolder folder;
    QByteArray oldDb;
    QByteArray newDb;
};

TEST_F(ZipCodeUpdateTest, GoodArchiveFromTheServerReplacesTheDatabase)
{
    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    EXPECT_EQ(Result::Replaced,
              ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath), folder.filePath(QStringLiteral("DBS"))));
    EXPECT_EQ(newDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
    EXPECT_EQ((QStringList{QStringLiteral("06234"), QStringLiteral("06235")}), codesFound(QStringLiteral("역삼")));
    // Neither the archive nor a temporary file stays behind.
    EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
}

TEST_F(ZipCodeUpdateTest, BadOrHostileArchivesChangeNothing)
{
    QByteArray noRows = PostDatabaseBuilder().bytes();
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        QByteArray raw;  // served as is when not empty
        Result expected;
    } cases[] = {
        {"an extra entry",
         {{QStringLiteral("dbPost.mdb"), newDb}, {QStringLiteral("readme.txt"), "hello"}},
         {},
         Result::ArchiveRefused},
        {"an extra entry before it",
         {{QStringLiteral("dbMain.mdb"), newDb}, {QStringLiteral("dbPost.mdb"), newDb}},
         {},
         Result::ArchiveRefused},
        {"a path out of the folder", {{QStringLiteral("../x"), "escaped"}}, {}, Result::ArchiveRefused},
        {"the file up one folder", {{QStringLiteral("../dbPost.mdb"), newDb}}, {}, Result::ArchiveRefused},
        {"the file in a folder",
         {{QStringLiteral("DBS/"), {}, Entry::Folder}, {QStringLiteral("DBS/dbPost.mdb"), newDb}},
         {},
         Result::ArchiveRefused},
        {"an absolute path", {{QStringLiteral("/tmp/dbPost.mdb"), newDb}}, {}, Result::ArchiveRefused},
        {"a symbolic link",
         {{QStringLiteral("dbPost.mdb"), {}, Entry::SymLink, QStringLiteral("/etc/passwd")}},
         {},
         Result::ArchiveRefused},
        {"another name", {{QStringLiteral("zipcode.mdb"), newDb}}, {}, Result::ArchiveRefused},
        {"an empty archive", {}, {}, Result::ArchiveRefused},
        {"no zip archive", {}, "this is not a zip archive at all", Result::ArchiveRefused},
        {"not a database", {{QStringLiteral("dbPost.mdb"), QByteArray(8192, 'x')}}, {}, Result::CheckFailed},
        {"no Post rows", {{QStringLiteral("dbPost.mdb"), noRows}}, {}, Result::CheckFailed},
    };
    const QString parent = folder.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        server.serve(c.raw.isEmpty() ? zipOf(c.entries) : c.raw);
        EXPECT_EQ(c.expected, ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath),
                                                  folder.filePath(QStringLiteral("DBS"))));
        EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
        EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
        EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/x")));
        EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/dbPost.mdb")));
    }
}

// A database saved in WAL mode made "-wal" and "-shm" files at its check, which stayed in DBS for good,
// and was installed still in WAL mode. It is installed in the rollback journal mode, and only the one
// file is left; a header with unknown versions is refused.
TEST_F(ZipCodeUpdateTest, DatabaseInWalModeIsInstalledWithoutSideFiles)
{
    const auto withVersions = [this](char write, char read) {
        QByteArray bytes = newDb;
        bytes[18] = write;
        bytes[19] = read;
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray served;
        Result expected;
    } cases[] = {
        {"WAL mode", withVersions(2, 2), Result::Replaced},
        {"unknown versions", withVersions(3, 3), Result::CheckFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dbsFile(QStringLiteral("dbPost.mdb")), oldDb);
        LoopbackServer server;
        server.serve(zipOf({{QStringLiteral("dbPost.mdb"), c.served}}));
        EXPECT_EQ(c.expected, ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath),
                                                  folder.filePath(QStringLiteral("DBS"))));
        EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
        if (c.expected == Result::Replaced) {
            EXPECT_EQ(newDb, readFile(dbsFile(QStringLiteral("dbPost.mdb")))) << "the rollback journal's versions";
            EXPECT_EQ((QStringList{QStringLiteral("06234"), QStringLiteral("06235")}), codesFound(QStringLiteral("역삼")));
            EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries()) << "no side file after a search";
        } else {
            EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
        }
    }
}

TEST_F(ZipCodeUpdateTest, FailedDownloadsChangeNothing)
{
    LoopbackServer server;
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    // Nothing served at the path: 404.
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath), dbs));
    // The connection breaks off in the middle of the archive.
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}), true);
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath), dbs));
    // No server set, and an address of a scheme that is not fetched.
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(ZipCodeUpdater::archiveAddress(), dbs));
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(QUrl(QStringLiteral("ftp://127.0.0.1/dbPost.zip")), dbs));
    EXPECT_EQ(2, server.requests.size());
    EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
    EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
}

// A small archive that unpacks to a huge file, or a huge answer, must not fill the disk.
TEST_F(ZipCodeUpdateTest, ArchivesBeyondTheSizeLimitChangeNothing)
{
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    ZipCodeUpdater::setSizeLimit(1 << 20);
    const std::unique_ptr<void, void (*)(void*)> restoreLimit(&folder, [](void*) { ZipCodeUpdater::setSizeLimit(0); });
    LoopbackServer server;
    const QByteArray bomb = zipOf({{QStringLiteral("dbPost.mdb"), QByteArray(3 << 20, '\0')}});
    ASSERT_LT(bomb.size(), 1 << 20);
    server.serve(bomb);
    EXPECT_EQ(Result::ArchiveRefused, ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath), dbs));
    server.serve(QByteArray((1 << 20) + 1, 'x'));
    QtWarnings warnings;
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(QUrl(server.address() + ZipCodeUpdater::kArchivePath), dbs));
    EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("device not open"))) << "the aborted download is not read again";
    EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
    EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
}

TEST_F(ZipCodeUpdateTest, TheAddressIsTheServerSettingAndTheFixedPath)
{
    EXPECT_TRUE(ZipCodeUpdater::archiveAddress().isEmpty());
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("HomePageHost"), QStringLiteral("www.example.com"));
    EXPECT_EQ(QStringLiteral("https://www.example.com/download/zipcode/adozip/dbPost.zip"),
              ZipCodeUpdater::archiveAddress().toString());
    setServer(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(QStringLiteral("http://127.0.0.1:8080/download/zipcode/adozip/dbPost.zip"),
              ZipCodeUpdater::archiveAddress().toString());
}

TEST_F(ZipCodeUpdateTest, WindowUpdatesFromTheServerAndSearchesTheNewFile)
{
    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    setServer(server.address());
    updateFromWindow();
    EXPECT_EQ(QStringList{server.requests}, (QStringList{QString::fromLatin1(ZipCodeUpdater::kArchivePath)}));
    ASSERT_EQ(2u, testMessages().records().size());
    EXPECT_EQ(MsgButtons::YesNo, testMessages().records()[0].buttons);
    EXPECT_EQ(vbNo, testMessages().records()[0].defaultAnswer);
    EXPECT_EQ(kDone, testMessages().records()[1].text);

    // The window's connection was opened again on the new file.
    testMessages().clear();
    QString zip;
    QString address;
    EXPECT_TRUE(FindZipCode(QStringLiteral("06235"), zip, address));
    EXPECT_EQ(QStringLiteral("06235"), zip);
    EXPECT_EQ(QStringLiteral("서울 강남구 역삼1동"), address);
}

TEST_F(ZipCodeUpdateTest, WindowUpdatesFromAFileAddress)
{
    const QString served = folder.filePath(QStringLiteral("served"));
    writeFile(served + QLatin1String(ZipCodeUpdater::kArchivePath), zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    setServer(QUrl::fromLocalFile(served).toString());
    updateFromWindow();
    EXPECT_EQ(kDone, testMessages().boxTexts().value(1));
    EXPECT_EQ(newDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
}

TEST_F(ZipCodeUpdateTest, WindowReportsAFailedUpdateAndKeepsSearchingTheOldFile)
{
    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}, {QStringLiteral("../x"), "escaped"}}));
    setServer(server.address());
    updateFromWindow();
    EXPECT_EQ(kFailed, testMessages().boxTexts().value(1));
    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);

    testMessages().clear();
    QString zip;
    QString address;
    EXPECT_TRUE(FindZipCode(QStringLiteral("135080"), zip, address));
    EXPECT_EQ(QStringLiteral("135-080"), zip);
}

TEST_F(ZipCodeUpdateTest, NoAtTheQuestionFetchesNothing)
{
    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    setServer(server.address());
    updateFromWindow(vbNo);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
}

TEST_F(ZipCodeUpdateTest, WithoutAnyZipCodeFileAFailedUpdateClosesTheWindow)
{
    QFile::remove(dbsFile(QStringLiteral("dbPost.mdb")));
    bool visibleAfterUpdate = true;
    DialogService::pushDriver([&](QDialog& d) {
        testMessages().answer(vbYes);
        d.findChild<QPushButton*>(QStringLiteral("btnDBUpdate"))->click();
        visibleAfterUpdate = d.isVisible();
    });
    QString zip;
    QString address;
    EXPECT_FALSE(FindZipCode(QString(), zip, address));
    EXPECT_FALSE(visibleAfterUpdate);
    const QStringList boxes = testMessages().boxTexts();
    ASSERT_EQ(4, boxes.size());
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("우편번호 DB를 찾을 수 없습니다.")));  // the window's first use
    // No server address is set: the failure says which setting is missing.
    EXPECT_TRUE(boxes[2].startsWith(kFailed));
    EXPECT_TRUE(boxes[2].contains(QStringLiteral("서버의 주소가 설정되지 않았습니다")));
    EXPECT_TRUE(boxes[2].contains(QStringLiteral("\"WebServerURL\"")));
    EXPECT_TRUE(boxes[3].startsWith(QStringLiteral("우편번호 DB를 찾을 수 없습니다.")));  // opened again after the update
}

}  // namespace
