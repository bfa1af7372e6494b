/*
 * Checks how the files stub plays the engine, both when its answer() is called directly and when
 * FilesStubProtocol passes it requests sent through EngineNetwork. Transport tests set their
 * scripts first, then install the protocol, then send, and wait on the event loop for the replies.
 * Direct calls and transported requests land in the same log, which the fixture resets around each
 * of its tests. The remaining checks cover the JSON fixtures and the rules for build settings and
 * mock ports.
 */
#include "engine/EngineNetwork.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesSelftest.h"
#include "selfcheck/account/files/FilesStub.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString planRoute = u"POST /api/files/plan"_s;

// The shared stub, reset before and after each test, with its protocol removed afterwards.
class FilesStubTest : public ::testing::Test
{
protected:
    void SetUp() override { stub.reset(); }
    void TearDown() override
    {
        FilesStubProtocol::remove();
        stub.reset();
    }

    // Sends a JSON body through EngineNetwork and gives the reply to the caller to own. With a
    // timeoutMs of 0 the request gets no transfer time-out of its own here.
    static std::unique_ptr<QNetworkReply> post(const QString& path, const QJsonObject& body, int timeoutMs = 0)
    {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:18941"_s + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (timeoutMs > 0)
            request.setTransferTimeout(timeoutMs);
        return std::unique_ptr<QNetworkReply>(
            EngineNetwork::shared().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }

    static std::unique_ptr<QNetworkReply> get(const QString& pathAndQuery)
    {
        const QNetworkRequest request(QUrl(u"http://127.0.0.1:18941"_s + pathAndQuery));
        return std::unique_ptr<QNetworkReply>(EngineNetwork::shared().get(request));
    }

    // A reply without an HTTP status has an invalid attribute, which converts to 0 and so cannot
    // pass for a 200.
    static int status(const QNetworkReply& reply)
    {
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Refers to the shared instance, so the log read by a test also holds what came in through the
    // protocol.
    FilesStub& stub = FilesStub::shared();
};

TEST_F(FilesStubTest, TakesOnlyTheLiteralAddressWithItsPort)
{
    struct Case
    {
        const char16_t* url;
        bool taken;
    };
    // The host is compared as written, so localhost is refused even though it commonly means the
    // same machine. Another port, a missing port and a bare path are refused too.
    for (const Case c : {Case{u"http://127.0.0.1:18941/api/files/plan", true},
                         Case{u"http://localhost:18941/api/files/plan", false},
                         Case{u"http://127.0.0.1:18934/api/files/plan", false},
                         Case{u"http://127.0.0.1/api/files/plan", false}, Case{u"/api/files/plan", false}}) {
        const QString url = QString::fromUtf16(c.url);
        EXPECT_EQ(FilesStubProtocol::canInit(QUrl(url)), c.taken) << url.toStdString();
    }
}

TEST_F(FilesStubTest, RecordsRoutesBodiesAndTimeOutsAndAnswersByScript)
{
    // A route without requests reads as zero, an empty list and nullopt, so it can be asked about
    // before anything was sent.
    EXPECT_EQ(stub.count(planRoute), 0);
    EXPECT_TRUE(stub.bodies(planRoute).isEmpty());
    EXPECT_EQ(stub.timeout(planRoute), std::nullopt);

    // Defaults: no plan, an idle job, cancel and clear answered, the rest 404.
    EXPECT_EQ(stub.answer(u"POST"_s, u"/api/files/plan"_s, {}, 600).code, 404);
    EXPECT_EQ(stub.answer(u"GET"_s, u"/api/files/job"_s, {}, 10).json.value(u"state"_s), u"idle"_s);
    EXPECT_EQ(stub.answer(u"POST"_s, u"/api/files/clear"_s, {}, 10).code, 200);
    EXPECT_EQ(stub.answer(u"GET"_s, u"/api/status"_s, {}, 10).code, 404);
    EXPECT_EQ(stub.answer(u"POST"_s, u"/api/files/plan/cancel"_s, {}, 10).code, 200);

    // The plan's cancel is a route of its own; the latest time-out of a route is kept.
    const QJsonObject body{{u"plan_id"_s, u"p1"_s}};
    // This is the second plan request, since the one answered with 404 above was logged too. The
    // count is therefore 2, both bodies are kept in order with the empty one first, and the
    // time-out reads 30 instead of the earlier 600.
    stub.answer(u"POST"_s, u"/api/files/plan"_s, body, 30);
    EXPECT_EQ(stub.count(planRoute), 2);
    EXPECT_EQ(stub.bodies(planRoute), (QList<QJsonObject>{QJsonObject(), body}));
    EXPECT_EQ(stub.timeout(planRoute), std::optional<double>(30));
    EXPECT_EQ(stub.count(u"POST /api/files/plan/cancel"_s), 1);

    // Job reads are numbered from 0 and a failing read counts as a read.
    stub.reset();
    // Read 0 fails but still uses up its number. The job script therefore answers the second
    // request with read 1, and jobReads() ends at 2.
    stub.setJobFails([](int read) { return read == 0; });
    stub.setJob([](int read) { return QJsonObject{{u"read"_s, read}}; });
    const FilesStub::Reply first = stub.answer(u"GET"_s, u"/api/files/job"_s, {}, 10);
    const FilesStub::Reply second = stub.answer(u"GET"_s, u"/api/files/job"_s, {}, 10);
    EXPECT_EQ(first.code, 500);
    EXPECT_EQ(first.json, (QJsonObject{{u"error"_s, u"status_error_generic"_s}}));
    EXPECT_EQ(second.code, 200);
    EXPECT_EQ(second.json.value(u"read"_s), 1);
    EXPECT_EQ(stub.jobReads(), 2);

    // Through the transport: the query is no part of the route, a GET has an empty body, the
    // request's time-out is recorded in seconds.
    FilesStubProtocol::install();
    stub.setStatusAnswer(QJsonObject{{u"state"_s, u"ready"_s}});
    const std::unique_ptr<QNetworkReply> read = get(u"/api/status?lang=ja"_s);
    // No plan is scripted after the reset, so this request matters for what is recorded and its
    // status is not checked. Its 600000 ms must appear in the log as 600 seconds.
    const std::unique_ptr<QNetworkReply> asked = post(u"/api/files/plan"_s, body, 600000);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return read->isFinished() && asked->isFinished(); }));
    EXPECT_EQ(status(*read), 200);
    EXPECT_EQ(QJsonDocument::fromJson(read->readAll()).object().value(u"state"_s), u"ready"_s);
    EXPECT_EQ(stub.bodies(u"GET /api/status"_s), QList<QJsonObject>{QJsonObject()});
    EXPECT_EQ(stub.timeout(planRoute), std::optional<double>(600));
    // Holds one body, because the reset in the middle of the test dropped the two earlier plan
    // requests.
    EXPECT_EQ(stub.bodies(planRoute), QList<QJsonObject>{body});
}

