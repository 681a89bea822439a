#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

/// The start of the MySQL protocol as the test servers speak it (MySqlImpostor, MySqlDripper,
/// MySqlFlooder): the server's greeting, packets with their sequence numbers, the parts of an answer, a
/// listener that hands the accepted connection over as its bare descriptor, and LookalikeServer, the
/// thread such a server runs on.
namespace MySqlWire {

/// Takes the connection's descriptor as it is, so that the server reads exactly what it means to (nothing
/// of a client's TLS hello before TLS is set up on it).
class Listener final : public QTcpServer {
public:
    qintptr descriptor = -1;

protected:
    void incomingConnection(qintptr socket) override { descriptor = socket; }
};

inline constexpr quint32 kClientSsl = 0x800;

/// The 20 bytes of the challenge the greeting hands out.
inline QByteArray scramble()
{
    return QByteArray("abcdefghijklmnopqrst");
}

/// The greeting of a MySQL 5.7 server that asks for the authentication method and offers TLS when told.
inline QByteArray greeting(const QByteArray& method, bool offerTls)
{
    quint32 capabilities = 0x1 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x20000 | 0x80000 | 0x200000;
    if (offerTls)
        capabilities |= kClientSsl;
    const QByteArray salt = scramble();
    QByteArray g;
    g += '\x0a';
    g += QByteArray("5.7.44-log") + '\0';
    g += QByteArray("\x07\x00\x00\x00", 4);
    g += salt.left(8) + '\0';
    g += char(capabilities & 0xff);
    g += char((capabilities >> 8) & 0xff);
    g += '\x21';
    g += QByteArray("\x02\x00", 2);
    g += char((capabilities >> 16) & 0xff);
    g += char((capabilities >> 24) & 0xff);
    g += char(21);
    g += QByteArray(10, '\0');
    g += salt.mid(8) + '\0';
    g += method + '\0';
    return g;
}

inline quint32 littleEndian(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

/// The payload framed as one packet with the sequence number, which then counts on.
inline QByteArray packet(quint8& seq, const QByteArray& payload)
{
    QByteArray framed;
    framed += char(payload.size() & 0xff);
    framed += char((payload.size() >> 8) & 0xff);
    framed += char((payload.size() >> 16) & 0xff);
    framed += char(seq++);
    framed += payload;
    return framed;
}

/// Appends exactly size bytes of the plain connection to out, waiting at most 5 s for each part; false
/// when the client hung up or said nothing.
inline bool readExactly(int descriptor, qint64 size, QByteArray& out)
{
    const qint64 end = out.size() + size;
    while (out.size() < end) {
        pollfd ready{descriptor, POLLIN, 0};
        char buffer[4096];
        if (::poll(&ready, 1, 5000) <= 0)
            return false;
        const ssize_t got = ::recv(descriptor, buffer, size_t(qMin<qint64>(end - out.size(), sizeof buffer)), 0);
        if (got <= 0)
            return false;
        out += QByteArray(buffer, got);
    }
    return true;
}

/// Reads one packet through readExactly (size, into); seq becomes the number of the answer.
inline bool readPacket(const std::function<bool(qint64, QByteArray&)>& readExactly, quint8& seq, QByteArray& payload)
{
    QByteArray header;
    if (!readExactly(4, header))
        return false;
    const qint64 size = quint8(header[0]) | (quint8(header[1]) << 8) | (quint8(header[2]) << 16);
    seq = quint8(header[3]) + 1;
    return readExactly(size, payload);
}

/// A text as the protocol codes it with its length in front.
inline QByteArray lengthCoded(const QByteArray& text)
{
    const qint64 n = text.size();
    if (n < 251)
        return char(n) + text;
    if (n < (1 << 16))
        return QByteArray("\xfc", 1) + char(n & 0xff) + char((n >> 8) & 0xff) + text;
    return QByteArray("\xfd", 1) + char(n & 0xff) + char((n >> 8) & 0xff) + char((n >> 16) & 0xff) + text;
}

/// The description of a result's one column "v" of table "t": `lengthAndType` is its defined length (4
/// bytes) and its type (1 byte).
inline QByteArray column(const QByteArray& lengthAndType)
{
    return lengthCoded("def") + lengthCoded("") + lengthCoded("t") + lengthCoded("t") + lengthCoded("v") + lengthCoded("v")
           + QByteArray("\x0c\x21\x00", 3) + lengthAndType + QByteArray(5, '\0');
}

/// An "OK" answer: `affected` rows (under 251), no insert id, the status "autocommit".
inline QByteArray ok(int affected)
{
    return QByteArray(1, '\0') + char(affected) + QByteArray("\x00\x02\x00\x00\x00", 5);
}

/// The end of a result's column descriptions or rows.
inline QByteArray eof()
{
    return QByteArray("\xfe\x00\x00\x02\x00", 5);
}

/// A lookalike MySQL server on 127.0.0.1 on a thread of its own (the client blocks the test's thread): it
/// serves one connection after the other, as serve() says, until it is destroyed. A subclass starts it
/// with begin() at the end of its constructor and stops it with end() in its destructor.
class LookalikeServer : public QThread {
public:
    ~LookalikeServer() override { end(); }
    quint16 port() const { return m_port; }

protected:
    void begin()
    {
        start();
        m_ready.acquire();
    }
    void end()
    {
        m_stop = true;
        wait();
    }
    /// Serves the connection m_fd (closed afterwards); m_clock runs from its start.
    virtual void serve() = 0;

    bool read(quint8& seq, QByteArray& payload)
    {
        return readPacket(
            [this](qint64 size, QByteArray& out) {
                out.clear();
                return readExactly(m_fd, size, out);
            },
            seq, payload);
    }

    int m_fd = -1;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop = false;

private:
    void run() override
    {
        Listener server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        while (!m_stop) {
            if (!server.waitForNewConnection(20) || server.descriptor < 0)
                continue;
            m_fd = int(server.descriptor);
            server.descriptor = -1;
            m_clock.start();
            serve();
            ::close(m_fd);
        }
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
};

}  // namespace MySqlWire
