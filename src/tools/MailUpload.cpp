#include "tools/MailUpload.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

int g_timeoutMs = 10000;

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=UTF-8"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

}  // namespace

MailUpload::MailUpload(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_guard.setSingleShot(true);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });
}

MailUpload::~MailUpload()
{
    abort();
}

void MailUpload::setTimeoutMs(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

int MailUpload::timeoutMs()
{
    return g_timeoutMs;
}

bool MailUpload::start(const QUrl& page, const MailFields& fields, const QString& pictureField, const QString& picturePath,
                       const QString& expectedAnswer)
{
    abort();
    m_failure.clear();
    m_expectedAnswer = expectedAnswer;
    QFile picture(picturePath);
    if (!picture.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("첨부파일을 읽을 수 없습니다.");
        return false;
    }
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multi->append(textPart(QStringLiteral("fromname"), fields.fromName));
    multi->append(textPart(QStringLiteral("frommail"), fields.fromMail));
    multi->append(textPart(QStringLiteral("toname"), fields.toName));
    multi->append(textPart(QStringLiteral("tomail"), fields.toMail));
    multi->append(textPart(QStringLiteral("subject"), fields.subject));
    multi->append(textPart(QStringLiteral("memo"), fields.memo));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    QString fileName = QFileInfo(picturePath).fileName();
    fileName.remove(QLatin1Char('"'));
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(QString(pictureField).remove(QLatin1Char('"')), fileName));
    // Read now: the picture's folder may be removed while the request runs.
    file.setBody(picture.readAll());
    multi->append(file);

    QNetworkRequest request(page);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(g_timeoutMs);
    m_reply = m_manager->post(request, multi);
    multi->setParent(m_reply);
    connect(m_reply, &QNetworkReply::finished, this, &MailUpload::onFinished);
    // The transfer time-out ends a page that stops answering; this one a page that never answers.
    m_guard.start(g_timeoutMs + 1000);
    return true;
}

void MailUpload::abort()
{
    m_guard.stop();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void MailUpload::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    m_guard.stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
    bool sent = false;
    if (status == 0)
        m_failure = QStringLiteral("메일 서버가 응답하지 않습니다. (%1)").arg(reply->errorString());
    else if (status < 200 || status > 299)
        m_failure = QStringLiteral("메일 서버 오류: HTTP %1").arg(status);
    else if (!m_expectedAnswer.isEmpty() && !QString::fromUtf8(answer).contains(m_expectedAnswer))
        m_failure = QStringLiteral("메일 서버가 전송을 거부했습니다.");
    else
        sent = true;
    emit finished(sent);
}
