// The zip-code database update: archives served from a loopback HTTPS server and from a file address.
// A good archive replaces the database; a bad or hostile one, a plain http address, a server too slow
// and a cancel change nothing, write nothing beside it and say so.
#include <archive.h>
#include <archive_entry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "core/AppError.h"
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
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestCertificates.h"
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

/// A small HTTPS server on loopback (the test certificate for 127.0.0.1) that answers one path with a
/// body (200) and everything else 404. With cutShort it announces more bytes than it sends and hangs up.
/// A body may come slowly: `piece` bytes at a time, every `pauseMs`; the server hangs up after
/// kGiveUpMs, so that a client that waits for everything ends all the same. onRequest runs when a
/// request for the archive has come in.
class LoopbackServer : public QObject {
public:
    static constexpr int kGiveUpMs = 3000;

    LoopbackServer()
    {
        m_server.setSslConfiguration(TestCertificates::instance().serverConfiguration());
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl archive() const { return QUrl(address() + QLatin1String(ZipCodeUpdater::kArchivePath)); }
    void serve(const QByteArray& body, bool cutShort = false)
    {
        m_body = body;
        m_cutShort = cutShort;
    }
    /// Serves the body slowly (see above); an announced length of -1 is the body's own.
    void serveSlowly(const QByteArray& body, qint64 piece, int pauseMs, qint64 announced = -1)
    {
        m_body = body;
        m_piece = piece;
        m_pauseMs = pauseMs;
        m_announced = announced;
    }
    QStringList requests;
    std::function<void()> onRequest;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QByteArray path = pending.split(' ').value(1);
        pending.clear();
        requests.append(QString::fromLatin1(path));
        if (path != ZipCodeUpdater::kArchivePath || m_body.isNull()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const qint64 length = m_announced >= 0 ? m_announced : m_body.size();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + QByteArray::number(length)
                      + "\r\nConnection: close\r\n\r\n");
        if (onRequest)
            onRequest();
        if (m_piece > 0) {
            dripTo(socket);
            return;
        }
        socket->write(m_cutShort ? m_body.left(m_body.size() / 2) : m_body);
        socket->disconnectFromHost();
    }
    void dripTo(QTcpSocket* socket)
    {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, clock] {
            if (*sent >= m_body.size() || clock->elapsed() > kGiveUpMs) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(m_body.mid(*sent, m_piece));
            *sent += m_piece;
        });
        timer->start(m_pauseMs);
    }

    QSslServer m_server;
    QByteArray m_body;
    bool m_cutShort = false;
    qint64 m_piece = 0;
    int m_pauseMs = 0;
    qint64 m_announced = -1;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

/// Watches a pipe while an update runs: an update that opens it blocks (no one reads it); after a while
/// the watch opens it itself, so that the update goes on, takes in what was written into it and notes
/// that the update blocked. Nothing happens as long as no one opens the pipe. The while is long enough for
/// any update that does not block to end first, however loaded the machine.
class PipeWatch {
public:
    static constexpr int kPatienceMs = Readiness::kCeilingMs;

    explicit PipeWatch(const QString& pipe) : m_pipe(QFile::encodeName(pipe))
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~PipeWatch()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    /// Whether an update blocked on the pipe, and the bytes written into it.
    bool blocked() const { return m_blocked; }
    qint64 written() const { return m_written; }

private:
    void watch()
    {
        while (!m_done) {
            {
                std::unique_lock<std::mutex> guard(m_lock);
                if (m_wake.wait_for(guard, std::chrono::milliseconds(kPatienceMs), [this] { return m_done.load(); }))
                    return;
            }
            QElapsedTimer clock;
            // Both ends at once: an opening for reading or writing goes through; after a while the
            // watch lets go, so that a reader meets the end of the data.
            const int fd = ::open(m_pipe.constData(), O_RDWR | O_NONBLOCK);
            if (fd < 0)
                return;
            m_blocked = true;
            clock.start();
            while (!m_done && clock.elapsed() < 500) {
                char buffer[4096];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    m_written += n;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(fd);
        }
    }

    QByteArray m_pipe;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_blocked = false;
    std::atomic<qint64> m_written = 0;
};

class ZipCodeUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TestCertificates::instance().ok)
            GTEST_SKIP() << "openssl could not make the test certificates";
        // The loopback server's certificate is signed by the test authority, which this process trusts
        // while the test runs.
        m_trust.emplace();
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
    void TearDown() override
    {
        ZipCodeWindowFactory::set({});
        ZipCodeUpdater::setTimeLimits(0, 0);
        m_trust.reset();
    }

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
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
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
    std::optional<TrustedTestAuthority> m_trust;
};

