#pragma once
#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/MySqlWire.h"

/// A server on 127.0.0.1 that speaks the start of the MySQL protocol the way a hostile server would, to
/// see what a client hands it. Its greeting names the authentication method it wants; it may offer TLS
/// with a certificate of its choice, and ask the client by an authentication switch for another method
/// (for caching_sha2_password it then asks for the full authentication, and hands out its own public
/// key when asked for one). It records every packet the client sends after the greeting, decrypted when
/// TLS was set up, refuses the login and ends. It runs on a thread of its own (the client blocks the
/// test's thread) and serves one client.
class MySqlImpostor final : public QThread {
public:
    struct Script {
        QByteArray greetingMethod = "mysql_native_password";
        /// The method asked for by a switch after the client's first answer; empty for no switch.
        QByteArray switchTo;
        bool offerTls = false;
        QSslCertificate certificate;
        QSslKey key;
        /// PEM, handed to a client that asks for the server's key.
        QByteArray publicKey;
    };

    /// What the client sent, in order.
    struct Record {
        bool tlsSetUp = false;
        /// The client's first answer with its user name: the handshake response (after TLS when set up).
        QByteArray handshakeResponse;
        /// Everything the client sent after the switch request.
        QList<QByteArray> afterSwitch;
        /// Every byte the client sent after the greeting, decrypted.
        QByteArray all;
    };

    explicit MySqlImpostor(Script script) : m_script(std::move(script))
    {
        start();
        m_ready.acquire();
    }
    ~MySqlImpostor() override { wait(); }

    quint16 port() const { return m_port; }
    /// What the client sent; waits for the impostor to end (the client is done by then).
    Record record()
    {
        wait();
        return m_record;
    }

protected:
    void run() override
    {
        MySqlWire::Listener server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_ready.release();
        if (!server.waitForNewConnection(20000) || server.descriptor < 0)
            return;
        m_descriptor = int(server.descriptor);
        serve();
        if (m_tls) {
            m_tls->disconnectFromHost();
            if (m_tls->state() != QAbstractSocket::UnconnectedState)
                m_tls->waitForDisconnected(2000);
            m_tls.reset();
        } else {
            ::close(m_descriptor);
        }
    }

private:
    void serve()
    {
        quint8 seq = 0;
        write(seq, MySqlWire::greeting(m_script.greetingMethod, m_script.offerTls));
        QByteArray packet;
        if (!read(seq, packet))
            return;
        if (m_script.offerTls && packet.size() == 32 && (MySqlWire::littleEndian(packet, 0) & MySqlWire::kClientSsl)) {
            m_tls = std::make_unique<QSslSocket>();
            m_tls->setSocketDescriptor(m_descriptor);
            m_tls->setLocalCertificate(m_script.certificate);
            m_tls->setPrivateKey(m_script.key);
            m_tls->setPeerVerifyMode(QSslSocket::VerifyNone);
            m_tls->startServerEncryption();
            if (!m_tls->waitForEncrypted(5000))
                return;
            m_record.tlsSetUp = true;
            if (!read(seq, packet))
                return;
        }
        m_record.handshakeResponse = packet;
        if (!m_script.switchTo.isEmpty()) {
            write(seq, "\xfe" + m_script.switchTo + '\0' + MySqlWire::scramble() + '\0');
            while (read(seq, packet)) {
                m_record.afterSwitch << packet;
                if (m_script.switchTo != "caching_sha2_password")
                    break;
                if (m_record.afterSwitch.size() == 1)
                    write(seq, QByteArray("\x01\x04", 2));  // not cached: the full authentication
                else if (packet == QByteArray(1, '\x02'))
                    write(seq, '\x01' + m_script.publicKey);  // the impostor's own key
                else
                    break;
            }
        }
        write(seq, QByteArray("\xff\x15\x04#28000Access denied"));
    }

    void write(quint8& seq, const QByteArray& payload)
    {
        const QByteArray packet = MySqlWire::packet(seq, payload);
        if (m_tls) {
            m_tls->write(packet);
            m_tls->waitForBytesWritten(2000);
        } else {
            ::send(m_descriptor, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
        }
    }

    // The plain part of the talk is read with recv() exactly, so that nothing of the client's TLS hello is
    // read before TLS is set up on it.
    bool readExactly(qint64 size, QByteArray& out)
    {
        out.clear();
        if (!m_tls) {
            if (!MySqlWire::readExactly(m_descriptor, size, out))
                return false;
        }
        while (out.size() < size) {
            if (m_tls->bytesAvailable() == 0 && !m_tls->waitForReadyRead(5000))
                return false;
            out += m_tls->read(size - out.size());
        }
        m_record.all += out;
        return true;
    }

    bool read(quint8& seq, QByteArray& payload)
    {
        return MySqlWire::readPacket([this](qint64 size, QByteArray& out) { return readExactly(size, out); }, seq, payload);
    }

    Script m_script;
    Record m_record;
    int m_descriptor = -1;
    std::unique_ptr<QSslSocket> m_tls;
    QSemaphore m_ready;
    quint16 m_port = 0;
};
