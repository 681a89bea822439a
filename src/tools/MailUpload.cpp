/*
 * Posts one mail form with a picture over a TLS socket and reports a single outcome. start()
 * builds the whole request in memory, the encrypted signal writes it, and incoming data is
 * collected and parsed again from its beginning each time. The time limit, a disconnect and a
 * socket error all end in onEnded, which lets decide() judge what has arrived. finish() closes the
 * socket before it emits the outcome, so later signals of the same connection find nothing to do.
 * The outcome is Unknown when the server may have taken the mail without a clear answer.
 */
#include "tools/MailUpload.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslSocket>

namespace {

// Shared by all uploads and read when one starts, so a change does not affect a running request.
int g_timeoutMs = 10000;

// The most of the page's answer that is read: the status, the headers and the start of the body.
constexpr qsizetype kAnswerLimit = 64 * 1024;

// Covers carriage return and line feed, which would end a request line or header early.
bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The text without control characters, quotes and backslashes: safe inside a quoted header value.
QString quotable(QString text)
{
    // For example, a"b\c becomes abc. requestProblem also uses this as a test: a field name that
    // it would change is refused.
    text.removeIf(
        [](QChar c) { return c.category() == QChar::Other_Control || c == QLatin1Char('"') || c == QLatin1Char('\\'); });
    return text;
}

QByteArray newBoundary()
{
    QByteArray boundary("equipcenter-");
    // Padding keeps each number at eight digits, 1a becoming 0000001a, so the length is fixed: 12
    // + 4 * 8 = 44.
    for (int i = 0; i < 4; ++i)
        boundary += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    return boundary;
}

struct Part {
    QByteArray headers;
    QByteArray body;
};

QByteArray multipartBody(const QList<Part>& parts, QByteArray& boundary)
{
    // A boundary must not occur in any part; a random one of 44 characters practically never does.
    for (;;) {
        boundary = newBoundary();
        const bool clashes = std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.body.contains(boundary); });
        if (!clashes)
            break;
    }
    QByteArray body;
    // Each part's headers already end in a line break; the one added here makes the blank line
    // that separates them from the body.
    for (const Part& p : parts)
        body += "--" + boundary + "\r\n" + p.headers + "\r\n" + p.body + "\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
}

Part textPart(const char* name, const QString& value)
{
    // The name goes in unchanged, so it must be plain text without quotes; the callers pass fixed
    // names.
    return {QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\nContent-Type: text/plain; charset=UTF-8\r\n",
            value.toUtf8()};
}

// The page's answer as far as it has come.
struct Answer {
    bool headed = false;  // status line and headers complete
    // Stays 0 when the first line is not an HTTP status line, which decide() reports as an
    // unexpected answer.
    int status = 0;
    QByteArray body;
    bool framed = false;    // a length or chunks tell where the body ends
    bool complete = false;  // the whole body is in (by its length or its last chunk)
};

// The body of a chunked answer as far as its chunks have come.
QByteArray dechunk(const QByteArray& raw, bool& complete)
{
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0)
            return out;
        bool ok = false;
        // The size is hexadecimal, and anything after a semicolon is dropped. In
        // "5\r\nhello\r\n0\r\n" the data starts at 3 and the next size line at 3 + 5 + 2 = 10,
        // where 0 ends the body.
        const qint64 size = raw.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            complete = true;  // not chunked after all: what came is all there is
            return out;
        }
        if (size == 0) {
            complete = true;
            return out;
        }
        const qsizetype start = lineEnd + 2;
        out += raw.mid(start, size);
        // The chunk is only partly in; what came of it is already in the result, and complete
        // stays false.
        if (raw.size() < start + size)
            return out;
        at = start + size + 2;
    }
}

Answer readAnswer(const QByteArray& raw)
{
    Answer answer;
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return answer;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    const int status = statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/") ? statusLine[1].toInt() : 0;
    // An interim answer ("100 Continue") comes before the real one.
    if (status >= 100 && status <= 199)
        return readAnswer(raw.mid(headEnd + 4));
    answer.headed = true;
    answer.status = status;
    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding")
            chunked = value.contains("chunked");
    }
    const QByteArray rest = raw.mid(headEnd + 4);
    answer.framed = chunked || length >= 0;
    // Chunks take precedence over a length when both are announced.
    if (chunked) {
        answer.body = dechunk(rest, answer.complete);
    } else {
        // Without a length, whatever has come is the body, and only the end of the connection can
        // show that it is whole.
        answer.body = length >= 0 ? rest.left(length) : rest;
        answer.complete = length >= 0 && rest.size() >= length;
    }
    return answer;
}

}  // namespace

