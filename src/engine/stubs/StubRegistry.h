#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>

// In-process engine stubs: requests to the literal host "127.0.0.1" on a port with a registered
// stub are answered inside the process by the process's network manager, without a socket, so
// stubs never meet a real engine or a parallel test.

// One request as a stub sees it, and as the registry records it.
struct StubRequest
{
    QString method;                                  // "GET", "POST", ...
    QUrl url;
    QString path;                                    // without the query
    QString rawQuery;                                // still percent-encoded; "" without one
    QList<QPair<QString, QString>> queryItems;       // decoded, in order; "" for a bare name
    QMap<QString, QString> query;                    // a later item replaces an earlier one
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 0;                               // the request's transfer time-out; 0 = none

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
    // The body when it is a JSON object; anything else reads as an empty object.
    QJsonObject jsonBody() const;
};

struct StubResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // "Content-Type: application/json; charset=utf-8" with the object as compact JSON.
    static StubResponse json(int status, const QJsonObject& object);
};

class StubReply;

// Hands one answer to a waiting request, from any thread. The first answer counts; an answer for
// a request that was aborted, timed out or whose reply is gone is dropped.
class StubResponder
{
public:
    struct Link;
    explicit StubResponder(std::shared_ptr<Link> link);

    void respond(StubResponse response) const;
    // The requester gave up (abort, time-out, reply deleted).
    bool stopped() const;

private:
    std::shared_ptr<Link> m_link;
};

class StubRegistry
{
public:
    // Runs on a worker thread; its answer is delivered on the requester's thread.
    using Answer = std::function<StubResponse(const StubRequest&)>;
    // Runs on a worker thread and answers through the responder whenever it likes (a held reply).
    using DeferredAnswer = std::function<void(const StubRequest&, StubResponder)>;

    static StubRegistry& shared();

    void install(int port, Answer answer);
    void installDeferred(int port, DeferredAnswer answer);
    void remove(int port);

    // Host exactly "127.0.0.1" with an explicit port that has a stub.
    bool claims(const QUrl& url) const;

    // The requests sent to the port since it was installed or last cleared, oldest first.
    QList<StubRequest> requests(int port) const;
    void clearRequests(int port);

    // Used by the process's network manager: records the request and answers it in process.
    // Nothing when no stub claims the address any more.
    QNetworkReply* open(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                        const QByteArray& body, QObject* parent);

private:
    StubRegistry();

    mutable QMutex m_mutex;
    QMap<int, DeferredAnswer> m_stubs;
    QMap<int, QList<StubRequest>> m_requests;
    QThreadPool m_workers;
};

// Installs a stub for the life of a scope (a test, a self-check run).
class ScopedStub
{
public:
    ScopedStub(int port, StubRegistry::Answer answer);
    ScopedStub(int port, StubRegistry::DeferredAnswer answer);
    ~ScopedStub();
    ScopedStub(const ScopedStub&) = delete;
    ScopedStub& operator=(const ScopedStub&) = delete;

    QList<StubRequest> requests() const;
    void clearRequests();

private:
    int m_port;
};