TEST_F(ZipCodeUpdateTest, GoodArchiveFromTheServerReplacesTheDatabase)
{
    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    EXPECT_EQ(Result::Replaced, ZipCodeUpdater::run(server.archive(), folder.filePath(QStringLiteral("DBS"))));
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
        // A column computed at every read by an expression of the file's can make each search take any
        // time and memory; a virtual table or a view runs code of the file's.
        {"a column computed at every read",
         {{QStringLiteral("dbPost.mdb"),
           PostDatabaseBuilder::madeBy({QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, "
                                                       "DONG TEXT AS (GUGUN || '동'), BUNJI TEXT)"),
                                        QStringLiteral("INSERT INTO Post (ZIPCODE, SIDO, GUGUN, BUNJI) VALUES "
                                                       "('06234', '서울', '강남구', '1')")})}},
         {},
         Result::CheckFailed},
        {"a stored computed column",
         {{QStringLiteral("dbPost.mdb"),
           PostDatabaseBuilder::madeBy({QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, DONG "
                                                       "TEXT, BUNJI TEXT, EXTRA TEXT AS (DONG || BUNJI) STORED)"),
                                        QStringLiteral("INSERT INTO Post (ZIPCODE, SIDO, GUGUN, DONG, BUNJI) VALUES "
                                                       "('06234', '서울', '강남구', '역삼동', '1')")})}},
         {},
         Result::CheckFailed},
        // A value far longer than any address made every search read it.
        {"a huge value",
         {{QStringLiteral("dbPost.mdb"),
           PostDatabaseBuilder()
               .row(QStringLiteral("06234"), QStringLiteral("서울"), QStringLiteral("강남구"), QString(100000, QChar(0xAC00)))
               .bytes()}},
         {},
         Result::CheckFailed},
        {"a virtual table",
         {{QStringLiteral("dbPost.mdb"),
           PostDatabaseBuilder::madeBy({QStringLiteral("CREATE VIRTUAL TABLE Post USING fts4(ZIPCODE, SIDO, GUGUN, DONG, BUNJI)"),
                                        QStringLiteral("INSERT INTO Post VALUES ('06234', '서울', '강남구', '역삼동', '1')")})}},
         {},
         Result::CheckFailed},
        {"a view",
         {{QStringLiteral("dbPost.mdb"),
           PostDatabaseBuilder::madeBy(
               {QStringLiteral("CREATE TABLE p (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, DONG TEXT, BUNJI TEXT)"),
                QStringLiteral("INSERT INTO p VALUES ('06234', '서울', '강남구', '역삼동', '1')"),
                QStringLiteral("CREATE VIEW Post AS SELECT * FROM p")})}},
         {},
         Result::CheckFailed},
    };
    const QString parent = folder.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        server.serve(c.raw.isEmpty() ? zipOf(c.entries) : c.raw);
        EXPECT_EQ(c.expected, ZipCodeUpdater::run(server.archive(), folder.filePath(QStringLiteral("DBS"))));
        EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
        EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
        EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/x")));
        EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/dbPost.mdb")));
    }
}