MailUpload::MailUpload(QObject* parent) : QObject(parent)
{
    m_guard.setSingleShot(true);
    // A single-shot timer is inactive by the time this runs; onEnded recognises a timeout by that.
    connect(&m_guard, &QTimer::timeout, this, [this] { onEnded(QString()); });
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

// Returns the first problem found, or empty text when the request can be built. start() calls it
// before opening the picture or a connection.
QString MailUpload::requestProblem(const QUrl& page, const QString& pictureField)
{
    if (!page.isValid() || page.host().isEmpty())
        return QStringLiteral("메일 페이지 주소가 올바르지 않습니다.");
    if (page.scheme() != QLatin1String("https"))
        return QStringLiteral(
                   "메일 페이지 주소가 https:// 로 시작하지 않습니다. (%1)\r\n메일은 암호화된 연결(https://)로만 보냅니다.")
            .arg(page.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
    // The decoded forms are tested, so an escaped line break such as %0A is found too.
    if (hasControlCharacter(page.path(QUrl::FullyDecoded)) || hasControlCharacter(page.query(QUrl::FullyDecoded)))
        return QStringLiteral("메일 페이지 주소에 줄바꿈 같은 제어 문자가 들어 있습니다.");
    if (pictureField.isEmpty())
        return QStringLiteral("메일 페이지의 첨부파일 필드 이름이 설정되지 않았습니다.");
    if (pictureField != quotable(pictureField))
        return QStringLiteral("메일 페이지의 첨부파일 필드 이름에 줄바꿈 같은 제어 문자나 따옴표, 역슬래시가 들어 있습니다.");
    return QString();
}

bool MailUpload::start(const QUrl& page, const MailFields& fields, const QString& pictureField, const QString& picturePath,
                       const QString& expectedAnswer)
{
    // One object runs one request at a time; an earlier one is dropped without a finished signal.
    // A false result also emits nothing and leaves its reason in m_failure.
    abort();
    m_failure = requestProblem(page, pictureField);
    if (!m_failure.isEmpty())
        return false;
    QFile picture(picturePath);
    if (!picture.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("첨부파일을 읽을 수 없습니다.");
        return false;
    }
    m_expectedAnswer = expectedAnswer;
    const QByteArray fileName = quotable(QFileInfo(picturePath).fileName()).toUtf8();
    // Read now: the picture's folder may be removed while the request runs.
    const QList<Part> parts = {
        textPart("fromname", fields.fromName),
        textPart("frommail", fields.fromMail),
        textPart("toname", fields.toName),
        textPart("tomail", fields.toMail),
        textPart("subject", fields.subject),
        textPart("memo", fields.memo),
        {"Content-Disposition: form-data; name=\"" + pictureField.toUtf8() + "\"; filename=\"" + fileName
             + "\"\r\nContent-Type: image/jpeg\r\n",
         picture.readAll()},
    };
    QByteArray boundary;
    const QByteArray body = multipartBody(parts, boundary);
    QByteArray target = page.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (page.hasQuery())
        target += '?' + page.query(QUrl::FullyEncoded).toLatin1();
    // Content-Length counts the body's bytes only. "Connection: close" asks the server to hang up
    // after answering, which marks the end of an answer without a length.
    m_request = "POST " + target
                + " HTTP/1.1\r\nHost: " + page.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1()
                + "\r\nContent-Type: multipart/form-data; boundary=" + boundary
                + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_written = 0;
    m_answer.clear();

    // One connection of its own, given up at the end: nothing here ever sends the request a second time.
    m_socket = new QSslSocket(this);
    // A certificate that fails verification ends the handshake, so the request is not written.
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    connect(m_socket, &QSslSocket::encrypted, this, &MailUpload::onEncrypted);
    connect(m_socket, &QSslSocket::bytesWritten, this, [this](qint64 written) { m_written += written; });
    connect(m_socket, &QSslSocket::readyRead, this, &MailUpload::onReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, [this] { onEnded(QString()); });
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The error text is used only for a failed handshake or before any byte was written. After
        // that an empty reason is passed, and onEnded and decide() judge by the data received.
        if (error == QAbstractSocket::SslHandshakeFailedError)
            onEnded(QStringLiteral("메일 서버의 인증서를 확인할 수 없습니다. (%1)").arg(m_socket->errorString()));
        else if (error != QAbstractSocket::RemoteHostClosedError && m_written == 0)
            onEnded(QStringLiteral("메일 서버에 연결할 수 없습니다. (%1)").arg(m_socket->errorString()));
        else
            onEnded(QString());
    });
    m_socket->connectToHostEncrypted(page.host(), quint16(page.port(443)));
    // Started once for the whole exchange, from connecting to the last byte of the answer;
    // arriving data does not extend it.
    m_guard.start(g_timeoutMs);
    return true;
}

