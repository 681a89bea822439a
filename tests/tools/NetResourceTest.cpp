/*
 * Checks the tree of network places that NetResource builds on demand from an enumeration source.
 * Asking a node for Children() enumerates its disk entries and then its printers, stores them, and
 * marks the node as loaded unless the network refused. FakeNetworkBrowser supplies the entries,
 * page size and refusals, and logs each enumeration opened. The tests change the fake before the
 * level concerned is first read, since a loaded node does not look again.
 */
#include <gtest/gtest.h>

#include "tools/FakeNetwork.h"
#include "tools/NetResource.h"

namespace {

// Turns each child into name, type number and type name, so that one list comparison covers order,
// kind and wording. A disk share ends in "3 Share", a printer in "255 Printer".
QStringList namesOf(NetResources& children)
{
    QStringList names;
    for (const auto& r : children)
        names << QStringLiteral("%1 %2 %3").arg(r->RemoteName(), QString::number(r->ResourceType()), r->ResourceTypeName());
    return names;
}

// Walks from the root over the first provider and the workgroup to the server, loading each level
// on the way. It gives null if a step is missing. The pointer leads into the tree, so it is good
// only while the root exists.
NetResource* server(NetResource& root)
{
    NetResource* provider = root.Children().Item(0);
    if (!provider)
        return nullptr;
    NetResource* group = provider->Children().Item(QStringLiteral("WORKGROUP"));
    return group ? group->Children().Item(QStringLiteral("\\\\SRV")) : nullptr;
}

class NetResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each entry hangs below the name given first. The printer goes in ahead of the shares,
        // yet the tests expect it last, so that order comes from NetResource.
        net.provider(QStringLiteral("Microsoft Windows 네트워크"));
        net.add(QStringLiteral("Microsoft Windows 네트워크"), NetDisplayType::kDomain, QStringLiteral("WORKGROUP"));
        net.add(QStringLiteral("WORKGROUP"), NetDisplayType::kServer, QStringLiteral("\\\\SRV"));
        net.addPrinter(QStringLiteral("\\\\SRV"), QStringLiteral("\\\\SRV\\Laser"));
        net.add(QStringLiteral("\\\\SRV"), NetDisplayType::kShare, QStringLiteral("\\\\SRV\\Data"));
        net.add(QStringLiteral("\\\\SRV"), NetDisplayType::kShare, QStringLiteral("\\\\SRV\\소담셈II"));
    }
    FakeNetworkBrowser net;
};

TEST_F(NetResourceTest, ServerListsDiskSharesThenItsPrinter)
{
    NetResource root(net);
    NetResource* srv = server(root);
    ASSERT_NE(nullptr, srv);
    EXPECT_EQ((QStringList{QStringLiteral("\\\\SRV\\Data 3 Share"), QStringLiteral("\\\\SRV\\소담셈II 3 Share"),
                           QStringLiteral("\\\\SRV\\Laser 255 Printer")}),
              namesOf(srv->Children()));
    EXPECT_EQ(QStringLiteral("Server"), srv->ResourceTypeName());
    EXPECT_TRUE(root.Children().Item(0)->Children().Item(QStringLiteral("workgroup")) != nullptr)
        << "names are found without regard to case";
}

// A share is a leaf and counts 0 children. An unknown name and a position past the end both give
// null; the server has 3 children, so 7 is out of range.
TEST_F(NetResourceTest, ShareHasNoChildrenAndUnknownKeyGivesNothing)
{
    NetResource root(net);
    NetResource* srv = server(root);
    ASSERT_NE(nullptr, srv);
    NetResource* share = srv->Children().Item(QStringLiteral("\\\\SRV\\Data"));
    ASSERT_NE(nullptr, share);
    EXPECT_EQ(0, share->Children().Count());
    EXPECT_EQ(nullptr, srv->Children().Item(QStringLiteral("\\\\SRV\\Nothing")));
    EXPECT_EQ(nullptr, srv->Children().Item(7));
}

// With 4 entries a page, the 2 + 9 disk shares arrive as pages of 4, 4 and 3, and the printer
// makes 12 children. S8 is the last share, so finding it shows that reading went on to the final
// page.
TEST_F(NetResourceTest, EveryPageOfALongEnumerationIsRead)
{
    for (int i = 0; i < 9; ++i)
        net.add(QStringLiteral("\\\\SRV"), NetDisplayType::kShare, QStringLiteral("\\\\SRV\\S%1").arg(i));
    net.pageSize = 4;
    NetResource root(net);
    NetResource* srv = server(root);
    ASSERT_NE(nullptr, srv);
    EXPECT_EQ(2 + 9 + 1, srv->Children().Count());
    EXPECT_NE(nullptr, srv->Children().Item(QStringLiteral("\\\\SRV\\S8")));
}

