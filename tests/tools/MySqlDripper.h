#pragma once
#include <QByteArray>

#include <atomic>
#include <poll.h>
#include <sys/socket.h>

#include "tools/MySqlWire.h"

/// A MySQL server on 127.0.0.1 that answers as slowly as a bad line or a hostile server can: it logs
/// every client in (without TLS) and answers each statement -- a SELECT with one row of one column
/// holding `value`, anything else with "1 row affected"; any other command (a ping, a change of
/// database, ...) with "OK" --, but the part it is told to drip (Drip) it sends one
/// byte at a time with a pause after each, so that no single read of the client ever waits long. It
/// stops dripping when the client hangs up, and hangs up itself after kGiveUpMs, so that a client that
/// waits for everything ends all the same. It runs on a thread of its own (the client blocks the test's
/// thread) and serves one connection after the other until it is destroyed.
class MySqlDripper final : public MySqlWire::LookalikeServer {
public:
    /// What is dripped: nothing, the greeting, the answer to the login, the answers to statements, or the
    /// answers to statements and every other command (a ping, a change of database, ...).
    enum class Drip { Nothing, Greeting, LoginAnswer, StatementAnswer, EveryAnswer };
    static constexpr int kGiveUpMs = 4000;

    MySqlDripper(Drip drip, int pauseMs, QByteArray value = "120") : m_drip(drip), m_pauseMs(pauseMs), m_value(std::move(value))
    {
        begin();
    }
    ~MySqlDripper() override { end(); }

    /// The statements received so far.
    int statements() const { return m_statements; }

private:
    void serve() override
    {
        quint8 seq = 0;
        if (!send(seq, MySqlWire::greeting("mysql_native_password", false), m_drip == Drip::Greeting))
            return;
        QByteArray packet;
        if (!read(seq, packet) || !send(seq, MySqlWire::ok(0), m_drip == Drip::LoginAnswer))
            return;
        while (read(seq, packet) && !packet.isEmpty()) {
            const char command = packet.at(0);
            if (command == 0x01)  // quit
                return;
            if (command != 0x03) {  // a ping and the like
                if (!send(seq, MySqlWire::ok(0), m_drip == Drip::EveryAnswer))
                    return;
                continue;
            }
            ++m_statements;
            const bool drip = m_drip == Drip::StatementAnswer || m_drip == Drip::EveryAnswer;
            if (!packet.mid(1).trimmed().toUpper().startsWith("SELECT")) {
                if (!send(seq, MySqlWire::ok(1), drip))
                    return;
                continue;
            }
            const QByteArray column = MySqlWire::column(QByteArray("\x14\x00\x00\x00\xfd", 5));
            const QByteArray eof = MySqlWire::eof();
            for (const QByteArray& part : {QByteArray(1, '\x01'), column, eof, MySqlWire::lengthCoded(m_value), eof}) {
                if (!send(seq, part, drip))
                    return;
            }
        }
    }

    // False when the client hung up or the time to give up came.
    bool send(quint8& seq, const QByteArray& payload, bool drip)
    {
        const QByteArray packet = MySqlWire::packet(seq, payload);
        if (!drip)
            return ::send(m_fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) == packet.size();
        for (const char byte : packet) {
            if (::send(m_fd, &byte, 1, MSG_NOSIGNAL) != 1)
                return false;
            // The pause, cut short when the client hangs up.
            pollfd hangUp{m_fd, POLLIN, 0};
            if (::poll(&hangUp, 1, m_pauseMs) > 0) {
                char peek;
                if (::recv(m_fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
                    return false;
            }
            if (m_clock.elapsed() > kGiveUpMs || m_stop)
                return false;
        }
        return true;
    }

    Drip m_drip;
    int m_pauseMs;
    QByteArray m_value;
    std::atomic<int> m_statements = 0;
};