// A held plan answer goes out once its flag is raised; the stub counts the request at once.
TEST_F(FilesStubTest, HeldPlanAnswerGoesOutWhenItsFlagIsRaised)
{
    stub.setPlan(FilesScripts::fixedPlan(FilesSelftest::paths()));
    const auto hold = std::make_shared<Flag>();
    // The test and the stub share the flag, so raising it here later releases the waiting answer.
    stub.setPlanHold(hold);
    FilesStubProtocol::install();
    const std::unique_ptr<QNetworkReply> cancel = post(u"/api/files/plan/cancel"_s, {});
    const std::unique_ptr<QNetworkReply> plan = post(u"/api/files/plan"_s, {});
    // Waits until the cancel has finished and the plan has been counted. If the hold also applied
    // to the cancel, this would time out.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return cancel->isFinished() && stub.count(planRoute) == 1; }));
    // Every other route answers at once; the plan waits.
    ASSERT_TRUE(TestSupport::runTask(FilesSelftest::sleep(100)));
    EXPECT_FALSE(plan->isFinished());

    hold->set(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return plan->isFinished(); }, std::chrono::seconds(2)));
    EXPECT_EQ(status(*plan), 200);
    EXPECT_EQ(QJsonDocument::fromJson(plan->readAll()).object().value(u"files"_s).toArray().size(), 4);
}

