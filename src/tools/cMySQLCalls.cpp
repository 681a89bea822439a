// cMySQL: the operations that call one function of the library each, on the connection or its current
// result.
#include "tools/cMySQL.h"

#include "core/Cp949.h"
#include "tools/cMySQLShared.h"
#include "tools/repo/OnlineStatements.h"

using namespace cMySQLShared;

// m_returnedRows is set while build_recordset reads an answer: -1 until the last row is in, then
// the number of rows, so an answer cut short reports -1. readAnswer clears it first, so a
// statement without a result falls through to the library's own count.
qint32 cMySQL::affected_rows() const
{
    // The library counts no rows read one at a time: its count after them is its error value.
    if (m_returnedRows)
        return qint32(*m_returnedRows);
    // The low 32 bits are kept and read as signed: the library's all-ones error value becomes -1,
    // and 3000000000 rows would come out as -1294967296.
    return qint32(quint32(mysql_affected_rows(m_record) & 0xFFFFFFFFu));
}

void cMySQL::create_db(const QString& name)
{
    // Unlike query, runStatement shows no box and does not reconnect: a failure reaches the caller
    // as an exception.
    runStatement(toAnsi(OnlineStatements::createDatabase(name)), QStringLiteral("cMysql::create_db"));
}

void cMySQL::debug_push(const QString& dbugPush)
{
    mysql_debug(toAnsi(dbugPush).constData());
}

void cMySQL::dump_debug_info()
{
    // runFailable throws when there is no connection, when the wait ends early, or when the
    // library leaves a nonzero status in failed.
    runFailable(
        QStringLiteral("cMysql::dump_debug_info"), [&](int* failed) { return mysql_dump_debug_info_start(failed, m_record); },
        [&](int* failed, int occurred) { return mysql_dump_debug_info_cont(failed, m_record, occurred); });
}

bool cMySQL::eof() const
{
    // Rows are fetched one at a time, so this turns true only once a fetch has met the end. It is
    // false without a result, also after cutOff has freed it.
    return m_result && mysql_eof(m_result) != 0;
}

qint32 cMySQL::err_no() const
{
    // After a failed connect: the number its message showed.
    if (!m_connected && m_connectErrNo != 0)
        return m_connectErrNo;
    // After a failed query: the number of its failure, also of one the program ended (its time, a
    // cancel, an answer too large).
    if (m_statementErrNo != 0)
        return m_statementErrNo;
    return m_record ? qint32(mysql_errno(m_record)) : 0;
}

QString cMySQL::err_description() const
{
    if (!m_connected && m_connectErrNo != 0)
        return m_connectError;
    const char* text = m_record ? mysql_error(m_record) : nullptr;
    return cstr_to_text(text, text ? qstrlen(text) : 0);
}

void cMySQL::escape_string(QString& to_, const QString& from_, int fromLength) const
{
    // The length counts code-page bytes; a double-byte character the limit would cut in half is left out.
    const QByteArray value = toAnsi(Cp949::leftBytes(from_, fromLength));
    // Escaping can double each byte and adds a terminator: 5 bytes need room for 11.
    QByteArray escaped(value.size() * 2 + 1, '\0');
    // The connection is passed because escaping depends on its character set.
    const unsigned long n = mysql_real_escape_string(m_record, escaped.data(), value.constData(), value.size());
    // n leaves out the terminator. cstr_to_text also drops trailing spaces, so "ab " arrives as
    // "ab".
    to_ = cstr_to_text(escaped.constData(), n);
}

QString cMySQL::get_client_info() const
{
    const char* text = mysql_get_client_info();
    if (!text)
        throw lastError(QStringLiteral("cMysql::get_client_info"));
    return cstr_to_text(text, qstrlen(text));
}

QString cMySQL::get_host_info() const
{
    const char* text = mysql_get_host_info(m_record);
    if (!text)
        throw lastError(QStringLiteral("cMysql::get_host_info"));
    return cstr_to_text(text, qstrlen(text));
}

QString cMySQL::get_proto_info() const
{
    return QString::number(mysql_get_proto_info(m_record));
}

QString cMySQL::get_server_info() const
{
    const char* text = mysql_get_server_info(m_record);
    if (!text)
        throw lastError(QStringLiteral("cMysql::get_server_info"));
    return cstr_to_text(text, qstrlen(text));
}

QString cMySQL::info() const
{
    const char* text = mysql_info(m_record);
    // Null is normal here, for a statement the library has no details on, so it gives an empty
    // text instead of an error.
    return text ? cstr_to_text(text, qstrlen(text)) : QString();
}

qint32 cMySQL::insert_id() const
{
    // Zero when the last statement generated no AUTO_INCREMENT value; larger values are cut to 32
    // bits as in affected_rows.
    return qint32(quint32(mysql_insert_id(m_record) & 0xFFFFFFFFu));
}