// The short name is what follows the last backslash, or the whole name if there is none. An empty
// name stays empty, and a node that was given data is not the root even then.
TEST_F(NetResourceTest, ShortNameIsTheLastPartOfTheRemoteName)
{
    const struct {
        const char* remote;
        const char* shortName;
    } cases[] = {
        {"\\\\SRV\\Data", "Data"},
        {"\\\\SRV", "SRV"},
        {"Microsoft Windows 네트워크", "Microsoft Windows 네트워크"},
        {"", ""},
    };
    for (const auto& c : cases) {
        NetResource r(net);
        NetResourceRecord record;
        record.remoteName = QString::fromUtf8(c.remote);
        r.SetResourceData(record);
        EXPECT_EQ(QString::fromUtf8(c.shortName), r.ShortName()) << c.remote;
        EXPECT_FALSE(r.isRoot());
    }
}

// A refusal leaves the node unloaded, so the next access asks again and finds all three children.
TEST_F(NetResourceTest, RefusedEnumerationIsTriedAgainOnTheNextAccess)
{
    net.refused.insert(QStringLiteral("\\\\SRV"));
    NetResource root(net);
    NetResource* srv = server(root);
    ASSERT_NE(nullptr, srv);
    EXPECT_EQ(0, srv->Children().Count());
    EXPECT_FALSE(srv->isLoaded());
    net.refused.clear();
    EXPECT_EQ(3, srv->Children().Count());
    EXPECT_TRUE(srv->isLoaded());
    // Empties the log, so that any entry in it afterwards must come from the call below.
    net.opened.clear();
    srv->Children();
    EXPECT_TRUE(net.opened.isEmpty()) << "a loaded resource is not enumerated again";
}

TEST_F(NetResourceTest, RefusedPrinterEnumerationKeepsTheDiskShares)
{
    // The disk enumeration answers, the printer one is refused.
    class PrinterRefused final : public NetworkBrowser {
    public:
        explicit PrinterRefused(FakeNetworkBrowser& inner) : m_inner(inner) {}
        std::unique_ptr<NetEnumeration> open(const NetResourceRecord* parent, Kind kind) override
        {
            // A null enumeration is how a source says that it refused.
            return kind == Kind::Printer ? nullptr : m_inner.open(parent, kind);
        }
        FakeNetworkBrowser& m_inner;
    } browser(net);
    NetResource srv(browser);
    // Filling in the server's data by hand saves the walk from the root; its children are found
    // through the remote name.
    srv.SetResourceData(FakeNetworkBrowser::entry(NetDisplayType::kServer, QStringLiteral("\\\\SRV")));
    EXPECT_EQ(2, srv.Children().Count());
    EXPECT_TRUE(srv.isLoaded());
}

TEST_F(NetResourceTest, DuplicateRemoteNameInOneEnumerationIsSkipped)
{
    // DATA differs from Data just in letter case and is dropped, with the first spelling kept. The
    // printer called Data is dropped too, so names are compared across both enumerations.
    net.add(QStringLiteral("\\\\SRV"), NetDisplayType::kShare, QStringLiteral("\\\\SRV\\DATA"));
    net.addPrinter(QStringLiteral("\\\\SRV"), QStringLiteral("\\\\SRV\\Data"));
    NetResource root(net);
    NetResource* srv = server(root);
    ASSERT_NE(nullptr, srv);
    EXPECT_EQ((QStringList{QStringLiteral("\\\\SRV\\Data 3 Share"), QStringLiteral("\\\\SRV\\소담셈II 3 Share"),
                           QStringLiteral("\\\\SRV\\Laser 255 Printer")}),
              namesOf(srv->Children()));
}

// A number without a name, such as 12 or -1, gives an empty type name, while ResourceType still
// returns the number.
TEST(NetResourceTypeName, DisplayTypesHaveTheirNames)
{
    FakeNetworkBrowser net;
    const struct {
        int displayType;
        const char* name;
    } cases[] = {{0, "Generic"}, {1, "Domain"}, {2, "Server"},   {3, "Share"},     {6, "Network"},
                 {7, "Root"},    {8, "AdminShare"}, {11, "NDSContainer"}, {12, ""}, {-1, ""}};
    for (const auto& c : cases) {
        NetResource r(net);
        r.SetResourceData(FakeNetworkBrowser::entry(c.displayType, QStringLiteral("x")));
        EXPECT_EQ(QString::fromUtf8(c.name), r.ResourceTypeName()) << c.displayType;
        EXPECT_EQ(c.displayType, r.ResourceType());
    }
}

}  // namespace