// A held plan whose request the application gave up is never answered, also after the flag.
TEST_F(FilesStubTest, HeldPlanAnswerIsDroppedAfterAnAbort)
{
    stub.setPlan(FilesScripts::fixedPlan(FilesSelftest::paths()));
    const auto hold = std::make_shared<Flag>();
    stub.setPlanHold(hold);
    FilesStubProtocol::install();
    const std::unique_ptr<QNetworkReply> plan = post(u"/api/files/plan"_s, {});
    int finished = 0;
    // Connected before the abort, because abort() itself makes the reply emit finished. That one
    // emission is the expected count of 1.
    QObject::connect(plan.get(), &QNetworkReply::finished, plan.get(), [&finished] { ++finished; });
    // The abort has to come after the stub has taken the request; otherwise there would be no held
    // answer to drop.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stub.count(planRoute) == 1; }));
    plan->abort();
    hold->set(true);
    // Well past a held answer's next look: one delivered now would finish the reply again.
    ASSERT_TRUE(TestSupport::runTask(FilesSelftest::sleep(200)));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(plan->error(), QNetworkReply::OperationCanceledError);
    // An answer that got through would have set a status code on the reply.
    EXPECT_FALSE(plan->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    EXPECT_EQ(stub.count(planRoute), 1);
}

TEST_F(FilesStubTest, PlanFixtureNeverReadsPastItsPaths)
{
    // The added path gets no row, since the plan for paths() alone has four rows already.
    const QStringList five = FilesSelftest::paths() << u"/x/e.txt"_s;
    const QJsonArray full = FilesSelftest::planJSON(five).value(u"files"_s).toArray();
    ASSERT_EQ(full.size(), 4);
    EXPECT_EQ(full.at(3).toObject().value(u"unchanged"_s), true);
    // A file that is not marked unchanged lacks the key altogether; it is not written as false.
    EXPECT_FALSE(full.at(0).toObject().contains(u"unchanged"_s));
    EXPECT_EQ(full.at(2).toObject().value(u"error"_s), u"files_error_unsupported"_s);
    // isNull() is true for a JSON null but not for a missing key, which reads as undefined. The
    // key must therefore be present with a null value.
    EXPECT_TRUE(full.at(2).toObject().value(u"out_ext"_s).isNull());

    const QJsonArray two = FilesSelftest::planJSON({u"/x/a.docx"_s, u"/x/b.pdf"_s}).value(u"files"_s).toArray();
    EXPECT_EQ(two.size(), 2);
    EXPECT_TRUE(FilesSelftest::planJSON({}).value(u"files"_s).toArray().isEmpty());

    // The plan answer takes the body's paths only when they are all texts.
    const FilesStub::BodyAnswer answer = FilesScripts::planAnswer(FilesSelftest::paths());
    const QJsonObject mixed{{u"paths"_s, QJsonArray{u"/y/one.txt"_s, 3}}};
    // One entry that is no text discards the whole list. The body holds /y/one.txt and the number
    // 3, and the first row is /x/a.docx from the fallback paths.
    EXPECT_EQ(answer(mixed).json.value(u"files"_s).toArray().at(0).toObject().value(u"path"_s), u"/x/a.docx"_s);
    const QJsonObject one{{u"paths"_s, QJsonArray{u"/y/one.txt"_s}}};
    // Here the body's list is used, which gives one row and not the four of the fallback.
    EXPECT_EQ(answer(one).json.value(u"files"_s).toArray().size(), 1);

    const QJsonObject row = FilesSelftest::jobFile(u"/x/a.docx"_s, u"running"_s);
    EXPECT_EQ(row.value(u"name"_s), u"a.docx"_s);
    EXPECT_TRUE(row.value(u"out_path"_s).isNull());
}

TEST(FilesRuleStatementsTest, SweepRulesAsTheRoundFiveTableStatesThem)
{
    using Opt = std::optional<QString>;
    // An engine that is local or unset is accepted with each of these store settings, the real
    // store included.
    for (const Opt& engine : {Opt(u"local"_s), Opt()}) {
        for (const Opt& store : {Opt(), Opt(u"real"_s), Opt(u"file"_s)})
            EXPECT_TRUE(FilesSelftest::testBuildAccepts(engine, store));
    }
    // For a cloud engine the store decides: unset and real are refused, and test is accepted.
    EXPECT_FALSE(FilesSelftest::testBuildAccepts(u"cloud"_s, std::nullopt));
    EXPECT_FALSE(FilesSelftest::testBuildAccepts(u"cloud"_s, u"real"_s));
    EXPECT_TRUE(FilesSelftest::testBuildAccepts(u"cloud"_s, u"test"_s));

    QList<bool> refused;
    for (const int port : {8899, 8890, 8880, 8918, 8879, 8919, 8951, 8983, 80})
        refused.append(FilesSelftest::mockPortRefused(port));
    // Results match the ports by position. 8880 and 8918 are refused while their neighbours 8879
    // and 8919 pass, which fixes both edges of that span; 80 is refused although it lies outside
    // it.
    EXPECT_EQ(refused, (QList<bool>{true, true, true, true, false, false, false, false, true}));
    EXPECT_TRUE(FilesSelftest::mockPortRefused(65501));
}

} // namespace
