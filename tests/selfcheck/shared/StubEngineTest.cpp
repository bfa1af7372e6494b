/*
 * Checks the stub engine that stands in for the real one in selftests: which account may open a
 * session, when it refuses or fails a call, and how a reply is held back. Most tests call its
 * answer function directly and read the code, the JSON and the hold from the result. The last two
 * send requests through the network layer, for which the protocol class must be registered first
 * and unregistered afterwards. The engine is one shared object, so accounts, counters and planned
 * failures carry over from call to call until a reset.
 */
#include "engine/EngineNetwork.h"
#include "selfcheck/shared/StubEngine.h"
#include "selfcheck/shared/StubEngineProtocol.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Gives the JSON alone, so a refusal is noticed through a missing value; tests that care about the
// code call the engine directly.
QJsonObject post(StubEngine& e, const QString& path, const QJsonObject& body)
{
    return e.answer(u"POST"_s, path, {}, body).json;
}

// An empty sid is left out of the query rather than sent as an empty value.
int code(StubEngine& e, const QString& method, const QString& path, const QString& sid = {})
{
    QMap<QString, QString> query;
    if (!sid.isEmpty())
        query.insert(u"sid"_s, sid);
    return e.answer(method, path, query, {}).code;
}

// The engine is shared by the whole process. It is reset before a test because something else may
// have used it, and after a test so that no account, hold or failure is left behind.
class StubEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { engine.reset(); }
    void TearDown() override { engine.reset(); }
    StubEngine& engine = StubEngine::shared();
};

// Sessions belong to the account that opened them first; another account's reads as missing.
TEST_F(StubEngineTest, SessionsOpenOnlyForTheirOwner)
{
    engine.setAccount(u"A"_s);
    // Ids are predictable after a reset: the first session ends in 2101, the next in 2102.
    const QString a = post(engine, u"/api/onb/start"_s, {}).value(u"sid"_s).toString();
    EXPECT_EQ(a, u"onb-20261005-2101"_s);
    post(engine, u"/api/onb/piece"_s, {{u"sid"_s, a}, {u"text"_s, u"あい😀"_s}});
    // Characters are counted, not UTF-16 units: the emoji takes two units, so the string's size
    // would be 4.
    EXPECT_EQ(engine.record(a)->chars, 3);

    engine.setAccount(u"B"_s);
    // Answered as not found, while the engine notes for the test that this account was refused.
    EXPECT_EQ(code(engine, u"GET"_s, u"/api/onb/session"_s, a), 404);
    EXPECT_TRUE(engine.refused(u"B"_s, a));
    EXPECT_FALSE(engine.served(u"B"_s, a));
    // The training status of another's session is no error, only "none".
    const auto status = engine.answer(u"GET"_s, u"/api/train/status"_s, {{u"sid"_s, a}}, {});
    EXPECT_EQ(status.code, 200);
    EXPECT_EQ(status.json.value(u"state"_s).toString(), u"none"_s);
    // Asking for the status must not hand the session over to the asking account.
    EXPECT_EQ(engine.record(a)->owner, u"A"_s);

    // Started while nobody is signed in: the first account to open it owns it.
    engine.setAccount(std::nullopt);
    const QString free = post(engine, u"/api/onb/start"_s, {}).value(u"sid"_s).toString();
    EXPECT_EQ(free, u"onb-20261005-2102"_s);
    post(engine, u"/api/onb/import"_s, {{u"sid"_s, free}});
    EXPECT_EQ(engine.files(free), QStringList{u"mail-of--.txt"_s});
    engine.setAccount(u"C"_s);
    // This read is what makes C the owner; the import done before stays with the session.
    const auto session = engine.answer(u"GET"_s, u"/api/onb/session"_s, {{u"sid"_s, free}}, {});
    EXPECT_EQ(session.code, 200);
    EXPECT_EQ(engine.record(free)->owner, u"C"_s);
    EXPECT_EQ(session.json.value(u"import"_s).toObject().value(u"chars"_s).toInt(), 4000);

    // Unknown ids and calls: empty readings and 404.
    EXPECT_EQ(engine.use(u"nope"_s), QString());
    // "-" stands for an unknown session, unlike "none" for a known one without training.
    EXPECT_EQ(engine.train(u"nope"_s), u"-"_s);
    EXPECT_EQ(code(engine, u"GET"_s, u"/api/nothing"_s), 404);
}