// The "DBS" folder is shared by every PC and user: what someone planted at the names the update once
// used (the archive "dbPost.zip") or at the zip-code file's own name is never opened for writing nor
// followed. A link there to the main database once had the archive written over it; a pipe blocked the
// update for good. Each update finishes, writes nothing but its own new files and leaves what was
// planted as it was.
TEST_F(ZipCodeUpdateTest, WhatOthersPlantedInTheSharedFolderIsNeitherWrittenNorFollowed)
{
    const QString mainDb = folder.filePath(QStringLiteral("dbMain.mdb"));
    const QByteArray mainBytes = PostDatabaseBuilder().row(QStringLiteral("1"), QStringLiteral("main"), {}, {}).bytes();
    const QString nowhere = folder.filePath(QStringLiteral("nowhere.bin"));
    const auto link = [](const QString& to, const QString& at) {
        ASSERT_EQ(0, ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()));
    };
    const auto pipe = [](const QString& at) { ASSERT_EQ(0, ::mkfifo(QFile::encodeName(at).constData(), 0600)); };
    const auto folderAt = [](const QString& at) {
        ASSERT_TRUE(QDir().mkpath(at));
        writeFile(at + QStringLiteral("/inside"), "kept");
    };
    struct Case {
        const char* what;
        const char* name;  // planted in DBS
        std::function<void(const QString&)> plant;
    };
    const Case cases[] = {
        {"a link to the main database", "dbPost.zip", [&](const QString& at) { link(mainDb, at); }},
        {"a dangling link", "dbPost.zip", [&](const QString& at) { link(nowhere, at); }},
        {"a pipe", "dbPost.zip", pipe},
        {"a folder", "dbPost.zip", folderAt},
        {"the zip-code file a link to the main database", "dbPost.mdb", [&](const QString& at) { link(mainDb, at); }},
    };
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(mainDb, mainBytes);
        QFile::remove(nowhere);
        QDir(dbs).removeRecursively();
        const QString planted = dbsFile(QString::fromLatin1(c.name));
        QDir().mkpath(dbs);
        c.plant(planted);
        const QFileInfo before(planted);
        LoopbackServer server;
        server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
        std::optional<PipeWatch> watch;
        if (!before.isSymLink() && !before.isFile() && !before.isDir())
            watch.emplace(planted);
        EXPECT_EQ(Result::Replaced, ZipCodeUpdater::run(server.archive(), dbs));
        if (watch) {
            EXPECT_FALSE(watch->blocked()) << "the update opened the pipe";
            EXPECT_EQ(0, watch->written());
            watch.reset();
        }
        EXPECT_TRUE(mainBytes == readFile(mainDb)) << "the linked file was written";
        EXPECT_FALSE(QFileInfo::exists(nowhere)) << "the dangling link was followed";
        EXPECT_TRUE(newDb == readFile(dbsFile(QStringLiteral("dbPost.mdb")))) << "the zip-code file was not replaced";
        EXPECT_FALSE(QFileInfo(dbsFile(QStringLiteral("dbPost.mdb"))).isSymLink());
        if (QString::fromLatin1(c.name) != QLatin1String("dbPost.mdb")) {
            // What was planted is left as it was.
            const QFileInfo after(planted);
            EXPECT_EQ(before.isSymLink(), after.isSymLink());
            EXPECT_EQ(before.symLinkTarget(), after.symLinkTarget());
            EXPECT_EQ(before.isDir(), after.isDir());
            if (before.isDir()) {
                EXPECT_EQ(QByteArray("kept"), readFile(planted + QStringLiteral("/inside")));
            }
            EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb"), QString::fromLatin1(c.name)}), dbsFolderEntries());
        } else {
            EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
        }
    }
}