void cMySQL::Kill(qint32 pid)
{
    int failed = 0;
    // The library's status is not looked at; a wait the program ends still fails.
    runWithinBudget([&] { return mysql_kill_start(&failed, m_record, (unsigned long)pid); },
                    [&](int occurred) { return mysql_kill_cont(&failed, m_record, occurred); });
}

std::unique_ptr<TextRecordset> cMySQL::list_dbs(const QString& wild)
{
    // The flag and the value list must agree, since bind throws when the number of placeholders
    // and values differ.
    return runStatement(
        bind(OnlineStatements::listDatabases(!wild.isEmpty()), wild.isEmpty() ? QStringList() : QStringList{wild}),
        QStringLiteral("cMysql::list_dbs"));
}

std::unique_ptr<TextRecordset> cMySQL::list_fields(const QString& table, const QString& wild)
{
    // Both arrays must outlive the whole wait, because the library is given pointers into them.
    const QByteArray t = toAnsi(table), w = toAnsi(wild);
    return readAnswer([&](WaitBudget::Wait& wait) {
        MYSQL_RES* result = nullptr;
        waitWithin(
            wait, [&] { return mysql_list_fields_start(&result, m_record, t.constData(), orNull(w)); },
            [&](int occurred) { return mysql_list_fields_cont(&result, m_record, occurred); });
        // A null result makes readAnswer return an empty pointer, not throw; any other is kept in
        // m_result.
        return result;
    });
}

std::unique_ptr<TextRecordset> cMySQL::list_processes()
{
    return runStatement(toAnsi(OnlineStatements::listProcesses()), QStringLiteral("cMysql::list_processes"));
}

std::unique_ptr<TextRecordset> cMySQL::list_tables(const QString& wild)
{
    // With wild "ab%", bind puts 'ab%', quotes included, in place of the question mark.
    return runStatement(bind(OnlineStatements::listTables(!wild.isEmpty()), wild.isEmpty() ? QStringList() : QStringList{wild}),
                        QStringLiteral("cMysql::list_tables"));
}

qint32 cMySQL::num_fields() const
{
    return m_result ? qint32(mysql_num_fields(m_result)) : 0;
}

qint32 cMySQL::num_rows() const
{
    // The library counts rows as they are fetched, so the number is complete only after
    // build_recordset has read the last one.
    return m_result ? qint32(quint32(mysql_num_rows(m_result) & 0xFFFFFFFFu)) : 0;
}

void cMySQL::ping()
{
    pingWithinBudget(QStringLiteral("cMysql::ping"));
}

void cMySQL::Refresh(quint32 refreshOptions)
{
    runFailable(
        QStringLiteral("cMysql::refresh"), [&](int* failed) { return mysql_refresh_start(failed, m_record, refreshOptions); },
        [&](int* failed, int occurred) { return mysql_refresh_cont(failed, m_record, occurred); });
}

void cMySQL::select_db(const QString& name)
{
    dB = name;
    // Kept in a local because the pointer is used until the wait ends.
    const QByteArray d = toAnsi(name);
    runFailable(
        QStringLiteral("cMysql::select_db"), [&](int* failed) { return mysql_select_db_start(failed, m_record, d.constData()); },
        [&](int* failed, int occurred) { return mysql_select_db_cont(failed, m_record, occurred); });
}

void cMySQL::shutdown()
{
    // This asks the server itself to stop, unlike the socket shutdown in cutOff.
    runFailable(
        QStringLiteral("cMysql::shutdown"), [&](int* failed) { return mysql_shutdown_start(failed, m_record, SHUTDOWN_DEFAULT); },
        [&](int* failed, int occurred) { return mysql_shutdown_cont(failed, m_record, occurred); });
}

QString cMySQL::stat()
{
    const char* text = nullptr;
    runWithinBudget([&] { return mysql_stat_start(&text, m_record); },
                    [&](int occurred) { return mysql_stat_cont(&text, m_record, occurred); });
    // An ended wait has already thrown, so null here means the library reported a failure.
    if (!text)
        throw lastError(QStringLiteral("cMysql::stat"));
    return cstr_to_text(text, qstrlen(text));
}

qint32 cMySQL::thread_id() const
{
    const unsigned long id = mysql_thread_id(m_record);
    // Zero is no valid connection id, so it is treated as a failure.
    if (id == 0)
        throw lastError(QStringLiteral("cMysql::thread_id"));
    return qint32(id);
}

qint32 cMySQL::thread_safe() const
{
    return qint32(mysql_thread_safe());
}

bool cMySQL::encrypted() const
{
    // The library names a cipher only for a connection over TLS.
    return m_record && mysql_get_ssl_cipher(m_record) != nullptr;
}
