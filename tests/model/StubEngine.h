/*
 * Answers requests by path inside the test process and can keep some waiting, so a test decides
 * when an answer arrives. The routes are shared by the test's thread and the stub's worker under
 * one mutex, and the answering callback owns them jointly with this object. Handlers are copied
 * out under the lock and called after it is released, so a handler may itself change the routes.
 */
#pragma once

// An in-process engine for model tests: each path answers from a handler the test sets; a
// path without one is refused 404. Handlers run on the stub's worker thread.
#include "engine/stubs/StubRegistry.h"

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

class StubEngine
{
public:
    using Handler = std::function<StubResponse(const StubRequest&)>;

    explicit StubEngine(int port)
        : m_routes(std::make_shared<Routes>())
        , m_stub(port, StubRegistry::DeferredAnswer([routes = m_routes](const StubRequest& request, StubResponder out) {
            Handler handler;
            {
                QMutexLocker lock(&routes->mutex);
                handler = routes->handlers.value(request.path);
                // Checked and queued under one lock, so a release cannot slip in between and leave
                // the request behind.
                if (routes->held.contains(request.path)) {
                    routes->waiting.append({request, out});
                    return;
                }
            }
            out.respond(handler ? handler(request)
                                : StubResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("status_error_generic")}}));
        }))
    {
    }

    // Replaces an earlier handler of the same path, also for requests that are already held.
    void on(const QString& path, Handler handler)
    {
        QMutexLocker lock(&m_routes->mutex);
        m_routes->handlers.insert(path, std::move(handler));
    }

    // Answers the requests in turn with status 200; the last answer repeats.
    static Handler sequence(QList<QJsonObject> answers)
    {
        // Each request calls a copy of the handler; the shared counter keeps all copies on one
        // sequence.
        auto next = std::make_shared<std::atomic<int>>(0);
        return [answers, next](const StubRequest&) {
            // With two answers the index runs 0, 1, 1. The list needs at least one answer, or the
            // index would be -1.
            const int i = std::min<int>(next->fetch_add(1), int(answers.size()) - 1);
            return StubResponse::json(200, answers[i]);
        };
    }

    void answer(const QString& path, int status, const QJsonObject& body)
    {
        on(path, [status, body](const StubRequest&) { return StubResponse::json(status, body); });
    }

    // Requests to `path` wait until `release(path)`; they are then answered by its handler.
    void hold(const QString& path)
    {
        QMutexLocker lock(&m_routes->mutex);
        m_routes->held.insert(path);
    }

    // Held requests are answered on the caller's thread, in the order they came.
    void release(const QString& path)
    {
        QList<QPair<StubRequest, StubResponder>> waiting;
        Handler handler;
        {
            QMutexLocker lock(&m_routes->mutex);
            m_routes->held.remove(path);
            handler = m_routes->handlers.value(path);
            // Walking backwards keeps the remaining indexes valid after takeAt, and prepend
            // restores the order: from a1, b, a2 it takes a2, then a1, and yields a1, a2.
            for (qsizetype i = m_routes->waiting.size() - 1; i >= 0; --i) {
                if (m_routes->waiting[i].first.path == path)
                    waiting.prepend(m_routes->waiting.takeAt(i));
            }
        }
        for (const auto& [request, out] : waiting)
            out.respond(handler ? handler(request) : StubResponse::json(404, QJsonObject()));
    }

    QList<StubRequest> requests(const QString& path) const
    {
        QList<StubRequest> out;
        for (const StubRequest& request : m_stub.requests()) {
            if (request.path == path)
                out.append(request);
        }
        return out;
    }

    qsizetype count(const QString& path) const { return requests(path).size(); }

private:
    struct Routes
    {
        QMutex mutex;
        QMap<QString, Handler> handlers;
        QSet<QString> held;
        QList<QPair<StubRequest, StubResponder>> waiting;
    };
    // Must stay above m_stub: members are built in this order, and the stub's callback copies this
    // pointer.
    std::shared_ptr<Routes> m_routes;
    ScopedStub m_stub;
};
