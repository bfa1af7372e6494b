/*
 * Answers network requests to registered local ports inside the process. Opening a request records
 * it, creates the reply on the caller's thread and runs the stub's answer on a pool worker; the
 * responder then posts the response back to the reply's thread. A plain answer is wrapped as a
 * deferred one, so both kinds share one path. The registry's mutex guards the stubs and the
 * recorded requests, while each reply's link has its own mutex for the handshake with the worker.
 */
#include "engine/stubs/StubRegistry.h"

#include "engine/stubs/StubReply.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Held replies park a worker each; enough for every stub of a self-check run at once.
constexpr int maxStubWorkers = 64;

QString methodOf(QNetworkAccessManager::Operation operation, const QNetworkRequest& request)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation: return u"HEAD"_s;
    case QNetworkAccessManager::GetOperation: return u"GET"_s;
    case QNetworkAccessManager::PutOperation: return u"PUT"_s;
    case QNetworkAccessManager::PostOperation: return u"POST"_s;
    case QNetworkAccessManager::DeleteOperation: return u"DELETE"_s;
    case QNetworkAccessManager::CustomOperation: {
        // A custom request without a verb falls back to GET, like an unknown operation.
        const QByteArray verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        return verb.isEmpty() ? u"GET"_s : QString::fromLatin1(verb);
    }
    case QNetworkAccessManager::UnknownOperation: break;
    }
    return u"GET"_s;
}

} // namespace

QByteArray StubRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from an absent one, which header() returns alike.
bool StubRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonObject StubRequest::jsonBody() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

StubResponse StubResponse::json(int status, const QJsonObject& object)
{
    StubResponse response;
    response.status = status;
    response.headers.append({"Content-Type"_ba, "application/json; charset=utf-8"_ba});
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

StubResponder::StubResponder(std::shared_ptr<Link> link)
    : m_link(std::move(link))
{
}

void StubResponder::respond(StubResponse response) const
{
    // The lock stays held through the post, because the reply's destructor needs the same mutex
    // and so can't finish between the check and the post.
    QMutexLocker lock(&m_link->mutex);
    if (m_link->answered || m_link->stopped || !m_link->reply)
        return;
    m_link->answered = true;
    // Posted while the reply is known to exist; Qt drops the event if the reply goes first.
    StubReply* reply = m_link->reply;
    QMetaObject::invokeMethod(
        reply, [reply, response = std::move(response)] { reply->deliver(response); }, Qt::QueuedConnection);
}

bool StubResponder::stopped() const
{
    QMutexLocker lock(&m_link->mutex);
    return m_link->stopped;
}

StubRegistry::StubRegistry()
{
    // With 64 answers blocking their workers, a 65th waits in the pool's queue until one returns.
    m_workers.setMaxThreadCount(maxStubWorkers);
}

StubRegistry& StubRegistry::shared()
{
    static StubRegistry registry;
    return registry;
}

void StubRegistry::install(int port, Answer answer)
{
    installDeferred(port, [answer = std::move(answer)](const StubRequest& request, StubResponder responder) {
        responder.respond(answer(request));
    });
}

void StubRegistry::installDeferred(int port, DeferredAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_stubs.insert(port, std::move(answer));
    m_requests.remove(port);
}

// An answer already handed to a worker runs on its own copy and can still be delivered after this.
void StubRegistry::remove(int port)
{
    QMutexLocker lock(&m_mutex);
    m_stubs.remove(port);
    m_requests.remove(port);
}

bool StubRegistry::claims(const QUrl& url) const
{
    // QUrl reports -1 when the URL names no port, even where the scheme implies 80.
    if (url.host() != "127.0.0.1"_L1 || url.port() == -1)
        return false;
    QMutexLocker lock(&m_mutex);
    return m_stubs.contains(url.port());
}

QList<StubRequest> StubRegistry::requests(int port) const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.value(port);
}

void StubRegistry::clearRequests(int port)
{
    QMutexLocker lock(&m_mutex);
    m_requests.remove(port);
}

QNetworkReply* StubRegistry::open(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                  const QByteArray& body, QObject* parent)
{
    const QUrl url = request.url();
    if (url.host() != "127.0.0.1"_L1 || url.port() == -1)
        return nullptr;

    StubRequest seen;
    seen.method = methodOf(operation, request);
    seen.url = url;
    seen.path = url.path();
    seen.rawQuery = url.query(QUrl::FullyEncoded);
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        seen.queryItems.append({name, value});
        // For a=1&a=2 the list keeps both items and the map holds 2.
        seen.query.insert(name, value);
    }
    for (const QByteArray& name : request.rawHeaderList())
        seen.headers.append({name, request.rawHeader(name)});
    seen.body = body;
    seen.timeoutMs = request.transferTimeout();

    DeferredAnswer answer;
    {
        // Lookup and recording share one lock, so a request is recorded exactly when a stub takes
        // it. The answer is copied out and runs without the lock, which lets it call the registry
        // itself.
        QMutexLocker lock(&m_mutex);
        const auto stub = m_stubs.constFind(url.port());
        if (stub == m_stubs.constEnd())
            return nullptr;
        answer = *stub;
        m_requests[url.port()].append(seen);
    }

    auto* reply = new StubReply(operation, request, parent);
    // The responder holds the link by shared pointer, so the worker can use it after the reply is
    // deleted.
    StubResponder responder(reply->link());
    m_workers.start([answer = std::move(answer), seen = std::move(seen), responder] { answer(seen, responder); });
    return reply;
}

ScopedStub::ScopedStub(int port, StubRegistry::Answer answer)
    : m_port(port)
{
    StubRegistry::shared().install(port, std::move(answer));
}

ScopedStub::ScopedStub(int port, StubRegistry::DeferredAnswer answer)
    : m_port(port)
{
    StubRegistry::shared().installDeferred(port, std::move(answer));
}

ScopedStub::~ScopedStub()
{
    // Removes whatever stub the port has now, so two scopes on one port must not overlap.
    StubRegistry::shared().remove(m_port);
}

QList<StubRequest> ScopedStub::requests() const
{
    return StubRegistry::shared().requests(m_port);
}

void ScopedStub::clearRequests()
{
    StubRegistry::shared().clearRequests(m_port);
}
