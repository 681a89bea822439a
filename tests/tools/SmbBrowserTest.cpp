/*
 * Tests how SmbNetworkBrowser and the NetResource tree on top of it list a server's shares, show
 * the provider at the top, give up on a silent server and form smb addresses. A NetResource is
 * given a record and asks the browser for its entries when Children() is called; isLoaded() then
 * tells whether that worked. Only the listing test needs a real SMB server, described by
 * environment variables.
 */
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "tools/NetResource.h"
#include "tools/SmbNetworkBrowser.h"

namespace {

/// The SMB server the test command starts on this machine (see scripts/test.sh); the tests that need it
/// are skipped when it is not running (a run of the test executable outside the test command).
struct SmbServer {
    // An unset or non-numeric variable gives 0, which running() takes as no server.
    int port = qEnvironmentVariableIntValue("EQUIP_TEST_SMB_PORT");
    QStringList shares = qEnvironmentVariable("EQUIP_TEST_SMB_SHARES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QString printer = qEnvironmentVariable("EQUIP_TEST_SMB_PRINTER");
    bool running() const { return port > 0 && !shares.isEmpty(); }
};

NetResourceRecord serverEntry(const QString& name)
{
    NetResourceRecord r;
    r.displayType = NetDisplayType::kServer;
    r.remoteName = QStringLiteral("\\\\") + name;
    return r;
}

TEST(SmbBrowserTest, ServerListsItsDiskSharesThenItsPrinter)
{
    const SmbServer server;
    if (!server.running())
        GTEST_SKIP() << "the SMB test server runs only under scripts/test.sh";
    SmbNetworkBrowser browser(SmbNetworkBrowser::defaultProviderText(), 10000, server.port);
    NetResource srv(browser);
    srv.SetResourceData(serverEntry(QStringLiteral("127.0.0.1")));
    QStringList disks;
    QStringList printers;
    for (const auto& r : srv.Children()) {
        if (r->ResourceType() == kPrinterResourceType) {
            EXPECT_EQ(QStringLiteral("Printer"), r->ResourceTypeName());
            printers << r->ShortName();
        } else {
            // Once a printer has been seen, any later disk share fails here, which checks the
            // order without fixing the names.
            EXPECT_TRUE(printers.isEmpty()) << "disk shares come first";
            EXPECT_EQ(QStringLiteral("Share"), r->ResourceTypeName());
            EXPECT_EQ(QStringLiteral("\\\\127.0.0.1\\") + r->ShortName(), r->RemoteName());
            disks << r->ShortName();
        }
    }
    EXPECT_TRUE(srv.isLoaded());
    // The order among the disk shares is not part of the test, so both lists are sorted before
    // they are compared.
    disks.sort();
    QStringList expected = server.shares;
    expected.sort();
    EXPECT_EQ(expected, disks) << "no hidden or IPC share";
    EXPECT_EQ(QStringList{server.printer}, printers);
    // Children can also be looked up by full remote name; constFirst() needs a non-empty list,
    // which running() has checked.
    const NetResource* share = srv.Children().Item(QStringLiteral("\\\\127.0.0.1\\") + server.shares.constFirst());
    ASSERT_NE(nullptr, share);
}

TEST(SmbBrowserTest, TopHoldsTheProviderOfTheSetting)
{
    SmbNetworkBrowser browser(QStringLiteral("Windows Network"), 1000);
    NetResource root(browser);
    ASSERT_EQ(1, root.Children().Count());
    EXPECT_EQ(QStringLiteral("Windows Network"), root.Children().Item(0)->ShortName());
    EXPECT_EQ(QStringLiteral("Network"), root.Children().Item(0)->ResourceTypeName());
}

TEST(SmbBrowserTest, ServerThatNeverAnswersCountsAsRefusedAfterTheTimeOut)
{
    // A port that takes connections and never answers.
    QTcpServer silent;
    // Listening is enough: the system completes the connection although the test never accepts it,
    // so the browser is left waiting for a reply.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SmbNetworkBrowser browser(SmbNetworkBrowser::defaultProviderText(), 400, silent.serverPort());
    NetResource srv(browser);
    srv.SetResourceData(serverEntry(QStringLiteral("127.0.0.1")));
    QElapsedTimer clock;
    clock.start();
    // A failed query gives an empty list, just as a server without shares would; isLoaded()
    // staying false tells the two apart.
    EXPECT_EQ(0, srv.Children().Count());
    EXPECT_FALSE(srv.isLoaded());
    // The bound is far above the time-out of 400, so a slow machine passes while a browser that
    // ignores its time-out fails.
    EXPECT_LT(clock.elapsed(), 8000);
}

TEST(SmbBrowserTest, AddressesOfTheEntries)
{
    SmbNetworkBrowser browser;
    const struct {
        int displayType;
        const char* remote;
        const char* url;
    } cases[] = {
        {NetDisplayType::kNetwork, "Microsoft Windows 네트워크", "smb://"},
        {NetDisplayType::kDomain, "WORKGROUP", "smb://WORKGROUP"},
        {NetDisplayType::kServer, "\\\\SRV", "smb://SRV"},
        {NetDisplayType::kShare, "\\\\SRV\\Data", ""},
    };
    for (const auto& c : cases) {
        NetResourceRecord r;
        r.displayType = c.displayType;
        r.remoteName = QString::fromUtf8(c.remote);
        EXPECT_EQ(QString::fromUtf8(c.url), browser.urlOf(r)) << c.remote;
        if (QString::fromUtf8(c.url).isEmpty()) {
            EXPECT_EQ(nullptr, browser.open(&r, NetworkBrowser::Kind::Disk));
        }
    }
}

}  // namespace
