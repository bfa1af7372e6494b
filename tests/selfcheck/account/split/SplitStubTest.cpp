/*
 * Checks the stub engine of the split self-check together with its helpers: the polling in
 * until(), the request log and its numbering, the JSON builders, and what happens to delayed
 * answers. The routing test calls the stub directly through ask(), while the last test installs
 * the protocol and sends requests through EngineNetwork. Scripts and numbering last until reset(),
 * whereas clearCalls() empties just the log.
 */
#include "engine/EngineNetwork.h"
#include "selfcheck/account/split/SplitSelftest.h"
#include "selfcheck/account/split/SplitStub.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The shared stub, reset before and after each test.
class SplitStubTest : public ::testing::Test
{
protected:
    void SetUp() override { stub.reset(); }
    void TearDown() override
    {
        SplitStubProtocol::remove();
        stub.reset();
    }

    // Hands the request straight to the stub, so a delay is just a value in the returned reply and
    // is not waited for. The parsed query and its raw text are separate arguments, and a caller
    // has to keep them in step.
    SplitStub::Reply ask(const QString& method, const QString& path, const QMap<QString, QString>& query = {},
                         const QString& raw = {}, const QJsonObject& body = {})
    {
        return stub.answer(method, path, query, raw, body);
    }

    SplitStub& stub = SplitStub::shared();
};

TEST_F(SplitStubTest, UntilLooksOnceAtZeroAndOncePerStepPlusOneAfter)
{
    struct Case
    {
        int limit;
        int looks;
    };
    // The condition is looked at before the time is, so limits of 0 and -5 still give one look. A
    // limit of 400 gives 41: one at the start and one after each of 40 steps of 10.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{400, 41}}) {
        int looks = 0;
        const auto never = [&looks] {
            ++looks;
            return false;
        };
        const std::optional<bool> held = TestSupport::runTask(SplitSelftest::until(c.limit, never));
        // The outer optional tells whether the task produced a result at all, the inner bool what
        // until() answered.
        ASSERT_TRUE(held.has_value()) << c.limit;
        EXPECT_FALSE(*held) << c.limit;
        EXPECT_EQ(looks, c.looks) << c.limit;
    }
    int looks = 0;
    const auto third = [&looks] { return ++looks == 3; };
    EXPECT_EQ(TestSupport::runTask(SplitSelftest::until(400, third)), std::optional<bool>(true));
    // Exactly three looks show that until() stops at the first success.
    EXPECT_EQ(looks, 3);
}

TEST_F(SplitStubTest, RoutesLogCountAndNumberEveryRequest)
{
    const QString planQuery = u"units=600&lang=ja&form=draft"_s;
    std::atomic<int> units{0};
    // The script captures a local by reference, so it must not be called once the test body has
    // ended.
    stub.setPlan([&units](int u, const QString&) {
        units = u;
        return SplitStub::Reply{200, SplitSelftest::planJSON(3, 600, false), 700};
    });
    EXPECT_EQ(ask(u"GET"_s, u"/api/rewrite/plan"_s).delayMs, 700);
    // The request had no units in its query, and the script is then given -1.
    EXPECT_EQ(units, -1);
    ask(u"GET"_s, u"/api/rewrite/plan"_s, {{u"units"_s, u"600"_s}, {u"form"_s, u"draft"_s}}, planQuery);
    EXPECT_EQ(units, 600);
    EXPECT_EQ(stub.count(u"GET /api/rewrite/plan"_s), 2);
    // Both plan requests are counted, but the first had no query text and leaves no entry here.
    EXPECT_EQ(stub.queries(u"GET /api/rewrite/plan"_s), QStringList{planQuery});

    const SplitStub::Reply unknown = ask(u"POST"_s, u"/api/cancel"_s);
    EXPECT_EQ(unknown.code, 404);
    EXPECT_EQ(unknown.json, (QJsonObject{{u"error"_s, u"status_error_generic"_s}}));
    // One running number covers the requests on every route used here. Two plan reads and the
    // refused cancel came first, so this is job-4; the resume takes 5 and the redo below becomes
    // redo-6.
    EXPECT_EQ(ask(u"POST"_s, u"/api/rewrite"_s).json.value(u"id"_s), u"job-4"_s);
    ask(u"POST"_s, u"/api/rewrite/resume"_s);
    // The route has to match as a whole, so the resume does not count as a rewrite.
    EXPECT_EQ(stub.count(u"POST /api/rewrite"_s), 1);

    // A redo answer that gives nothing leaves the default; the body is kept either way.
    stub.setRedo([](const QJsonObject&) { return std::optional<SplitStub::Reply>(); });
    const QJsonObject body{{u"id"_s, u"j"_s}, {u"part"_s, 2}};
    EXPECT_EQ(ask(u"POST"_s, u"/api/redo"_s, {}, {}, body).json.value(u"id"_s), u"redo-6"_s);
    EXPECT_EQ(stub.redoBodies(), QList<QJsonObject>{body});

    QList<int> reads;
    stub.setResult([&reads](const QString&, int read) {
        reads.append(read);
        return QJsonObject();
    });
    for (const QString& id : {u"a"_s, u"a"_s, u"b"_s})
        ask(u"GET"_s, u"/api/result"_s, {{u"id"_s, id}}, u"id="_s + id);
    stub.clearCalls();
    ask(u"GET"_s, u"/api/result"_s, {{u"id"_s, u"a"_s}}, u"id=a"_s);
    // Reads are numbered for each id: a gets 0 and 1, then b starts at 0. Clearing the calls does
    // not restart them, so the next read of a is 2, although the log then counts a single request.
    EXPECT_EQ(reads, (QList<int>{0, 1, 0, 2}));
    EXPECT_EQ(stub.count(u"GET /api/result"_s), 1);
    EXPECT_TRUE(stub.redoBodies().isEmpty());

    // A reset goes further than clearCalls(): numbering starts again at 1 and the plan script is
    // gone, so its route answers 404.
    stub.reset();
    EXPECT_EQ(ask(u"POST"_s, u"/api/again"_s).json.value(u"id"_s), u"again-1"_s);
    EXPECT_EQ(ask(u"GET"_s, u"/api/rewrite/plan"_s).code, 404);
}