// Two updates at once (two PCs on one shared folder) each download into files of their own: both finish
// and the zip-code file is whole.
TEST_F(ZipCodeUpdateTest, TwoUpdatesAtOnceDoNotMeet)
{
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    std::optional<Result> second;
    server.onRequest = [&] {
        // The first download is under way: the second starts meanwhile and runs to its end.
        if (!second) {
            second = Result::DownloadFailed;
            second = ZipCodeUpdater::run(server.archive(), dbs);
        }
    };
    EXPECT_EQ(Result::Replaced, ZipCodeUpdater::run(server.archive(), dbs));
    EXPECT_EQ(std::optional<Result>(Result::Replaced), second);
    EXPECT_EQ(2, server.requests.size());
    EXPECT_EQ(newDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
    EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
}

// An update cut short (the program ended in the middle) leaves its work folder in DBS. The next update
// removes such folders once they are a day old; one that is younger may be another PC's update under
// way and stays, as does a link of a like name, and nothing a link inside a removed folder leads to is
// touched.
TEST_F(ZipCodeUpdateTest, WorkFoldersThatUpdatesCutShortLeftAreRemovedByTheNext)
{
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    ASSERT_TRUE(QDir().mkpath(dbs));
    const QString outside = folder.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/kept"), "kept");
    const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
    const auto makeOld = [&](const QString& path) {
        const timeval twoDaysAgo{::time(nullptr) - 2 * 24 * 60 * 60, 0};
        const timeval times[2] = {twoDaysAgo, twoDaysAgo};
        ASSERT_EQ(0, ::lutimes(encoded(path).constData(), times));
    };
    const auto workFolder = [&](const char* name) {
        const QString path = dbs + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(QDir().mkpath(path));
        writeFile(path + QStringLiteral("/dbPost.zip"), "partial");
        return path;
    };
    const QString old = workFolder("dbPost-update-Ab12Cd");
    ASSERT_EQ(
        0, ::symlink(encoded(outside + QStringLiteral("/kept")).constData(), encoded(old + QStringLiteral("/link")).constData()));
    makeOld(old);
    workFolder("dbPost-update-Ef34Gh");  // made a moment ago
    const QString linkName = dbs + QStringLiteral("/dbPost-update-Ij56Kl");
    ASSERT_EQ(0, ::symlink(encoded(outside).constData(), encoded(linkName).constData()));
    makeOld(outside);
    makeOld(linkName);

    LoopbackServer server;
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}));
    EXPECT_EQ(Result::Replaced, ZipCodeUpdater::run(server.archive(), dbs));
    EXPECT_EQ((QStringList{QStringLiteral("dbPost-update-Ef34Gh"), QStringLiteral("dbPost-update-Ij56Kl"),
                           QStringLiteral("dbPost.mdb")}),
              dbsFolderEntries());
    EXPECT_EQ(QByteArray("kept"), readFile(outside + QStringLiteral("/kept")));
    EXPECT_TRUE(QFileInfo(linkName).isSymLink());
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
        EXPECT_EQ(c.expected, ZipCodeUpdater::run(server.archive(), folder.filePath(QStringLiteral("DBS"))));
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
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(server.archive(), dbs));
    // The connection breaks off in the middle of the archive.
    server.serve(zipOf({{QStringLiteral("dbPost.mdb"), newDb}}), true);
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(server.archive(), dbs));
    // No server set, and an address of a scheme that is not fetched.
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(ZipCodeUpdater::archiveAddress(), dbs));
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(QUrl(QStringLiteral("ftp://127.0.0.1/dbPost.zip")), dbs));
    // A file address that names a pipe, which would never end.
    const QString pipe = folder.filePath(QStringLiteral("pipe.zip"));
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(pipe).constData(), 0600));
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(QUrl::fromLocalFile(pipe), dbs));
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
    EXPECT_EQ(Result::ArchiveRefused, ZipCodeUpdater::run(server.archive(), dbs));
    server.serve(QByteArray((1 << 20) + 1, 'x'));
    QtWarnings warnings;
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(server.archive(), dbs));
    EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("device not open"))) << "the aborted download is not read again";
    // An answer that announces more than the limit is refused at once, before its body comes.
    server.serveSlowly(QByteArray(64, 'x'), 64, 2000, (1 << 20) + 1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Result::DownloadFailed, ZipCodeUpdater::run(server.archive(), dbs));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
    EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
}

// A server that drips the archive keeps no download alive for long: less than kStallBytes within the
// stall time ends it, and so does the time limit in all, however steadily the bytes come.
TEST_F(ZipCodeUpdateTest, ASlowServerEndsTheDownloadWithinItsTimeLimits)
{
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    constexpr qint64 kWholeMs = 800;
    constexpr qint64 kStallMs = 300;
    ZipCodeUpdater::setTimeLimits(kWholeMs, kStallMs);
    struct Case {
        const char* what;
        qint64 piece;
        int pauseMs;
        qint64 endsBefore;
    };
    const Case cases[] = {
        {"a byte now and then", 1, 20, kStallMs + 500},
        {"steady pieces, too few in all", 96 * 1024, 100, kWholeMs + 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        server.serveSlowly(QByteArray(8 << 20, 'x'), c.piece, c.pauseMs);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Result::TimedOut, ZipCodeUpdater::run(server.archive(), dbs));
        EXPECT_LT(clock.elapsed(), c.endsBefore);
        EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
        EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
    }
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

// The download comes only over https: a plain http server is named in the message and never contacted.
TEST_F(ZipCodeUpdateTest, WindowRefusesAPlainHttpServerWithoutContactingIt)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(plain.serverPort());
    setServer(address);
    updateFromWindow();
    EXPECT_FALSE(plain.hasPendingConnections() || plain.waitForNewConnection(0)) << "the plain server was contacted";
    EXPECT_EQ(kFailed + QStringLiteral("\r\n\r\n업그레이드 서버의 주소가 https:// 로 시작하지 않습니다. (") + address
                  + QStringLiteral(")\r\n우편번호 파일은 암호화된 연결(https://)로만 받습니다.\r\n설정 \"Config\"의 "
                                   "\"WebServerURL\"에 https:// 로 시작하는 서버 주소를 입력하세요."),
              testMessages().boxTexts().value(1));
    EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
}

