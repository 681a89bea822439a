#pragma once
#include <QString>

#include "db/RowTable.h"

/// One row of the user table `local_user`, its members named as its columns. Row 1 is built in and
/// stands for no user: it has no login ID and a password that no entry matches.
struct UserRow {
    /// The key, the user code that audit columns hold.
    qint64 code = 0;
    QString manage_id;
    /// Login ID; compared without regard to case.
    QString loginid;
    /// The password in its stored form: the hashed form (core/PasswordRule.h), empty for none, or an
    /// older plain password. Never a password as typed.
    QString loginpwd;
    /// The business place (`office.office_code`); written by the insert only.
    qint64 office_code = 1;
    QString local_name;
    QString local_serial;
    QString local_tel1;
    QString local_tel2;
    QString local_tel3;
    QString local_hp;
    QString local_email;
    QString local_postzip;
    QString local_addr1;
    QString local_addr2;
    QString local_birthday;
    QString local_memoryday;
    QString local_bigo;
    AuditStamps audit;
};

/// The first user of a new installation.
struct FirstUser {
    /// Login ID (stored in upper case); empty for no first user.
    QString loginId;
    /// The password in its stored (hashed) form, as the login checks it. Never a plain password.
    QString storedPassword;
    /// The user's name; the login ID when empty.
    QString name;
};
