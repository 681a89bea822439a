#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QNetworkReply>
#include <QUrl>

class QNetworkAccessManager;

/// The fields of one mail as the mail page takes them.
struct MailFields {
    QString fromName;
    QString fromMail;
    QString toName;
    QString toMail;
    QString subject;
    QString memo;
};

/// Hands one mail to the maker's mail page in one multipart POST: the six text fields (UTF-8) and the
/// picture under the configured field name. The mail counts as sent only when the page answers with a
/// 2xx status (and, when an answer text is configured, an answer containing it). A page silent for the
/// time-out (10 s) ends the request as failed.
class MailUpload final : public QObject {
    Q_OBJECT
public:
    explicit MailUpload(QObject* parent = nullptr);
    ~MailUpload() override;

    /// Starts the request; false (nothing started) when the picture cannot be read, with the reason in
    /// failure().
    bool start(const QUrl& page, const MailFields& fields, const QString& pictureField, const QString& picturePath,
               const QString& expectedAnswer);
    /// Stops a running request; finished is not emitted for it.
    void abort();
    bool running() const { return m_reply != nullptr; }
    QString failure() const { return m_failure; }

    /// Time-out of every request started afterwards, in milliseconds (tests shorten it).
    static void setTimeoutMs(int milliseconds);
    static int timeoutMs();

signals:
    /// The outcome: sent, or not with the reason in failure().
    void finished(bool sent);

private:
    void onFinished();

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_guard;
    QString m_expectedAnswer;
    QString m_failure;
};