// While the update downloads, the window serves the user's input: it shows the progress and a cancel
// button in place of its other work, and the cancel button or Esc, as the user presses them, stop the
// download at once; the zip-code file stays as it was and the window works on it again.
TEST_F(ZipCodeUpdateTest, WindowOffersToCancelTheDownloadAndServesTheUserMeanwhile)
{
    const auto post = [](QWidget* to, QEvent* event) { QCoreApplication::postEvent(to, event); };
    struct Case {
        const char* what;
        std::function<void(QDialog&)> stop;
    };
    const Case cases[] = {
        {"the cancel button",
         [&](QDialog& d) {
             auto* cancel = d.findChild<QPushButton*>(QStringLiteral("btnCancel"));
             ASSERT_NE(nullptr, cancel);
             EXPECT_TRUE(cancel->isVisible());
             EXPECT_TRUE(cancel->isEnabled());
             const QPointF centre = QRectF(cancel->rect()).center();
             for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                 post(cancel, new QMouseEvent(type, centre, cancel->mapToGlobal(centre), Qt::LeftButton,
                                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
         }},
        {"Esc",
         [&](QDialog& d) {
             // Pressed as the window system delivers a key, on the next turn of the download's loop.
             QPointer<QWidget> focus = d.focusWidget() ? d.focusWidget() : &d;
             QTimer::singleShot(0, focus, [focus] {
                 if (focus)
                     QTest::keyClick(focus, Qt::Key_Escape);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        server.serveSlowly(QByteArray(1 << 20, 'x'), 1, 20);
        setServer(server.address());
        testMessages().clear();
        QDialog* shown = nullptr;
        server.onRequest = [&] {
            // The download is under way.
            ASSERT_NE(nullptr, shown);
            const auto* progress = shown->findChild<QProgressBar*>(QStringLiteral("prgDownload"));
            ASSERT_NE(nullptr, progress);
            EXPECT_TRUE(progress->isVisible());
            for (const char* other : {"txtInput", "btnSel", "btnClose", "btnDBUpdate"})
                EXPECT_FALSE(shown->findChild<QWidget*>(QString::fromLatin1(other))->isEnabled()) << other;
            c.stop(*shown);
        };
        qint64 took = 0;
        bool stillOpen = false;
        DialogService::pushDriver([&](QDialog& d) {
            shown = &d;
            testMessages().answer(vbYes);
            QElapsedTimer clock;
            clock.start();
            d.findChild<QPushButton*>(QStringLiteral("btnDBUpdate"))->click();
            took = clock.elapsed();
            stillOpen = d.isVisible();
            EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("txtInput"))->isEnabled());
            if (const auto* cancel = d.findChild<QWidget*>(QStringLiteral("btnCancel"))) {
                EXPECT_FALSE(cancel->isVisible());
            }
            d.reject();
        });
        QString zip;
        QString addressFound;
        FindZipCode(QString(), zip, addressFound);
        EXPECT_LT(took, 1500) << "the download ran on";
        EXPECT_TRUE(stillOpen) << "the stop closed the window";
        EXPECT_EQ(QStringLiteral("우편번호 최신 업그레이드를 취소하였습니다.\r\n우편번호 DB는 바뀌지 않았습니다."),
                  testMessages().boxTexts().value(1));
        EXPECT_EQ(oldDb, readFile(dbsFile(QStringLiteral("dbPost.mdb"))));
        EXPECT_EQ((QStringList{QStringLiteral("dbPost.mdb")}), dbsFolderEntries());
        // The window searches the file again.
        testMessages().clear();
        EXPECT_TRUE(FindZipCode(QStringLiteral("135080"), zip, addressFound));
    }
}

}  // namespace
