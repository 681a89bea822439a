#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QSslSocket;

/// The fields of one mail as the mail page takes them.
struct MailFields {
    QString fromName;
    QString fromMail;
    QString toName;
    QString toMail;
    QString subject;
    QString memo;
};

/// Hands one mail to the maker's mail page in one multipart POST over HTTPS (the server's certificate
/// and name checked): the six text fields (UTF-8) and the picture under the configured field name.
///
/// The request goes out once, on one connection of its own: it is never sent again, not even when the
/// connection drops after the page has received it, and redirects are not followed. The outcome:
/// - Sent: the page answered 200 with an answer that contains the expected text;
/// - NotSent: the page cannot have taken the mail (no connection, a certificate refused, the upload cut
///   off before its end, an answer 4xx or 5xx) or answered 200 without the expected text;
/// - Unknown: the whole upload went out but no answer came (the connection dropped, or the time-out
///   of 10 s ended it), a 200 answer ended before the end its length or chunks announced, or the answer
///   was neither of the above (another status such as 302).
/// The reason of NotSent and Unknown is in failure(), in Korean.
class MailUpload final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Sent, NotSent, Unknown };

    explicit MailUpload(QObject* parent = nullptr);
    ~MailUpload() override;

    /// What keeps a request to this page with this picture field from going out, in a sentence for the
    /// user; "" when nothing does: a page that is not "https://" or whose address holds a control
    /// character, or a field name that is empty or holds a control character (a line break, say), a
    /// quote or a backslash, which would change the request's headers.
    static QString requestProblem(const QUrl& page, const QString& pictureField);

    /// Starts the request; false (nothing started, nothing contacted) when requestProblem() finds
    /// something or the picture cannot be read, with the reason in failure().
    bool start(const QUrl& page, const MailFields& fields, const QString& pictureField, const QString& picturePath,
               const QString& expectedAnswer);
    /// Stops a running request; finished is not emitted for it.
    void abort();
    bool running() const { return m_socket != nullptr; }
    /// True while running with the whole request written: the page may have it, whatever comes after.
    bool uploaded() const { return m_socket && m_written >= m_request.size(); }
    QString failure() const { return m_failure; }

    /// Time-out of every request started afterwards, in milliseconds (tests shorten it).
    static void setTimeoutMs(int milliseconds);
    static int timeoutMs();

signals:
    void finished(MailUpload::Outcome outcome);

private:
    void onEncrypted();
    void onReadyRead();
    void onEnded(const QString& reason);
    // Decides from the answer so far; ended: nothing more will come. True when decided (and finished).
    bool decide(bool ended, const QString& endReason);
    void finish(Outcome outcome, const QString& failure);

    QSslSocket* m_socket = nullptr;
    QTimer m_guard;
    QByteArray m_request;
    qint64 m_written = 0;
    QByteArray m_answer;
    QString m_expectedAnswer;
    QString m_failure;
};
