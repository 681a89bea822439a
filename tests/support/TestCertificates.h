#pragma once
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

/// Throwaway certificates made with openssl for the servers the tests start: a test certificate
/// authority with a certificate for 127.0.0.1 and one for another host (other.example), both signed by
/// it and sharing one key, and a second authority that signed neither. Made once per test run; the tests
/// of every subsystem that starts an HTTPS or TLS server share them.
struct TestCertificates {
    QTemporaryDir dir;
    QSslCertificate ca;
    QSslCertificate server;
    QSslCertificate otherHost;
    QSslKey key;
    /// The public half of the key, PEM, as a server hands it to a client that asks for it.
    QByteArray publicKey;
    QSslCertificate otherCa;
    bool ok = false;

    TestCertificates()
    {
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        auto write = [&](const char* name, const QByteArray& text) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        ok = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA", "-keyout", "ca.key",
                  "-out", "ca.pem"})
             && run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Other CA", "-keyout", "o.key",
                     "-out", "other.pem"})
             && run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out",
                     "server.csr"})
             && run({"req", "-new", "-key", "server.key", "-subj", "/CN=other.example", "-out", "otherhost.csr"})
             && run({"rsa", "-in", "server.key", "-pubout", "-out", "server.pub"})
             && write("san.ext", "subjectAltName=IP:127.0.0.1\n") && write("otherhost.ext", "subjectAltName=DNS:other.example\n")
             && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
                     "-extfile", "san.ext", "-out", "server.pem"})
             && run({"x509", "-req", "-in", "otherhost.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
                     "-extfile", "otherhost.ext", "-out", "otherhost.pem"});
        if (!ok)
            return;
        ca = QSslCertificate(read("ca.pem"));
        otherCa = QSslCertificate(read("other.pem"));
        server = QSslCertificate(read("server.pem"));
        otherHost = QSslCertificate(read("otherhost.pem"));
        key = QSslKey(read("server.key"), QSsl::Rsa);
        publicKey = read("server.pub");
        ok = !ca.isNull() && !server.isNull() && !otherHost.isNull() && !key.isNull() && !publicKey.isEmpty();
    }

    /// A server's TLS set-up with the certificate for 127.0.0.1 and its key.
    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(server);
        tls.setPrivateKey(key);
        return tls;
    }

    /// A file of the folder, such as "ca.pem".
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    static TestCertificates& instance()
    {
        static TestCertificates c;
        return c;
    }

private:
    QByteArray read(const char* name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

/// While it lives, this process trusts the test authority like one of the system's (in the default TLS
/// set-up, which every connection made meanwhile starts from); its end restores the set-up as it was.
class TrustedTestAuthority {
public:
    TrustedTestAuthority() : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_previous;
        trusting.addCaCertificate(TestCertificates::instance().ca);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedTestAuthority() { QSslConfiguration::setDefaultConfiguration(m_previous); }
    TrustedTestAuthority(const TrustedTestAuthority&) = delete;
    TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

private:
    QSslConfiguration m_previous;
};
