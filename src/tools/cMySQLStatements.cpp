// cMySQL: the statements -- values bound into them, their answers read row by row into a recordset,
// and a reading statement run again after a lost connection.
#include "tools/cMySQL.h"

#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include "core/Cp949.h"
#include "core/modMsgBox.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQLShared.h"

using namespace cMySQLShared;

namespace {

// The most a server's answer may hold: rows of a result and bytes of its values (one packet's bytes are
// bounded on the connection). The program's statements read one row of a few short values; a server
// that sends more is not believed, and what it sends beyond is never stored.
constexpr qint64 kMostRows = 1000;
constexpr qint64 kMostResultBytes = 1 << 20;

QString firstUnwritable(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, width);
        if (!Cp949::encode(character))
            return character;
        i += width;
    }
    return text;
}

bool isLostConnection(unsigned int number)
{
    // Over TLS a connection the server dropped reads as a TLS error; 1927: the server killed it.
    return number == CR_SERVER_GONE_ERROR || number == CR_SERVER_LOST || number == CR_SSL_CONNECTION_ERROR || number == 1927;
}

// A statement that only reads: run again after a lost connection without harm.
bool onlyReads(const QString& sql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(?:\\(\\s*)*([A-Za-z]+)"));
    const QString word = first.match(sql).captured(1).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("SHOW") || word == QLatin1String("DESCRIBE")
           || word == QLatin1String("DESC") || word == QLatin1String("EXPLAIN");
}

}  // namespace

namespace cMySQLShared {

QByteArray toAnsi(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    const std::optional<QByteArray> bytes = Cp949::encode(text);
    if (!bytes)
        throw UnwritableText(firstUnwritable(text));
    return *bytes;
}

QString boxText(const AppError& error, const QString& numbered)
{
    return error.inOwnWords() ? error.description() : numbered;
}

}  // namespace cMySQLShared

QString cMySQL::cstr_to_text(const char* text, unsigned long length)
{
    if (!text || length == 0)
        return QString();
    const QByteArray bytes(text, qsizetype(length));
    QString result = Cp949::decode(bytes).value_or(QString::fromLatin1(bytes));
    qsizetype end = result.size();
    while (end > 0 && result.at(end - 1) == QLatin1Char(' '))
        --end;
    result.truncate(end);
    return result;
}

QStringList cMySQL::uniqueFieldNames(const QStringList& names, const QStringList& tables)
{
    QStringList current = names;
    auto qualified = [&](int i) { return tables.value(i) + QLatin1Char('.') + names[i]; };
    for (int i = 0; i < names.size(); ++i) {
        bool matched = false;
        for (int k = 0; k < i; ++k) {
            if (current[k] == names[i]) {
                matched = true;
                if (current[k] == names[k])
                    current[k] = qualified(k);
            }
        }
        if (matched)
            current[i] = qualified(i);
    }
    return current;
}

MySqlError cMySQL::lastError(const QString& source) const
{
    return MySqlError(long(mysql_errno(m_record)), source, QString::fromLocal8Bit(mysql_error(m_record)));
}

QByteArray cMySQL::bind(const QString& sql, const QStringList& values) const
{
    if (values.isEmpty())
        return toAnsi(sql);
    QString out;
    int next = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == QLatin1Char('\\') && i + 1 < sql.size())
                out += sql.at(++i);
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            if (next >= values.size())
                throw MySqlError(0, QStringLiteral("cMysql::query"), QStringLiteral("A value is missing for a parameter."));
            out += QChar(0xE000 + next++);  // placeholder, replaced by bytes below
        } else {
            out += c;
        }
    }
    if (next != values.size())
        throw MySqlError(0, QStringLiteral("cMysql::query"), QStringLiteral("More values than parameters."));
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= out.size(); ++i) {
        if (i == out.size() || (out.at(i).unicode() >= 0xE000 && out.at(i).unicode() < 0xE000 + values.size())) {
            bytes += toAnsi(out.mid(start, i - start));
            if (i < out.size()) {
                const QByteArray value = toAnsi(values.at(out.at(i).unicode() - 0xE000));
                QByteArray escaped(value.size() * 2 + 1, '\0');
                const unsigned long n = mysql_real_escape_string(m_record, escaped.data(), value.constData(), value.size());
                escaped.truncate(qsizetype(n));
                bytes += '\'' + escaped + '\'';
            }
            start = i + 1;
        }
    }
    return bytes;
}

