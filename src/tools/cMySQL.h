#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/AppError.h"
#include "tools/TextRecordset.h"
#include "tools/WaitBudget.h"

struct st_mysql;
struct st_mysql_res;

/// A failure of the MySQL client library: its error number, the operation ("cMysql::ping") and its
/// error text.
class MySqlError : public AppError {
public:
    MySqlError(long number, const QString& source, const QString& description) : AppError(number, description), m_source(source)
    {
    }
    const QString& source() const { return m_source; }

private:
    QString m_source;
};

/// The program's one client of MySQL servers (the maker's points, web-account and mail-log databases),
/// on MariaDB Connector/C. One object holds one connection; its end closes it. Text crosses to the
/// server in the Korean code page (CP949); values travel as bound parameters ("?" in the statement,
/// each value escaped for the connection and quoted), never pasted into the statement by callers.
///
/// Network waits (connect, read, write) draw on the time of the user action (WaitBudget, 10 s in all):
/// every operation that talks to the server (the connect, each statement, and each of the library's
/// operations the class offers: ping, select_db, the list_* calls, stat, ...) runs through the library's
/// non-blocking interface and waits on the socket no longer than what the action has left, however the
/// server spreads its bytes (a server that drips its greeting or its answer byte by byte holds the
/// action no longer than its time); one that runs out of it fails as timed out and drops the connection;
/// one that finds no time left is not started. While it waits the window is served and, past a moment,
/// the wait window offers to cancel (WaitBudget): a cancel ends the wait at once, drops the connection
/// and shows no box of its own. Connections go over TCP ("localhost" included) unless a unix socket is
/// named.
///
/// A result's rows are read one at a time as they come, never stored by the library first: between two
/// rows the time left and the cancel are looked at, so a server that sends rows at full speed holds the
/// action no longer than its time either. No answer is taken in beyond 1,000 rows, 1 MiB of values,
/// a packet of 1 MiB or 4 MiB received in all: the program's statements read one row of a few short
/// values, and a server that sends more is refused ("서버의 응답이 너무 커서 받지 않았습니다.") with its
/// connection dropped, the rest never read. Where the library reads without ever waiting (column
/// descriptions sent without end), a guard thread cuts the connection a moment after the action's time
/// or at 4 MiB received (the size bound where the system reports the bytes a connection received).
///
/// No password goes to a server that has not proven itself. TLS is used whenever the server offers it.
/// With the setting title / "Config" / "MySQLRequireTLS" on ("1", "true", "yes", "on" or "y", any case;
/// off is "", "0", "false", "no", "off" or "n", and any other word refuses every server before it is
/// contacted, the message naming the setting) or "MySQLCAFile" set, TLS is set up before anything of the account is sent, and the
/// server's certificate chain (signed by the authorities of "MySQLCAFile", else by one the system trusts) and host name are
/// checked; a server without TLS or with another certificate is refused; a "MySQLCAFile" this PC cannot read refuses every server
/// before it is contacted, the message naming the file. Only authentication methods that answer a challenge with a hash are
/// allowed (mysql_native_password, client_ed25519); those that hand over the password itself (caching_sha2_password,
/// sha256_password) only towards a verified server, and the clear-text ones (mysql_clear_password, dialog) never; a server that
/// asks for another is told no in a message that names the methods allowed.
///
/// After a lost connection (2006 "server has gone away", 2013 "lost connection") a reading statement is
/// run again once on a new connection; a writing statement is sent only on a connection that answered a
/// ping just before, and when it is lost on the way it is reported, never sent twice. The old server
/// thread is never killed.
class cMySQL {
public:
    cMySQL();
    ~cMySQL();
    cMySQL(const cMySQL&) = delete;
    cMySQL& operator=(const cMySQL&) = delete;

    bool real_connect(const QString& host, const QString& user, const QString& passwd, const QString& dB, qint32 port,
                      const QString& unix_socket, qint32 clientflag, bool NoErrMsg);
    /// Runs one statement; each "?" outside quotes takes the next value. A result set (an empty one
    /// too) comes back as a recordset; a statement without one, or a failure (shown, unless it was the
    /// user's cancel), gives nullptr.
    std::unique_ptr<TextRecordset> query(const QString& sql, const QStringList& values = {});
    std::unique_ptr<TextRecordset> real_query(const QString& sql, int length);

