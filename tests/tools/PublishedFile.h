#pragma once
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

#include <memory>

#include "support/TestCertificates.h"

// An HTTPS server on 127.0.0.1 that answers every request with one fixed answer (or stays silent). The
// answer may go on after its body with `padding` bytes more, written as the client takes them in; `sent`
// counts what the client was given of them.
class PublishedFile {
public:
    PublishedFile()
    {
        m_server.setSslConfiguration(TestCertificates::instance().serverConfiguration());
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n") || silent)
                        return;
                    ++requests;
                    s->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size() + padding)
                             + "\r\nConnection: close\r\n\r\n" + body);
                    auto* tls = static_cast<QSslSocket*>(s);
                    auto left = std::make_shared<qint64>(padding);
                    const auto topUp = [this, tls, left] {
                        constexpr qint64 chunk = 64 * 1024;
                        while (*left > 0 && tls->bytesToWrite() + tls->encryptedBytesToWrite() < 4 * chunk) {
                            const qint64 n = qMin(chunk, *left);
                            tls->write(QByteArray(n, 'x'));
                            *left -= n;
                            sent += n;
                        }
                        if (*left == 0)
                            tls->disconnectFromHost();
                    };
                    QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, topUp);
                    topUp();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

    QByteArray status = "200 OK";
    QByteArray body;
    qint64 padding = 0;
    qint64 sent = 0;
    bool silent = false;
    int requests = 0;

private:
    QSslServer m_server;
    QByteArray m_request;
};