// Loading refusals and injected failures: never held, counted in the log, used up in order.
TEST_F(StubEngineTest, LoadingRefusalsAndInjectedFailures)
{
    engine.setAccount(u"A"_s);
    // The first two reads of this path are refused as loading. The start call is a different path
    // and goes through.
    engine.learnsAfter(2, u"GET /api/onb/session"_s);
    const QString sid = post(engine, u"/api/onb/start"_s, {}).value(u"sid"_s).toString();
    ASSERT_FALSE(sid.isEmpty());
    // Placed before the refused reads on purpose: a refusal must not use it up.
    const auto hold = engine.holdNext(u"GET"_s, u"/api/onb/session"_s);
    const auto first = engine.answer(u"GET"_s, u"/api/onb/session"_s, {{u"sid"_s, sid}}, {});
    EXPECT_EQ(first.code, 503);
    EXPECT_EQ(first.json.value(u"error"_s).toString(), u"onb_account_loading"_s);
    EXPECT_FALSE(first.hold);
    EXPECT_EQ(code(engine, u"GET"_s, u"/api/onb/session"_s, sid), 503);
    // The third read is served and is the one held.
    const auto third = engine.answer(u"GET"_s, u"/api/onb/session"_s, {{u"sid"_s, sid}}, {});
    EXPECT_EQ(third.code, 200);
    EXPECT_EQ(third.hold, hold);
    EXPECT_EQ(engine.count(u"GET /api/onb/session"_s), 3);
    // The count without a code includes refused calls: 3 reads, 2 of them with 503.
    EXPECT_EQ(engine.count(u"GET /api/onb/session"_s, 503), 2);

    // While loading, the failure is not used up.
    engine.failNext(1, u"POST /api/onb/use"_s);
    engine.setLoading(true);
    // Sent without a session or body, so the loading state has to be checked before either is
    // looked at.
    EXPECT_EQ(code(engine, u"POST"_s, u"/api/onb/use"_s), 503);
    engine.setLoading(false);
    const QJsonObject use{{u"sid"_s, sid}, {u"use"_s, u"mail"_s}};
    // The planned failure was still waiting. It takes this call, and the same request then
    // succeeds: 503, 500, 200 in turn.
    EXPECT_EQ(engine.answer(u"POST"_s, u"/api/onb/use"_s, {}, use).code, 500);
    EXPECT_EQ(engine.answer(u"POST"_s, u"/api/onb/use"_s, {}, use).code, 200);
    EXPECT_EQ(engine.use(sid), u"mail"_s);
}

TEST_F(StubEngineTest, ConsentAndKeyPointOwners)
{
    engine.setAccount(u"I"_s);
    engine.setNoConsent({u"I"_s});
    const QString sid = post(engine, u"/api/onb/start"_s, {}).value(u"sid"_s).toString();
    const auto refused = engine.answer(u"POST"_s, u"/api/train"_s, {}, {{u"sid"_s, sid}});
    EXPECT_EQ(refused.code, 403);
    EXPECT_EQ(refused.json.value(u"error"_s).toString(), u"policy_consent_required"_s);
    // The refusal comes before any training starts, so the session stays untrained.
    EXPECT_EQ(engine.train(sid), u"none"_s);

    const QJsonObject values{{u"mail"_s, QJsonObject{{u"party"_s, u"x"_s}}}};
    // Values without an owner are a conflict even when an account is signed in; the same values go
    // through once the owner is named.
    EXPECT_EQ(engine.answer(u"POST"_s, u"/api/kp/values"_s, {}, {{u"values"_s, values}}).code, 409);
    EXPECT_EQ(engine.answer(u"POST"_s, u"/api/kp/values"_s, {}, {{u"owner"_s, u"I"_s}, {u"values"_s, values}}).code,
              200);
    EXPECT_EQ(engine.kpValues(u"I"_s).value(u"mail"_s).value(u"party"_s), u"x"_s);
    // Clearing the history also removes the key point values of the signed-in account.
    EXPECT_EQ(code(engine, u"POST"_s, u"/api/history/clear"_s), 200);
    EXPECT_TRUE(engine.kpValues(u"I"_s).isEmpty());
}

// A hold through the real transport: no reply before the release, the reply right after it.
TEST_F(StubEngineTest, HeldReplyGoesOutOnRelease)
{
    // From here until it is unregistered, requests through the engine's network layer reach the
    // stub.
    StubEngineProtocol::registerClass();
    const auto hold = engine.holdNext(u"GET"_s, u"/api/onb/tasks"_s);
    std::unique_ptr<QNetworkReply> reply(
        EngineNetwork::shared().get(QNetworkRequest(QUrl(u"http://127.0.0.1:18933/api/onb/tasks"_s))));
    // The request travels through the event loop, so its arrival has to be waited for before the
    // reply can be called held.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hold->arrived(); }));
    EXPECT_FALSE(reply->isFinished());
    EXPECT_FALSE(hold->responded());
    hold->release();
    // The hold counts as responded as soon as release returns; the client sees the reply a little
    // later, hence the wait that follows.
    EXPECT_TRUE(hold->responded());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(QJsonDocument::fromJson(reply->readAll()).object().value(u"lang"_s).toString(), u"ja"_s);

    // Released before its request came: the reply goes out at once.
    const auto early = engine.holdNext(u"GET"_s, u"/api/onb/tasks"_s);
    // The hold remembers the release, so the request that comes later is not kept waiting.
    early->release();
    std::unique_ptr<QNetworkReply> second(
        EngineNetwork::shared().get(QNetworkRequest(QUrl(u"http://127.0.0.1:18933/api/onb/tasks"_s))));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return second->isFinished(); }));
    EXPECT_TRUE(early->responded());
    StubEngineProtocol::unregisterClass();
}

// A request the client gave up: the release delivers nothing to it and still counts as responded.
TEST_F(StubEngineTest, ReleaseAfterTheReplyWasAbortedTouchesNothing)
{
    StubEngineProtocol::registerClass();
    const auto hold = engine.holdNext(u"GET"_s, u"/api/onb/tasks"_s);
    std::unique_ptr<QNetworkReply> reply(
        EngineNetwork::shared().get(QNetworkRequest(QUrl(u"http://127.0.0.1:18933/api/onb/tasks"_s))));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hold->arrived(); }));
    reply->abort();
    // The reply is destroyed before the release, so the release must not reach for the client's
    // object.
    reply.reset();
    hold->release();
    EXPECT_TRUE(hold->responded());
    StubEngineProtocol::unregisterClass();
}

} // namespace
