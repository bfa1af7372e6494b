#include "account/SignInFlow.h"

#include "core/AppConfig.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/ServerLayout.h"
#include "engine/stubs/StubRegistry.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace Qt::StringLiterals;

constexpr int enginePort = 39217;

StubRegistry::Answer fixed(int status, const char* body)
{
    return [=](const StubRequest&) {
        StubResponse response;
        response.status = status;
        response.body = QByteArray(body);
        return response;
    };
}

std::unique_ptr<Backend> client()
{
    auto backend = std::make_unique<Backend>(AppConfig(), false, ServerLayout());
    backend->adopt(enginePort);
    return backend;
}

struct Ended {
    bool done = false;
    std::optional<QString> key;
    std::optional<int> code;
    std::optional<BrowserSignInStatus> status;
};

template <typename T>
QCoro::Task<Ended> capture(QCoro::Task<T> task)
{
    Ended out;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out.status = co_await std::move(task);
    } catch (const APIError& e) {
        out.key = e.key;
        out.code = e.code;
    } catch (...) {
        out.key = u"<other>"_s;
    }
    out.done = true;
    co_return out;
}

TEST(SignInTransport, WithoutAClientStartAndStatusFailGenericallyAndCancelSendsNothing)
{
    ScopedStub stub(enginePort, fixed(200, R"({"ok": true})"));
    const SignInFlow::Transport transport = SignInFlow::Transport::backend([] { return nullptr; });

    const auto start = TestSupport::runTask(capture(transport.start()));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->key, u"status_error_generic"_s);
    EXPECT_EQ(start->code, 0);
    const auto status = TestSupport::runTask(capture(transport.status()));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->key, u"status_error_generic"_s);
    EXPECT_EQ(status->code, 0);
    EXPECT_TRUE(TestSupport::runTask(transport.cancel()));
    EXPECT_TRUE(stub.requests().isEmpty());
}

TEST(SignInTransport, ReadsTheClientAfreshAtEachCall)
{
    ScopedStub stub(enginePort, fixed(200, R"({"state": "waiting"})"));
    std::unique_ptr<Backend> backend;
    const SignInFlow::Transport transport = SignInFlow::Transport::backend([&] { return backend.get(); });
    backend = client();
    const auto status = TestSupport::runTask(capture(transport.status()));
    ASSERT_TRUE(status);
    ASSERT_TRUE(status->status.has_value());
    EXPECT_EQ(status->status->state, BrowserSignInStatus::State::Waiting);
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests().front().method, u"GET"_s);
    EXPECT_EQ(stub.requests().front().path, u"/api/account/browser/status"_s);
}

TEST(SignInTransport, AnUnreadableStatusIsAFailedRead)
{
    for (const char* body : {R"({"state": "DONE"})", R"({"error": "x"})", R"(["done"])", "done"}) {
        ScopedStub stub(enginePort, fixed(200, body));
        const auto backend = client();
        const SignInFlow::Transport transport = SignInFlow::Transport::backend([&] { return backend.get(); });
        const auto status = TestSupport::runTask(capture(transport.status()));
        ASSERT_TRUE(status);
        EXPECT_FALSE(status->status.has_value()) << body;
        EXPECT_TRUE(status->key.has_value()) << body;
    }
}

TEST(SignInTransport, CancelSwallowsARefusal)
{
    ScopedStub stub(enginePort, fixed(500, R"({"error": "boom"})"));
    const auto backend = client();
    const SignInFlow::Transport transport = SignInFlow::Transport::backend([&] { return backend.get(); });
    EXPECT_TRUE(TestSupport::runTask(transport.cancel()));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests().front().path, u"/api/account/browser/cancel"_s);
}

// The whole road over the engine client: start, two reads, done.
TEST(SignInTransport, FlowSignsInOverTheEngineClient)
{
    std::atomic<int> reads = 0;
    ScopedStub stub(enginePort, [&](const StubRequest& request) {
        if (request.path == u"/api/account/browser/status")
            return StubResponse::json(200, {{u"state"_s, ++reads < 2 ? u"waiting"_s : u"done"_s}});
        return StubResponse::json(200, {{u"ok"_s, true}});
    });
    const auto backend = client();
    SignInFlow flow(SignInFlow::Transport::backend([&] { return backend.get(); }));
    flow.sleep = [](std::chrono::nanoseconds) -> QCoro::Task<void> { co_return; };

    QEventLoop loop;
    int signedIn = 0;
    flow.onSignedIn = [&] {
        ++signedIn;
        loop.quit();
    };
    // A bound on a stuck run, not a timing check.
    QTimer::singleShot(std::chrono::seconds(10), &loop, &QEventLoop::quit);
    flow.start();
    loop.exec();

    EXPECT_EQ(signedIn, 1);
    EXPECT_EQ(flow.step(), SignInFlow::Step::Waiting);
    const QList<StubRequest> sent = stub.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].method, u"POST"_s);
    EXPECT_EQ(sent[0].path, u"/api/account/browser/start"_s);
    EXPECT_TRUE(sent[0].jsonBody().value(u"locale"_s).isString());
    EXPECT_EQ(sent[1].path, u"/api/account/browser/status"_s);
    EXPECT_EQ(sent[2].path, u"/api/account/browser/status"_s);
}

} // namespace
