#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

#include "tools/MySqlWire.h"

/// A MySQL server on 127.0.0.1 that floods: it logs every client in (without TLS), answers a ping and
/// the like with "OK", and answers every statement with a result of one column whose rows, each holding
/// `rowBytes` bytes (with `rowBytes` 0: whose column descriptions, over and over), it sends at full speed
/// -- until the client hangs up, `capBytes` went out or kGiveUpMs passed; then it ends the result. It counts the bytes the
/// client's side took from it. It runs on a thread of its own and serves one connection after the other until it is destroyed.
class MySqlFlooder final : public MySqlWire::LookalikeServer {
public:
    static constexpr int kGiveUpMs = 8000;

    MySqlFlooder(qint64 rowBytes, qint64 capBytes) : m_rowBytes(rowBytes), m_capBytes(capBytes) { begin(); }
    ~MySqlFlooder() override { end(); }

    /// The bytes sent in all so far (what the clients' side of the connections took in).
    qint64 bytesSent() const { return m_sent; }

    /// The most a connection's buffers on both sides may hold beyond what the client read: the largest
    /// receive buffer and the largest send buffer the system grows a loopback connection's to (a client
    /// that reads fast has its receive buffer grown, up to tens of megabytes on some systems).
    static qint64 bufferedAtMost()
    {
        const auto largest = [](const char* file, qint64 otherwise) {
            QFile limits(QString::fromLatin1(file));
            if (!limits.open(QIODevice::ReadOnly))
                return otherwise;
            const QList<QByteArray> fields = limits.readAll().simplified().split(' ');
            bool ok = false;
            const qint64 bytes = fields.size() == 3 ? fields.at(2).toLongLong(&ok) : 0;
            return ok && bytes > 0 ? bytes : otherwise;
        };
        return largest("/proc/sys/net/ipv4/tcp_rmem", qint64(16) << 20) + largest("/proc/sys/net/ipv4/tcp_wmem", qint64(4) << 20);
    }

private:
    void serve() override
    {
        quint8 seq = 0;
        if (!send(MySqlWire::packet(seq, MySqlWire::greeting("mysql_native_password", false))))
            return;
        QByteArray packet;
        if (!read(seq, packet) || !send(MySqlWire::packet(seq, MySqlWire::ok(0))))
            return;
        while (read(seq, packet) && !packet.isEmpty()) {
            if (packet.at(0) == 0x01)  // quit
                return;
            if (packet.at(0) != 0x03) {
                if (!send(MySqlWire::packet(seq, MySqlWire::ok(0))))
                    return;
                continue;
            }
            const QByteArray column = MySqlWire::column(QByteArray("\xff\xff\xff\x00\xfc", 5));
            const QByteArray eof = MySqlWire::eof();
            // Rows, or column descriptions without end (the result announces one column).
            const bool columns = m_rowBytes <= 0;
            QByteArray head = MySqlWire::packet(seq, QByteArray(1, '\x01')) + MySqlWire::packet(seq, column);
            if (!columns)
                head += MySqlWire::packet(seq, eof);
            if (!send(head))
                return;
            const QByteArray row = columns ? column : MySqlWire::lengthCoded(QByteArray(m_rowBytes, 'x'));
            // Rows in batches of about a megabyte, each framed with its own number.
            qint64 sentHere = 0;
            while (sentHere < m_capBytes && !m_stop && m_clock.elapsed() < kGiveUpMs) {
                QByteArray batch;
                do {
                    batch += MySqlWire::packet(seq, row);
                } while (batch.size() < (1 << 20));
                const qint64 before = m_sent;
                const bool whole = send(batch);
                sentHere += m_sent - before;
                if (!whole)
                    return;
            }
            if (!send(MySqlWire::packet(seq, eof)) || (columns && !send(MySqlWire::packet(seq, eof))))
                return;
        }
    }

    // Sends everything, counting what the other side took; false when the client hung up or the time
    // to give up came.
    bool send(const QByteArray& bytes)
    {
        qint64 at = 0;
        while (at < bytes.size()) {
            if (m_stop || m_clock.elapsed() > kGiveUpMs)
                return false;
            pollfd writable{m_fd, POLLOUT, 0};
            if (::poll(&writable, 1, 50) <= 0)
                continue;
            if (writable.revents & (POLLERR | POLLHUP))
                return false;
            const ssize_t n = ::send(m_fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return false;
            at += n;
            m_sent += n;
        }
        return true;
    }

    qint64 m_rowBytes;
    qint64 m_capBytes;
    std::atomic<qint64> m_sent = 0;
};