void MailUpload::abort()
{
    m_guard.stop();
    if (QSslSocket* socket = m_socket) {
        // The member is cleared and the signals are cut before the socket is aborted, because
        // aborting can emit disconnected and re-enter onEnded. Deletion is deferred since this may
        // run inside one of the socket's own signals.
        m_socket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void MailUpload::onEncrypted()
{
    // Written only once the connection is encrypted, so no part of the mail goes out in plain
    // text.
    m_socket->write(m_request);
}

void MailUpload::onReadyRead()
{
    if (!m_socket)
        return;
    m_answer += m_socket->read(kAnswerLimit - m_answer.size());
    // A full buffer counts as the end, since no more would be read.
    decide(m_answer.size() >= kAnswerLimit, QString());
}

void MailUpload::onEnded(const QString& reason)
{
    if (!m_socket)
        return;
    // Read before decide(), because finish() stops the timer and would make each ending look like
    // a timeout.
    const bool timedOut = !m_guard.isActive();
    // Data that arrived together with the closing is still taken, so a confirmation in it counts.
    if (m_socket->bytesAvailable() > 0)
        m_answer += m_socket->read(kAnswerLimit - m_answer.size());
    if (decide(true, reason))
        return;
    // Nothing or no whole answer came back.
    if (!uploaded()) {
        // A given reason comes first, then the timeout, then a break after some bytes were
        // written, and last a failed connection.
        finish(Outcome::NotSent, !reason.isEmpty() ? reason
                                 : timedOut        ? QStringLiteral("메일 서버가 응답하지 않습니다.")
                                 : m_written > 0 ? QStringLiteral("메일을 보내는 중에 메일 서버와의 연결이 끊어졌습니다.")
                                                 : QStringLiteral("메일 서버에 연결할 수 없습니다."));
        return;
    }
    finish(Outcome::Unknown, timedOut ? QStringLiteral("메일 서버가 메일을 받은 뒤 제한 시간 안에 응답하지 않았습니다.")
                                      : QStringLiteral("메일 서버가 메일을 받은 뒤 응답 없이 연결을 끊었습니다."));
}

// Returns true once finish() has been called, and the callers then leave the request alone. False
// means that more data is needed or that no complete headers came.
bool MailUpload::decide(bool ended, const QString& endReason)
{
    const Answer answer = readAnswer(m_answer);
    if (!answer.headed)
        return false;
    if (answer.status == 200) {
        // The expected text settles the matter at once, even before the body is complete. An empty
        // one would be contained in any body, so it is ruled out and such an upload cannot end as
        // Sent.
        if (!m_expectedAnswer.isEmpty() && answer.body.contains(m_expectedAnswer.toUtf8())) {
            finish(Outcome::Sent, QString());
            return true;
        }
        // The whole answer is in (by its length, its last chunk, the server closing an answer of no
        // announced end, or the limit). One that ends before its length or last chunk may have lost the
        // text: its outcome is unknown.
        const bool closed = !answer.framed && ended && endReason.isEmpty() && m_guard.isActive();
        if (answer.complete || closed || m_answer.size() >= kAnswerLimit) {
            finish(Outcome::NotSent, QStringLiteral("메일 서버가 전송을 거부했습니다."));
            return true;
        }
        if (!ended)
            return false;
        finish(Outcome::Unknown, QStringLiteral("메일 서버의 응답이 중간에 끊어졌습니다."));
        return true;
    }
    // Decided from the headers alone. Codes 400 to 599 count as a refusal; others, such as a 302
    // redirect, which is not followed, do not show what became of the mail.
    if (answer.status >= 400 && answer.status <= 599)
        finish(Outcome::NotSent, QStringLiteral("메일 서버 오류: HTTP %1").arg(answer.status));
    else
        finish(Outcome::Unknown, QStringLiteral("메일 서버가 예상하지 못한 응답(HTTP %1)을 보냈습니다.").arg(answer.status));
    return true;
}

void MailUpload::finish(Outcome outcome, const QString& failure)
{
    // The socket is released and the failure text set before the signal, so a receiver can read
    // the text or start another upload right away. Nothing may follow the emit that relies on the
    // old request.
    abort();
    m_failure = failure;
    emit finished(outcome);
}
