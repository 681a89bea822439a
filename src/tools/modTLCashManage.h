#pragma once
#include <QString>
#include <memory>

class cMySQL;

/// The prepaid points of an account of the maker's mail service, read from the management server's
/// database "tl_cash" (table cust_cash: id, curpoint). The server is the stored or published management
/// server (modMyServerInfo), else the setting title / "Config" / "ManageServerDefault"; the port is
/// "ManageServerPort" (3306 unless set); the account is "TLCashUser" with its password as the password
/// setting "TLCashPassword" (core/SecretSetting.h: in the keyring, else the user-only secret file; a
/// clear value written into the settings under that key is moved there at its first use). Without
/// account or password the service is not set up: nothing is contacted.
namespace modTLCashManage {

inline constexpr qint32 kNoBalance = -9999999;

/// The account's balance; kNoBalance when none is found.
qint32 GetCurPoint(const QString& accountId);
/// Opens the connection to the points database (the stored address, then the published one).
bool priv_DBOpen(std::unique_ptr<cMySQL>& connection);

/// What became of taking a point.
enum class PointTaking {
    Taken,     ///< one point was taken
    NoneLeft,  ///< the server answered that none was left (or the account is gone)
    NotTaken,  ///< the server could not be reached (its messages shown) or the service is not set up
    Unknown,   ///< the statement went out but its answer was lost: the point may have been taken
};

/// Takes one point from the account on the server, in one conditional step that never lets the
/// balance fall below 0, sent at most once. A lost answer shows no message: the caller says what it
/// means.
PointTaking TakeOnePoint(const QString& accountId);

/// The port of the management server's MySQL service ("ManageServerPort", else 3306).
qint32 serverPort();

/// The password setting title / "Config" / key of the service (core/SecretSetting.h), moving a clear
/// value out of the settings first.
QString servicePassword(const QString& key);

}  // namespace modTLCashManage