std::unique_ptr<TextRecordset> cMySQL::build_recordset(MYSQL_RES* result, WaitBudget::Wait& wait)
{
    const unsigned int n = mysql_num_fields(result);
    // The rows one at a time as they come: between two rows the time and the cancel are looked at, and
    // no more is taken in than an answer may hold. An answer ended early is never read further. The
    // whole answer is read before the recordset is made, so that a failure in making it leaves the
    // connection ready for the next statement.
    QList<QStringList> records;
    qint64 bytes = 0;
    m_returnedRows = -1;
    try {
        for (;;) {
            if (wait.cancelled())
                throw Cancelled();
            if (wait.over())
                throw OutOfTime();
            MYSQL_ROW values = nullptr;
            waitWithin(
                wait, [&] { return mysql_fetch_row_start(&values, result); },
                [&](int occurred) { return mysql_fetch_row_cont(&values, result, occurred); });
            if (!values)
                break;
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned int j = 0; j < n; ++j)
                bytes += values[j] ? qint64(lengths[j]) : 0;
            if (records.size() >= kMostRows || bytes > kMostResultBytes)
                throw TooLarge();
            QStringList texts;
            for (unsigned int j = 0; j < n; ++j)
                texts << cstr_to_text(values[j], values[j] ? lengths[j] : 0);
            records.append(std::move(texts));
        }
        // A row that could not be read (a packet too large, a lost connection) ends the answer.
        if (mysql_errno(m_record) != 0)
            throw lastError(QStringLiteral("cMysql::query"));
    } catch (const AppError&) {
        cutOff(result);
        throw;
    }
    m_returnedRows = records.size();
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    QStringList names, tables;
    for (unsigned int i = 0; i < n; ++i) {
        names << cstr_to_text(fields[i].name, fields[i].name_length);
        tables << cstr_to_text(fields[i].table, fields[i].table_length);
    }
    const QStringList unique = uniqueFieldNames(names, tables);
    auto rs = std::make_unique<TextRecordset>();
    for (unsigned int i = 0; i < n; ++i)
        rs->appendField(unique[int(i)], int(fields[i].length));
    for (QStringList& texts : records)
        rs->addRecord(std::move(texts));
    rs->moveFirst();
    return rs;
}

void cMySQL::cutOff(MYSQL_RES* result)
{
    // The connection is cut first, so that letting go of the result reads nothing more from the server.
    ::shutdown(mysql_get_socket(m_record), 2 /* both ways */);
    mysql_free_result(result);
    if (m_result == result)
        m_result = nullptr;
    m_connected = false;
}

std::unique_ptr<TextRecordset> cMySQL::readAnswer(const std::function<MYSQL_RES*(WaitBudget::Wait&)>& send)
{
    // The request and its whole answer share one wait, and the guard holds the answer to it.
    m_returnedRows.reset();
    WaitBudget::Wait wait;
    startable(wait);
    return guarded(wait, [&] {
        MYSQL_RES* result = send(wait);
        if (!result)
            return std::unique_ptr<TextRecordset>();
        if (m_result)
            mysql_free_result(m_result);
        m_result = result;
        return build_recordset(result, wait);
    });
}

std::unique_ptr<TextRecordset> cMySQL::runStatement(const QByteArray& statement, const QString& source)
{
    return readAnswer([&](WaitBudget::Wait& wait) {
        int failed = 0;
        waitWithin(
            wait,
            [&] { return mysql_real_query_start(&failed, m_record, statement.constData(), (unsigned long)statement.size()); },
            [&](int occurred) { return mysql_real_query_cont(&failed, m_record, occurred); });
        if (failed != 0)
            throw lastError(source);
        // The rows are read as they come (build_recordset), never stored by the library first.
        MYSQL_RES* result = mysql_use_result(m_record);
        if (!result && mysql_field_count(m_record) != 0)
            throw lastError(source);
        return result;
    });
}

std::unique_ptr<TextRecordset> cMySQL::query(const QString& sql, const QStringList& values)
{
    const bool reads = onlyReads(sql);
    bool retried = false;
    m_statementErrNo = 0;
    m_returnedRows.reset();
    for (;;) {
        try {
            if (!m_record || !m_connected)
                throw goneAway();
            const QByteArray statement = bind(sql, values);
            // A write goes only onto a connection that answers now, so that a lost connection found
            // afterwards means the statement may have run, and it is never sent again.
            if (!reads && !retried)
                pingWithinBudget(QStringLiteral("cMysql::query"));
            if (!reads)
                retried = true;  // sent from here on: never again
            return runStatement(statement, QStringLiteral("cMysql::query"));
        } catch (const AppError& error) {
            // A wait the program ended (its time, a cancel) is not run again, though its number is that
            // of a lost connection; an answer too large has a number of its own.
            const bool ended = dynamic_cast<const OutOfTime*>(&error) || dynamic_cast<const Cancelled*>(&error);
            if (isLostConnection(unsigned(error.number())) && !retried && !ended) {
                retried = true;
                if (!reconnect())
                    return nullptr;
                continue;
            }
            m_statementErrNo = qint32(error.number());
            if (!NoQueryErrMsg && !dynamic_cast<const Cancelled*>(&error))
                MsgPlain(boxText(error, QStringLiteral("Error ") + QString::number(error.number()) + QStringLiteral(" (")
                                            + error.description() + QLatin1Char(')')));
            return nullptr;
        }
    }
}

std::unique_ptr<TextRecordset> cMySQL::real_query(const QString& sql, int length)
{
    return runStatement(toAnsi(sql).left(length), QStringLiteral("cMysql::real_query"));
}
