/*
 * Builds throwaway X.509 material by running the openssl command line in a temporary directory and
 * loads the resulting PEM files into Qt objects. The constructor does all the work, and the
 * accessor keeps one instance, so later calls reuse the same keys. Callers check ok first, because
 * after a failed step the certificates and the key stay null.
 */
#pragma once
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

/// A test certificate authority and a server certificate for 127.0.0.1 signed by it, plus a second,
/// unrelated authority; made once per test run with openssl. ok is false when openssl could not make them.
struct TestCertificates {
    QTemporaryDir dir;
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey key;
    QSslCertificate otherCa;
    bool ok = false;

    TestCertificates()
    {
        // False when openssl cannot be started, runs longer than 60 seconds or exits with a code
        // other than 0.
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        // The server gets only a signing request here; its certificate needs the CA's files, so it
        // is signed further down.
        ok = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA", "-keyout", "ca.key",
                  "-out", "ca.pem"})
             && run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Other CA", "-keyout", "o.key",
                     "-out", "other.pem"})
             && run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out",
                     "server.csr"});
        QFile ext(dir.filePath(QStringLiteral("san.ext")));
        ok = ok && ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=IP:127.0.0.1\n") > 0;
        // Closing flushes the line to disk before openssl reads the file.
        ext.close();
        ok = ok
             && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
                     "-extfile", "san.ext", "-out", "server.pem"});
        if (!ok)
            return;
        auto read = [&](const char* name) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        ca = QSslCertificate(read("ca.pem"));
        otherCa = QSslCertificate(read("other.pem"));
        server = QSslCertificate(read("server.pem"));
        // QSslKey has to be told the algorithm, which matches the rsa:2048 request.
        key = QSslKey(read("server.key"), QSsl::Rsa);
    }
};

/// The certificates of this test run.
inline TestCertificates& certificates()
{
    static TestCertificates c;
    return c;
}
