/*
 * Tests the in-process stub that stands in for a server on a loopback port. A ScopedStub registers
 * a handler for its port, requests sent through EngineNetwork::shared() are claimed by the
 * registry, and the handler's StubResponse comes back as a QNetworkReply. A handler either returns
 * its response or takes a StubResponder and answers later, from another thread if need be.
 * Handlers run on a worker while replies finish on the requesting thread, so the tests guard what
 * they share and must run an event loop to see an answer.
 */
#include "engine/EngineNetwork.h"
#include "engine/stubs/StubRegistry.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The URLs below spell this port out, so both must change together.
constexpr int stubPort = 47201;
constexpr std::chrono::seconds waitLimit{10};

QUrl address(const QString& text)
{
    return QUrl(text);
}

// Waits on the event loop until the reply finished (or the limit passed).
bool waitFinished(QNetworkReply* reply)
{
    // A reply that has finished does not emit finished again, so entering the loop would just sit
    // out waitLimit.
    if (reply->isFinished())
        return true;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer has the loop as its context, so it cannot fire into a loop that is gone.
    QTimer::singleShot(waitLimit, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->isFinished();
}

// Polls each millisecond because what a handler stores on its worker comes with no signal. It also
// returns when waitLimit has passed, so a caller has to test its condition again.
void spinUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(waitLimit, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
}

std::unique_ptr<QNetworkReply> get(const QString& url)
{
    return std::unique_ptr<QNetworkReply>(EngineNetwork::shared().get(QNetworkRequest(address(url))));
}

} // namespace

TEST(StubRegistry, ClaimsOnlyTheLiteralLoopbackAddressOnARegisteredPort)
{
    ScopedStub stub(stubPort, [](const StubRequest&) { return StubResponse::json(200, {}); });
    StubRegistry& registry = StubRegistry::shared();
    EXPECT_TRUE(registry.claims(address(u"http://127.0.0.1:47201/api/status"_s)));
    // Matching goes by the literal host: localhost is refused though it usually names the same
    // machine, and further down a URL without a port is refused too.
    EXPECT_FALSE(registry.claims(address(u"http://localhost:47201/api/status"_s)));
    EXPECT_FALSE(registry.claims(address(u"http://127.0.0.1:47202/api/status"_s)));
    EXPECT_FALSE(registry.claims(address(u"http://127.0.0.1/api/status"_s)));
    EXPECT_FALSE(registry.claims(address(u"http://127.0.0.2:47201/"_s)));
}

TEST(StubRegistry, AnswersOnAWorkerAndDeliversOnTheRequesterThread)
{
    std::atomic<QThread*> handlerThread = nullptr;
    ScopedStub stub(stubPort, [&](const StubRequest&) {
        handlerThread = QThread::currentThread();
        StubResponse r = StubResponse::json(418, QJsonObject{{u"error"_s, u"teapot"_s}});
        r.headers.append({"X-Extra"_ba, "1"_ba});
        return r;
    });
    auto reply = get(u"http://127.0.0.1:47201/api/status?lang=ja"_s);
    QThread* finishedOn = nullptr;
    // Connecting after the request was sent loses nothing: the answer is delivered by this
    // thread's event loop, which first runs in waitFinished.
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] { finishedOn = QThread::currentThread(); });
    ASSERT_TRUE(waitFinished(reply.get()));
    EXPECT_NE(handlerThread.load(), QThread::currentThread());
    EXPECT_EQ(finishedOn, QThread::currentThread());
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 418);
    EXPECT_EQ(reply->rawHeader("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(reply->rawHeader("X-Extra"), "1");
    EXPECT_EQ(reply->readAll(), R"({"error":"teapot"})");
    EXPECT_NE(reply->error(), QNetworkReply::NoError);   // as a network reply reports a 4xx
}

TEST(StubRegistry, RecordsEveryRequestInOrder)
{
    ScopedStub stub(stubPort, [](const StubRequest&) { return StubResponse::json(200, {}); });
    QNetworkRequest post(address(u"http://127.0.0.1:47201/api/onb/piece"_s));
    post.setTransferTimeout(4500);
    post.setRawHeader("X-KIVO-Vavad-Key", "k");
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    std::unique_ptr<QNetworkReply> first(EngineNetwork::shared().post(post, R"({"a":1})"_ba));
    // The repeated id, the empty sid and the bare flag tell the three views of a query apart:
    // rawQuery keeps the text with its %20, queryItems keeps all four pairs decoded, and query
    // keeps the last value of a key.
    auto second = get(u"http://127.0.0.1:47201/api/result?id=j%201&sid=&id=j2&flag"_s);
    ASSERT_TRUE(waitFinished(first.get()));
    ASSERT_TRUE(waitFinished(second.get()));

    const QList<StubRequest> seen = stub.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].method, u"POST"_s);
    EXPECT_EQ(seen[0].path, u"/api/onb/piece"_s);
    EXPECT_EQ(seen[0].rawQuery, QString());
    EXPECT_EQ(seen[0].body, R"({"a":1})");
    EXPECT_EQ(seen[0].jsonBody(), (QJsonObject{{u"a"_s, 1}}));
    EXPECT_EQ(seen[0].timeoutMs, 4500);
    // The header was set in mixed case; the lookup has to ignore case.
    EXPECT_EQ(seen[0].header("x-kivo-vavad-key"), "k");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");

    EXPECT_EQ(seen[1].method, u"GET"_s);
    EXPECT_EQ(seen[1].path, u"/api/result"_s);
    EXPECT_EQ(seen[1].rawQuery, u"id=j%201&sid=&id=j2&flag"_s);
    EXPECT_EQ(seen[1].query.value(u"id"_s), u"j2"_s);          // a later item replaces an earlier one
    // The "-" default would show up for an absent key, so an empty result proves that the key was
    // recorded with no value.
    EXPECT_EQ(seen[1].query.value(u"sid"_s, u"-"_s), QString());
    EXPECT_EQ(seen[1].query.value(u"flag"_s, u"-"_s), QString());
    ASSERT_EQ(seen[1].queryItems.size(), 4);
    EXPECT_EQ(seen[1].queryItems[0].second, u"j 1"_s);
    EXPECT_TRUE(seen[1].body.isEmpty());
    EXPECT_TRUE(seen[1].jsonBody().isEmpty());
    EXPECT_FALSE(seen[1].hasHeader("Content-Type"));

    stub.clearRequests();
    EXPECT_TRUE(stub.requests().isEmpty());
}

