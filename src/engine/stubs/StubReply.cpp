/*
 * Plays the part of a network reply for a stubbed request. The constructor ties the reply to its
 * link and starts the time-out; after that, either a delivered response or a failure finishes it,
 * whichever comes first, and the other then does nothing. The body is kept whole and handed out
 * piece by piece through the read offset. The link is what workers share with the reply, under its
 * mutex.
 */
#include "engine/stubs/StubReply.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The error a network reply reports beside an HTTP refusal status.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: break;
    }
    // The order matters: 502 also passes the test for 400 and up but must count as a server error,
    // while 418 reaches the content error.
    if (status > 500)
        return QNetworkReply::UnknownServerError;
    if (status >= 400)
        return QNetworkReply::UnknownContentError;
    return QNetworkReply::NoError;
}

} // namespace

StubReply::StubReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
    , m_link(std::make_shared<StubResponder::Link>())
{
    m_link->reply = this;
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    open(QIODevice::ReadOnly);

    // The same bound a real transfer has: no answer within the time-out cancels the reply.
    const int timeout = request.transferTimeout();
    if (timeout > 0) {
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this,
                [this] { fail(QNetworkReply::OperationCanceledError, u"Operation canceled"_s); });
        m_timeout.start(timeout);
    }
}

StubReply::~StubReply()
{
    QMutexLocker lock(&m_link->mutex);
    m_link->reply = nullptr;
    m_link->stopped = true;
}

void StubReply::abort()
{
    fail(QNetworkReply::OperationCanceledError, u"Operation canceled"_s);
}

void StubReply::fail(QNetworkReply::NetworkError error, const QString& text)
{
    if (isFinished())
        return;
    m_timeout.stop();
    {
        // Answers arriving from now on are dropped. The lock ends before the signals, as a slot
        // that calls the responder would need the same non-recursive mutex.
        QMutexLocker lock(&m_link->mutex);
        m_link->stopped = true;
    }
    setError(error, text);
    setFinished(true);
    emit errorOccurred(error);
    emit finished();
}

void StubReply::deliver(const StubResponse& response)
{
    // An abort or time-out can come between the posting of the answer and this call.
    if (isFinished())
        return;
    m_timeout.stop();
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, response.status);
    for (const auto& [name, value] : response.headers)
        setRawHeader(name, value);
    m_body = response.body;
    m_offset = 0;
    const QNetworkReply::NetworkError error = errorForStatus(response.status);
    if (error != QNetworkReply::NoError)
        setError(error, u"Server replied with status "_s + QString::number(response.status));
    emit metaDataChanged();
    if (!m_body.isEmpty())
        emit readyRead();
    // Set before the closing signals, so that their slots see a finished reply and a read past the
    // end gives -1.
    setFinished(true);
    if (error != QNetworkReply::NoError)
        emit errorOccurred(error);
    emit finished();
}

qint64 StubReply::bytesAvailable() const
{
    // Adds what QIODevice has already buffered: of 10 bytes with 4 taken, 6 remain here, plus its
    // own buffer.
    return (m_body.size() - m_offset) + QIODevice::bytesAvailable();
}

qint64 StubReply::readData(char* data, qint64 maxSize)
{
    const qint64 left = m_body.size() - m_offset;
    // Sequential devices signal the end with -1; 0 means that more may still come.
    if (left <= 0)
        return isFinished() ? -1 : 0;
    const qint64 n = std::min(left, maxSize);
    std::memcpy(data, m_body.constData() + m_offset, static_cast<size_t>(n));
    m_offset += n;
    return n;
}