TEST_F(SplitStubTest, FixturesBuildTheEngineAnswers)
{
    // Given values replace the fixture's own, a zero included, while parts_total keeps its default
    // of 5. Passing nullopt leaves the redo key out.
    const QJsonObject stopped = SplitSelftest::stoppedJSON(QJsonObject{{u"done_parts"_s, 0}, {u"resumable"_s, true}},
                                                           std::nullopt);
    EXPECT_EQ(stopped.value(u"done_parts"_s), 0);
    EXPECT_EQ(stopped.value(u"parts_total"_s), 5);
    EXPECT_EQ(stopped.value(u"resumable"_s), true);
    EXPECT_FALSE(stopped.contains(u"redo"_s));

    const QJsonObject empty = SplitSelftest::redoView({}, u"r"_s);
    EXPECT_EQ(empty.value(u"left"_s), 0);
    EXPECT_EQ(empty.value(u"parts"_s), QJsonArray());
    const QJsonObject two = SplitSelftest::redoView({2, 1}, u"r"_s);
    // The list holds what is left for each part, with parts numbered from 1. For {2, 1} the second
    // part has 1 left, and the outer value is 2 and not the sum of 3.
    EXPECT_EQ(two.value(u"left"_s), 2);
    EXPECT_EQ(two.value(u"parts"_s).toArray().at(1),
              (QJsonObject{{u"i"_s, 2}, {u"left"_s, 1}, {u"head"_s, u"head2"_s}}));
    const QJsonArray edited = SplitSelftest::editedView(u"r"_s).value(u"parts"_s).toArray();
    ASSERT_EQ(edited.size(), 4);
    EXPECT_FALSE(edited.at(0).toObject().contains(u"edited"_s));
    EXPECT_EQ(edited.at(3).toObject().value(u"reverts"_s), (QJsonArray{4, 4}));
}

// A delayed plan answer whose request was given up meanwhile is dropped, and the request still
// counts in the stub's log.
TEST_F(SplitStubTest, DelayedAnswerForAnAbortedReplyIsDropped)
{
    const auto slow = [](int, const QString&) { return SplitStub::Reply{200, SplitSelftest::planJSON(4, 60, true), 150}; };
    stub.setPlan(slow);
    SplitStubProtocol::install();
    const QNetworkRequest request(QUrl(u"http://127.0.0.1:18934/api/rewrite/plan?units=600&lang=ja&form=draft"_s));
    std::unique_ptr<QNetworkReply> aborted(EngineNetwork::shared().get(request));
    // The two requests cover both ways of giving up: an abort that keeps the reply object, and
    // deleting the reply while its answer is pending.
    std::unique_ptr<QNetworkReply> deleted(EngineNetwork::shared().get(request));
    int finished = 0;
    QObject::connect(aborted.get(), &QNetworkReply::finished, aborted.get(), [&finished] { ++finished; });
    // Both requests must have reached the stub before they are given up, or no delayed answer
    // would be waiting for them.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return stub.count(u"GET /api/rewrite/plan"_s) == 2; }));
    aborted->abort();
    deleted.reset();
    // Past the delay: an answer, were it delivered, would have finished the reply again.
    ASSERT_TRUE(TestSupport::runTask(SplitSelftest::sleep(400)));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(aborted->error(), QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(aborted->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    EXPECT_EQ(stub.count(u"GET /api/rewrite/plan"_s), 2);
}

} // namespace