    /// The rows the last statement inserted, changed or deleted (the library's count, its low 32 bits);
    /// for a statement that returns rows (a SELECT, SHOW, a list_ call), the number of rows it returned.
    /// Rows are read as they come, and a result is read whole before its call returns, so that number
    /// is final then; after a statement whose rows were not all read (its answer cut short by the
    /// time, a cancel, a lost connection or its size) it is -1: how many there were is not known.
    qint32 affected_rows() const;
    void create_db(const QString& dB);
    void debug_push(const QString& dbugPush);
    void dump_debug_info();
    bool eof() const;
    qint32 err_no() const;
    QString err_description() const;
    /// The first fromLength code-page bytes of from_ (never half a character), escaped for a quoted literal
    /// of this connection.
    void escape_string(QString& to_, const QString& from_, int fromLength) const;
    void free_result() {}
    QString get_client_info() const;
    QString get_host_info() const;
    QString get_proto_info() const;
    QString get_server_info() const;
    QString info() const;
    qint32 insert_id() const;
    void Kill(qint32 pid);
    std::unique_ptr<TextRecordset> list_dbs(const QString& wild);
    std::unique_ptr<TextRecordset> list_fields(const QString& table, const QString& wild);
    std::unique_ptr<TextRecordset> list_processes();
    std::unique_ptr<TextRecordset> list_tables(const QString& wild);
    qint32 num_fields() const;
    qint32 num_rows() const;
    void ping();
    void Refresh(quint32 refreshOptions);
    void select_db(const QString& dB);
    void shutdown();
    QString stat();
    qint32 thread_id() const;
    qint32 thread_safe() const;
    /// Whether the connection is encrypted (TLS in use).
    bool encrypted() const;

    QString user;
    QString password;
    QString host;
    qint32 port = 0;
    QString dB;
    qint32 ClientFlags = 0;
    QString unix_socket;
    /// When set, a failing query shows no box: its result (nullptr) and err_no() tell the caller, who says
    /// what the failure means.
    bool NoQueryErrMsg = false;

    /// The server's text as the program reads it: "" for none, trailing blanks cut (leading ones kept).
    static QString cstr_to_text(const char* text, unsigned long length);
    /// The recordset's field names for the columns' names and tables: a name met again is qualified
    /// with its table ("a.id", "b.id"; a column without a table ".id").
    static QStringList uniqueFieldNames(const QStringList& names, const QStringList& tables);

private:
    void init();
    void resetRecord();
    void closeConnection();
    void applyPeerPolicy();
    static bool tlsRequired();
    MySqlError lastError(const QString& source) const;
    QByteArray bind(const QString& sql, const QStringList& values) const;
    // The recordset of a result: its fields, and its rows read one at a time within the wait.
    std::unique_ptr<TextRecordset> build_recordset(st_mysql_res* result, WaitBudget::Wait& wait);
    // Leaves the rest of a result unread and drops the connection.
    void cutOff(st_mysql_res* result);
    // A call of the library's non-blocking interface within what the wait has left (WaitBudget): past
    // it, or on a cancel, the connection is dropped and the call throws.
    void waitWithin(WaitBudget::Wait& wait, const std::function<int()>& start, const std::function<int(int)>& resume);
    // The same within a wait of its own, started only on a connection and with time left.
    void runWithinBudget(const std::function<int()>& start, const std::function<int(int)>& resume);
    // The same for a call that reports a failure in its status (start and resume get where it goes): a
    // failure throws the library's error with the source.
    void runFailable(const QString& source, const std::function<int(int*)>& start, const std::function<int(int*, int)>& resume);
    // Throws when a wait may not start: no connection, no time left, the action cancelled.
    void startable(const WaitBudget::Wait& wait) const;
    void pingWithinBudget(const QString& source);
    // Sends a request (send, which gives its result, nullptr for none) and reads its whole answer within
    // one wait.
    std::unique_ptr<TextRecordset> readAnswer(const std::function<st_mysql_res*(WaitBudget::Wait&)>& send);
    // Sends the statement and reads its whole answer within one wait; failures carry the source.
    std::unique_ptr<TextRecordset> runStatement(const QByteArray& statement, const QString& source);
    // Reads an answer within the wait's time and kMostAnswerBytes received, however the server sends it
    // (a guard cuts the connection at the first bound passed).
    std::unique_ptr<TextRecordset> guarded(WaitBudget::Wait& wait, const std::function<std::unique_ptr<TextRecordset>()>& read);
    bool reconnect();
    void recordThreadIds(const QString& userKey);

    st_mysql* m_record = nullptr;
    bool m_used = false;  // a connect was tried with the record
    bool m_connected = false;
    qint32 m_connectErrNo = 0;    // the failed connect's number as its message showed it
    qint32 m_statementErrNo = 0;  // the last query's failure, 0 when it succeeded
    QString m_connectError;       // and the library's text of it
    bool m_NoErrMsg = false;
    st_mysql_res* m_result = nullptr;
    // The rows the last statement returned (-1 while not all were read); none for a statement without
    // rows, whose count the library keeps.
    std::optional<qint64> m_returnedRows;
    const char* m_allowedAuth = nullptr;  // the authentication methods the last connect allowed
};
