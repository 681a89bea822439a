// The database password never stands in clear in the settings file: a value written there is moved to
// the secret store, or where there is none to a file only the user can read, and read back from there.
#include <QFile>
#include <gtest/gtest.h>

#include <map>

#include "core/AppState.h"
#include "core/SecretStore.h"
#include "core/SettingsStore.h"
#include "db/DBPasswordConfig.h"
#include "db/modMDB_Func.h"
#include "support/TestProgramFolder.h"

namespace {

/// A keyring in memory; `reachable` false plays a session without one.
class MemorySecretStore final : public SecretStore {
public:
    // Takes over as the program's secret store while it lives, and the destructor puts the former
    // one back. Stores nested this way must end in the reverse order of their start.
    MemorySecretStore() { m_previous = setSecretStore(this); }
    ~MemorySecretStore() override { setSecretStore(m_previous); }
    std::optional<QString> readSecret(const QString& key) override
    {
        // An absent key and an unreachable keyring answer alike. The key is looked up with count
        // first, since operator[] alone would insert an empty secret and upset the counts checked
        // below.
        if (!reachable || !secrets.count(key))
            return std::nullopt;
        return secrets[key];
    }
    bool writeSecret(const QString& key, const QString& secret) override
    {
        if (reachable)
            secrets[key] = secret;
        return reachable;
    }
    bool deleteSecret(const QString& key) override
    {
        if (reachable)
            secrets.erase(key);
        return reachable;
    }
    bool reachable = true;
    std::map<QString, QString> secrets;

private:
    SecretStore* m_previous = nullptr;
};

class DBPasswordConfigTest : public testing::Test {
protected:
    QString entry() const
    {
        // The default tells a missing entry from an empty one.
        return GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("DBPassword"), QStringLiteral("<none>"));
    }
    void writeInClear(const QString& password)
    {
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("DBPassword"), password);
    }
    QByteArray settingsFile() const { return TestProgramFolder::settingsFileBytes(); }

    // Declared before the keyring, so it is built first and destroyed last: the former store is
    // back before the folder goes.
    TestProgramFolder folder;
    MemorySecretStore keyring;
};

TEST_F(DBPasswordConfigTest, NothingConfiguredIsNoPassword)
{
    // The password is asked for first, so the two checks after it also show that reading leaves no
    // marker and no file behind.
    EXPECT_EQ(QString(), ConfiguredDBPassword());
    EXPECT_EQ(QStringLiteral("<none>"), entry());
    EXPECT_FALSE(QFile::exists(DBPasswordConfig::userFilePath()));
}

TEST_F(DBPasswordConfigTest, ValueInClearMovesToTheKeyringOrAnOwnerOnlyFile)
{
    struct Case {
        const char* name;
        bool keyring;
        const char* marker;
    };
    const Case cases[] = {
        {"with a keyring", true, "@keyring"},
        {"without a keyring", false, "@file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgramFolder installation;
        keyring.reachable = c.keyring;
        // The keyring outlives the rounds: the password kept in the first would still be counted
        // in the second, which expects none.
        keyring.secrets.clear();
        const QString password = QStringLiteral("s3cr3t 비밀");
        writeInClear(password);
        // Without this, the later check that the text is gone could pass for a value that was
        // never there. Just the ASCII part is searched, however the file encodes the rest.
        ASSERT_TRUE(settingsFile().contains("s3cr3t"));

        EXPECT_EQ(password, ConfiguredDBPassword());
        EXPECT_EQ(QString::fromLatin1(c.marker), entry());
        EXPECT_FALSE(settingsFile().contains("s3cr3t")) << settingsFile().toStdString();
        EXPECT_EQ(c.keyring, keyring.secrets.count(QStringLiteral("DBPassword")) == 1);
        QFile file(DBPasswordConfig::userFilePath());
        EXPECT_EQ(!c.keyring, file.exists());
        if (file.exists()) {
            // Qt reports the current user's rights beside the owner's, so those two bits are
            // masked out; a right left to group or others breaks the equality.
            EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                      file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
        }

        // Read again from where it went.
        EXPECT_EQ(password, ConfiguredDBPassword());
        // A new value written in clear replaces it the same way.
        writeInClear(QStringLiteral("changed"));
        EXPECT_EQ(QStringLiteral("changed"), ConfiguredDBPassword());
        EXPECT_EQ(QStringLiteral("changed"), ConfiguredDBPassword());
        EXPECT_FALSE(settingsFile().contains("changed"));
    }
}

TEST_F(DBPasswordConfigTest, OwnerOnlyFileMadeReadableByHandIsTightened)
{
    keyring.reachable = false;
    writeInClear(QStringLiteral("pw"));
    // This read creates the file whose rights are loosened next.
    ASSERT_EQ(QStringLiteral("pw"), ConfiguredDBPassword());
    const QString path = DBPasswordConfig::userFilePath();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    EXPECT_EQ(QStringLiteral("pw"), ConfiguredDBPassword());
    EXPECT_FALSE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(DBPasswordConfigTest, KeyringThatCannotBeReachedGivesNoPassword)
{
    // The keyring is reachable by default, so the next read stores the password there and leaves
    // the marker. Cutting the keyring off afterwards must give an empty password, not the marker's
    // text.
    writeInClear(QStringLiteral("pw"));
    ASSERT_EQ(QStringLiteral("pw"), ConfiguredDBPassword());
    keyring.reachable = false;
    EXPECT_EQ(QString(), ConfiguredDBPassword());
    EXPECT_EQ(QStringLiteral("@keyring"), entry()) << "the marker stays for the next session with a keyring";
}

}  // namespace
