/*
 * Reads and takes prepaid points over a short-lived MySQL connection. GetCurPoint and TakeOnePoint
 * each set up one wait budget, check that user and password are configured, open the connection
 * through priv_DBOpen and send a single statement. The connection belongs to the caller's
 * unique_ptr and ends with the call. A working published address is stored for later calls.
 */
#include "tools/modTLCashManage.h"

#include "core/AppState.h"
#include "core/SecretSetting.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/PrivateProfile.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"
#include "tools/modMyServerInfo.h"
#include "tools/repo/OnlineStatements.h"

namespace modTLCashManage {
namespace {

QString setting(const char* key)
{
    return GetSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key)).trimmed();
}

}  // namespace

// Text that is no number, or a number outside 1 to 65535, falls back to 3306: "0", "70000" and
// "abc" all do.
qint32 serverPort()
{
    bool ok = false;
    const int port = setting("ManageServerPort").toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 3306;
}

QString servicePassword(const QString& key)
{
    // Earlier versions kept these in the secret store with nothing left in the entry.
    return SecretSetting::read(QStringLiteral("Config"), key, SecretSetting::EmptyEntry::MaybeInSecretStore);
}

// On true the pointer holds an open connection; on every false return it is null, so callers need
// not look at a half-opened object.
bool priv_DBOpen(std::unique_ptr<cMySQL>& connection)
{
    try {
        QString current = modMyServerInfo::GetManageDBHostName();
        if (current.isEmpty())
            current = setting("ManageServerDefault");
        const QString user = setting("TLCashUser");
        const QString password = servicePassword(QStringLiteral("TLCashPassword"));
        connection = std::make_unique<cMySQL>();
        const qint32 port = serverPort();
        if (connection->real_connect(current, user, password, QStringLiteral("tl_cash"), port, QString(), 0, false))
            return true;
        // The user stopped the waiting: nothing more is tried or said.
        if (WaitBudget::actionCancelled()) {
            connection.reset();
            return false;
        }
        // The published address is fetched only after the first one failed, and is tried only when
        // it differs, as repeating the same address would just cost another wait.
        const QString published = modMyServerInfo::GetCSManageIP();
        if (!published.isEmpty() && published != current) {
            if (connection->real_connect(published, user, password, QStringLiteral("tl_cash"), port, QString(), 0, false)) {
                // Stored only after a successful connection, so an unreachable published address
                // does not displace the stored one.
                modMyServerInfo::SetManageDBHostName(published);
                return true;
            }
            connection.reset();
            return false;
        }
        MsgPlain(QStringLiteral("통합캐쉬 관리서버에 접속할 수가 없습니다. 잠시후 다시 접속바랍니다.\r\nIP:") + published
                 + QStringLiteral(" / ") + current);
        connection.reset();
        return false;
    } catch (const AppError& error) {
        connection.reset();
        ShowProcedureError(error, QStringLiteral(") in procedure priv_DBOpen of Module modTLCashManage"));
        return false;
    }
}

qint32 GetCurPoint(const QString& accountId)
{
    if (accountId.isEmpty())
        return kNoBalance;
    // One time for all its waits (inside a user action: that action's).
    WaitBudget budget;
    const WaitBudget::Use use(budget);
    QString id = accountId;
    // The ID ends at its first NUL character: "ab", NUL, "cd" is looked up as "ab". TakeOnePoint
    // refuses such an ID instead.
    const qsizetype nul = id.indexOf(QChar(0));
    if (nul >= 0)
        id.truncate(nul);
    if (setting("TLCashUser").isEmpty() || servicePassword(QStringLiteral("TLCashPassword")).isEmpty()) {
        MsgInfo(QStringLiteral("포인트 조회 서비스가 설정되지 않았습니다.\r\n관리자에게 서버 계정 설정을 요청하세요."));
        return kNoBalance;
    }
    QString value;
    std::unique_ptr<cMySQL> connection;
    if (priv_DBOpen(connection)) {
        std::unique_ptr<TextRecordset> rs = connection->query(OnlineStatements::currentPoints(), {id});
        if (rs && !rs->eof() && rs->fieldCount() > 0)
            value = rs->field(0);
    }
    // No connection, no row and an empty field all end here, which keeps them apart from a real
    // balance of 0.
    if (value.isEmpty())
        return kNoBalance;
    const double number = PrivateProfile::leadingNumber(value);
    // The bounds are applied while the number is still a double, since converting one outside the
    // range of qint32 is undefined; 3000000000 becomes 2147483647, and 12.9 becomes 12.
    return qint32(qBound(-2147483648.0, number, 2147483647.0));
}

PointTaking TakeOnePoint(const QString& accountId)
{
    if (accountId.isEmpty() || accountId.contains(QChar(0)))
        return PointTaking::NotTaken;
    WaitBudget budget;
    const WaitBudget::Use use(budget);
    if (setting("TLCashUser").isEmpty() || servicePassword(QStringLiteral("TLCashPassword")).isEmpty())
        return PointTaking::NotTaken;
    std::unique_ptr<cMySQL> connection;
    if (!priv_DBOpen(connection))
        return PointTaking::NotTaken;
    connection->NoQueryErrMsg = true;
    connection->query(OnlineStatements::takeOnePoint(), {accountId});
    // Tested before the row count, which says nothing after an error. From here on NotTaken is no
    // longer returned, because the statement may have reached the server.
    if (connection->err_no() != 0)
        return PointTaking::Unknown;
    return connection->affected_rows() == 1 ? PointTaking::Taken : PointTaking::NoneLeft;
}

}  // namespace modTLCashManage
