// The passwords of the online services on a machine without a keyring (no desktop session): each moves
// at its first use out of the settings file into a file only the user can read, and nothing of it stays
// in the settings file.
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SecretSetting.h"
#include "core/SettingsStore.h"
#include "support/TestProgramFolder.h"
#include "tools/FrmEmailLogin.h"
#include "tools/modEmailService.h"
#include "tools/modTLCashManage.h"
#include "ui/SecretStore.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The desktop's keyring as the program uses it, with the session bus pointing nowhere.
class NoKeyring {
public:
    NoKeyring()
        : m_bus(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
          m_keyring(QStringLiteral("equip test %1").arg(QRandomGenerator::global()->generate()))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/equip-test-bus");
        m_previous = setSecretStore(&m_keyring);
    }
    ~NoKeyring()
    {
        setSecretStore(m_previous);
        if (m_bus.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
    }
    KeychainSecretStore& keyring() { return m_keyring; }

private:
    QByteArray m_bus;
    KeychainSecretStore m_keyring;
    SecretStore* m_previous = nullptr;
};

class ServicePasswordTest : public testing::Test {
protected:
    void SetUp() override { g_sAppTitle = QStringLiteral("장비자재관리"); }
    QString entry(const QString& key) const
    {
        return GetSetting(g_sAppTitle, QStringLiteral("Config"), key, QStringLiteral("<none>"));
    }
    QByteArray settingsFile() const { return TestProgramFolder::settingsFileBytes(); }

    TestProgramFolder m_folder;
    NoKeyring m_noKeyring;
};

TEST_F(ServicePasswordTest, WithoutAKeyringEachPasswordMovesToAUserOnlyFile)
{
    ASSERT_FALSE(m_noKeyring.keyring().writeSecret(QStringLiteral("probe"), QStringLiteral("x"))) << "a keyring answered";
    struct Case {
        const char* key;
        const char* password;
        QString (*read)();
    };
    const Case cases[] = {
        {"TLCashPassword", "cash-Secret-1", [] { return modTLCashManage::servicePassword(QStringLiteral("TLCashPassword")); }},
        {"EmailWebPassword", "web-Secret-2", &modEmailService::webPassword},
        {"EmailLogPassword", "log-Secret-3", &modEmailService::logPassword},
        {"email_passwd", "mail-Secret-4", &FrmEmailLogin::rememberedPassword},
    };
    for (const Case& c : cases)
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(c.key), QString::fromLatin1(c.password));
    ASSERT_TRUE(settingsFile().contains("cash-Secret-1"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(QString::fromLatin1(c.password), c.read());
        EXPECT_EQ(QString::fromLatin1(SecretSetting::kInUserFile), entry(key));
        QFile file(SecretSetting::userFilePath(key));
        ASSERT_TRUE(file.exists());
        EXPECT_EQ(kOwnerOnly, file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
        // Read again from where it went.
        EXPECT_EQ(QString::fromLatin1(c.password), c.read());
    }
    const QByteArray settings = settingsFile();
    for (const char* secret : {"Secret-1", "Secret-2", "Secret-3", "Secret-4"})
        EXPECT_FALSE(settings.contains(secret)) << secret << " stayed in the settings file:\n" << settings.toStdString();

    // The mail window's remembered password is written and forgotten the same way.
    FrmEmailLogin::rememberPassword(QStringLiteral("typed-Secret-5"));
    EXPECT_EQ(QStringLiteral("typed-Secret-5"), FrmEmailLogin::rememberedPassword());
    EXPECT_FALSE(settingsFile().contains("Secret-5"));
    FrmEmailLogin::rememberPassword(QString());
    EXPECT_EQ(QString(), FrmEmailLogin::rememberedPassword());
    EXPECT_FALSE(QFile::exists(SecretSetting::userFilePath(QStringLiteral("email_passwd"))));
}

}  // namespace