TEST(StubRegistry, HeldReplyWaitsForItsAnswer)
{
    std::mutex mutex;
    std::optional<StubResponder> held;
    ScopedStub stub(stubPort, [&](const StubRequest&, StubResponder responder) {
        std::lock_guard lock(mutex);
        held = responder;
    });
    auto reply = get(u"http://127.0.0.1:47201/api/files/plan"_s);
    spinUntil([&] { std::lock_guard lock(mutex); return held.has_value(); });
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(stub.requests().size(), 1);   // recorded before it is answered
    EXPECT_FALSE(reply->isFinished());
    EXPECT_FALSE(held->stopped());

    // The answer comes from a thread that is neither the worker nor the requester. join() puts it
    // before the 500 below, which makes the 200 the first answer.
    std::thread([r = *held] { r.respond(StubResponse::json(200, QJsonObject{{u"files"_s, 1}})); }).join();
    held->respond(StubResponse::json(500, {}));   // only the first answer counts
    ASSERT_TRUE(waitFinished(reply.get()));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), R"({"files":1})");
}

TEST(StubRegistry, AnswersForAbortedOrDeletedRepliesAreDropped)
{
    std::mutex mutex;
    QList<StubResponder> held;
    ScopedStub stub(stubPort, [&](const StubRequest&, StubResponder responder) {
        std::lock_guard lock(mutex);
        held.append(responder);
    });
    auto aborted = get(u"http://127.0.0.1:47201/a"_s);
    auto deleted = get(u"http://127.0.0.1:47201/b"_s);
    spinUntil([&] { std::lock_guard lock(mutex); return held.size() == 2; });
    ASSERT_EQ(held.size(), 2);

    int finishedCount = 0;
    QObject::connect(aborted.get(), &QNetworkReply::finished, aborted.get(), [&] { ++finishedCount; });
    // abort() finishes the reply at once and emits finished, which is the one count expected at
    // the end.
    aborted->abort();
    EXPECT_TRUE(aborted->isFinished());
    EXPECT_EQ(aborted->error(), QNetworkReply::OperationCanceledError);
    deleted.reset();
    for (const StubResponder& r : held) {
        EXPECT_TRUE(r.stopped());
        r.respond(StubResponse::json(200, {}));
    }
    // One pass through the event loop gives a wrongly queued delivery its chance before the count
    // is checked.
    QEventLoop settle;
    QTimer::singleShot(0, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(aborted->attribute(QNetworkRequest::HttpStatusCodeAttribute), QVariant());
}

TEST(StubRegistry, UnansweredRequestEndsAtItsTimeOut)
{
    // The handler lets its responder go unanswered, so the 20 ms transfer timeout has to end the
    // reply, well before waitLimit. It reports the same error as an abort.
    ScopedStub stub(stubPort, [](const StubRequest&, StubResponder) {});
    QNetworkRequest request(address(u"http://127.0.0.1:47201/api/status"_s));
    request.setTransferTimeout(20);
    std::unique_ptr<QNetworkReply> reply(EngineNetwork::shared().get(request));
    ASSERT_TRUE(waitFinished(reply.get()));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
}

TEST(StubRegistry, RemovedStubNoLongerClaims)
{
    {
        ScopedStub stub(stubPort, [](const StubRequest&) { return StubResponse::json(200, {}); });
        EXPECT_TRUE(StubRegistry::shared().claims(address(u"http://127.0.0.1:47201/"_s)));
    }
    // The destructor has unregistered the port, which is what lets the tests reuse one port in
    // turn.
    EXPECT_FALSE(StubRegistry::shared().claims(address(u"http://127.0.0.1:47201/"_s)));
    EXPECT_TRUE(StubRegistry::shared().requests(stubPort).isEmpty());
}
