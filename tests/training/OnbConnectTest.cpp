// Opening the tab against stub engines: fresh start, resume, account-loading waits, the pass
// limits, the transient-failure rule and the writing-language change during a connect.
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TrainingTest;
using Phase = Onboarding::Phase;
using TestSupport::waitUntil;

namespace {

// The tests rely on two values here: the two entries in `uses` are what the log reports as uses=2,
// and the stub engine gives this same body for whatever language is asked.
const char* tasksBody = R"({"uses": [{"id": "blog", "label": "Blog"}, {"id": "sns", "label": "Posts"}],
                            "units": {"lang": "ja", "unit": "chars", "rewrite": {"min": 50, "max": 30000},
                                      "onb": {"target": 2000, "piece_min": 100, "warmup_min": 150, "task_min": 180},
                                      "upload": {"min_any": 8000, "min_full": 8000, "cap": 200000,
                                                 "write_route": true}}})";

// The target is fixed at 2000, so a caller picks the side of it through `chars`: 500 is below,
// 2100 has reached it. No route is set; a test that needs one inserts it into the returned object.
QJsonObject sessionJson(const QString& sid, qint64 pieces, qint64 chars, const QString& use = u"blog"_s,
                        const QString& lang = u"ja"_s)
{
    QJsonObject o{{u"sid"_s, sid}, {u"use"_s, use}, {u"pieces"_s, pieces}, {u"chars"_s, chars},
                  {u"target"_s, 2000}, {u"lang"_s, lang}};
    return o;
}

// A session on the upload route holding the files the engine took, which count `counted`.
QJsonObject uploadSessionJson(const QString& sid, const QJsonArray& files, qint64 counted)
{
    // Pieces and chars stay 0 because nothing was written on this route. What the engine took
    // stands in `import`, apart from the per-file sizes, so a test can make the two differ.
    QJsonObject session = sessionJson(sid, 0, 0);
    session.insert(u"route"_s, u"upload"_s);
    session.insert(u"files"_s, files);
    session.insert(u"import"_s, QJsonObject{{u"units"_s, qint64(files.size())}, {u"counted_chars"_s, counted}});
    return session;
}

// One mailbox file of an upload.
QJsonObject mailboxFile(qint64 chars)
{
    return {{u"n"_s, 1}, {u"name"_s, u"mail.mbox"_s}, {u"type"_s, u"mbox"_s}, {u"units"_s, 3}, {u"chars"_s, chars}};
}

// Answers the tasks, a fresh start as "s-new" and the status 404 ("none"); the test answers
// the rest, or nothing to take these defaults.
StubEngine::Answer engine(std::function<std::optional<StubResponse>(const StubRequest&)> own)
{
    // `own` is asked first, and std::nullopt from it means "not mine", so a test spells out just
    // the requests it is about. It is captured by value because the returned handler outlives this
    // call.
    return [own](const StubRequest& r) -> StubResponse {
        // engine({}) passes an empty std::function, and calling one throws std::bad_function_call.
        if (own) {
            if (std::optional<StubResponse> answer = own(r))
                return *answer;
        }
        if (r.path == u"/api/onb/tasks"_s)
            return json(200, tasksBody);
        if (r.path == u"/api/onb/start"_s)
            return json(200, R"({"sid": "s-new"})");
        // The language asked for is echoed back, so a fresh session fits a connect for "ja" as
        // well as one for "en".
        if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"s-new"_s)
            return json(200, sessionJson(u"s-new"_s, 0, 0, QString(), r.query.value(u"lang"_s, u"ja"_s)));
        if (r.path == u"/api/train/status"_s)
            return json(404, R"({"error": "not_found"})");
        if (r.path == u"/api/guide"_s)
            return json(200, R"({"signed_in": true})");
        // Other paths, and session ids the test did not answer for, are refused as 404, so a
        // session that a test stores but does not serve counts as gone.
        return json(404, R"({"error": "not_found"})");
    };
}

// Fixture around one tab model and the monitor it reports trainings to. A test builds its stub
// engine, calls make(), opens the tab and waits for settled(), then compares the model, the stored
// sessions, the requests the stub received and the log lines.
class OnbConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored sessions are reached through static functions, so they are shared between tests;
        // one left behind would be resumed where a test expects a fresh start.
        clearStore();
        // The limit is static and one test lowers it to 2, so it is put back both before and after
        // each test.
        Onboarding::accountLoadingTries = 120;
    }
    void TearDown() override
    {
        // The model goes first, so that no connect of it is still under way while the rest is
        // wound up.
        model.reset();
        finish();
        Onboarding::accountLoadingTries = 120;
    }

    // Builds the model over the current monitor and replaces the previous one, so a reference from
    // an earlier call dangles afterwards. Tests may still change `host` and `timings` on the
    // result, but must do so before open() for the connect to see it. A null backend stands for an
    // engine that has no port yet.
    Onboarding& make(Backend* backend, const QString& lang = u"ja"_s)
    {
        model = OnboardingTestAccess::make(*monitor);
        model->host = hostFor(backend, lang);
        // One short template for the resume notice lets the tests compare the whole text, such as
        // "resumed 500", without depending on the wording of the real strings.
        model->host.appStrings = [] {
            return Strings(QHash<QString, QString>{{u"onb_resume_notice"_s, u"resumed {chars}"_s}}, u"test"_s, u"ja"_s,
                           Strings::required(), std::nullopt);
        };
        // With waits of 1 ms even the 121 port looks of a connect that gives up end quickly. A
        // test that needs a connect to hold still sets a longer wait itself.
        model->timings.portLook = 1ms;
        model->timings.accountLook = 1ms;
        model->timings.retryAfterFailure = 1ms;
        return *model;
    }

    // True once a connect has ended, whether it succeeded or gave up, and also before open() was
    // called. A test therefore opens first and checks the phase or the sid afterwards.
    bool settled() const { return !model->connecting(); }

    // Declared before `model`, which is built on a reference to it: members are destroyed in
    // reverse order, so the monitor outlives the model.
    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
};

TEST_F(OnbConnect, WithoutStoredSessionsAFreshOneStartsAndIsRemembered)
{
    StubEngine stub(47311, engine({}));
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"s-new"_s);
    EXPECT_EQ(onb.phase(), Phase::Intro);
    EXPECT_TRUE(onb.clockRuns());
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"s-new"_s});
    EXPECT_EQ(log.starting(u"onb: tasks loaded"_s), QStringList{u"onb: tasks loaded (ja), uses=2"_s});
    EXPECT_EQ(log.starting(u"onb: started"_s), QStringList{u"onb: started s-new lang=ja target=2000 chars"_s});
    // Exactly one start proves that the connect did not open a second session on the way; the size
    // is asserted first because the next line indexes into the list.
    const QList<StubRequest> start = stub.requests(u"/api/onb/start"_s);
    ASSERT_EQ(start.size(), 1);
    EXPECT_EQ(start[0].jsonBody().value(u"lang"_s).toString(), u"ja"_s);
    EXPECT_EQ(stub.requests(u"/api/onb/tasks"_s)[0].rawQuery, u"lang=ja"_s);
}

TEST_F(OnbConnect, ResumesPastARefusedSessionAndQueryValuesAreEncoded)
{
    // The newest session comes first in the store, so "a" is tried before "b&x=1". The id holds &
    // and = on purpose: put into a query unencoded, it would arrive as sid=b with a second
    // parameter x=1.
    OnbStore::setLastSid(u"b&x=1"_s, u"ja"_s);
    OnbStore::setLastSid(u"a"_s, u"ja"_s); // a, then b&x=1
    // The draft is stored for piece number 3, the same number of pieces the session answer
    // reports, and comes back as the text of the piece being written.
    OnbStore::setDraft(u"half a piece"_s, u"b&x=1"_s, 3);
    StubEngine stub(47312, engine([](const StubRequest& r) -> std::optional<StubResponse> {
        if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"a"_s)
            return json(404, R"({"error": "onb_no_session"})");
        // The stub compares the decoded value here, while the expectations at the end look at
        // rawQuery to see the encoding itself.
        if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"b&x=1"_s) {
            QJsonObject s = sessionJson(u"b&x=1"_s, 3, 500);
            s.insert(u"route"_s, u"write"_s);
            return json(200, s);
        }
        return std::nullopt;
    }));
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"b&x=1"_s);
    EXPECT_EQ(onb.phase(), Phase::Write);
    EXPECT_EQ(onb.text(), u"half a piece"_s);
    EXPECT_EQ(onb.resumeNotice(), u"resumed 500"_s);
    EXPECT_EQ(log.starting(u"onb: resumed"_s), QStringList{u"onb: resumed b&x=1 pieces=3 chars=500 training=none"_s});
    // The refused session stays stored; nothing fresh was started.
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"a"_s, u"b&x=1"_s}));
    EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
    // Two reads in the stored order: the refused "a", then the session that is resumed. The
    // training status is asked with the same encoding.
    const QList<StubRequest> reads = stub.requests(u"/api/onb/session"_s);
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[1].rawQuery, u"sid=b%26x%3D1"_s);
    EXPECT_EQ(stub.requests(u"/api/train/status"_s)[0].rawQuery, u"sid=b%26x%3D1"_s);
}

TEST_F(OnbConnect, TheResumeDecisionPicksThePhaseAndTheWatch)
{
    struct Row {
        const char* name;
        qint64 pieces, chars;
        std::optional<QString> route;
        const char* status; // the training status answer
        Phase phase;
        bool watched;
        bool fresh; // not resumable: dropped, and a fresh session started
    };
    // The training state is weighed together with the material. Running or retryable trainings
    // lead to Done and are watched even at 500 of 2000 chars, and 2100 chars reach Done without a
    // training. On the upload route upload_too_little goes to Done, another failure back to
    // Upload. A finished training, or a session without pieces, is not resumed at all.
    const QList<Row> rows{
        {"write below target", 3, 500, u"write"_s, R"({"state": "none"})", Phase::Write, false, false},
        {"write at target", 9, 2100, std::nullopt, R"({"state": "none"})", Phase::Done, true, false},
        {"running", 3, 500, u"write"_s, R"({"state": "running"})", Phase::Done, true, false},
        {"failed with retry", 3, 500, u"write"_s, R"({"state": "failed", "retry": true})", Phase::Done, true, false},
        {"upload too little", 2, 9000, u"upload"_s, R"({"state": "failed", "error": "upload_too_little"})", Phase::Done,
         true, false},
        {"upload other failure", 2, 9000, u"upload"_s, R"({"state": "failed", "error": "training_crashed"})",
         Phase::Upload, false, false},
        {"trained", 5, 2100, u"write"_s, R"({"state": "done"})", Phase::Intro, false, true},
        {"no pieces", 0, 0, std::nullopt, R"({"state": "none"})", Phase::Intro, false, true},
    };
    int port = 47320;
    for (const Row& row : rows) {
        clearStore();
        // "old" is stored last and so is tried first; "older" lies behind it to show whether the
        // connect would go on to it.
        OnbStore::setLastSid(u"older"_s, u"ja"_s);
        OnbStore::setLastSid(u"old"_s, u"ja"_s);
        // The handler copies the status pointer and the session, so it does not refer to this
        // iteration's locals; the pointer itself leads to a string literal, which lives as long as
        // the program.
        const char* status = row.status;
        QJsonObject session = sessionJson(u"old"_s, row.pieces, row.chars);
        if (row.route)
            session.insert(u"route"_s, *row.route);
        StubEngine stub(port++, engine([status, session](const StubRequest& r) -> std::optional<StubResponse> {
            if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"old"_s)
                return json(200, session);
            if (r.path == u"/api/train/status"_s)
                return json(200, status);
            return std::nullopt;
        }));
        // A new monitor for each row, since a sid watched in the row before would make the
        // `watched` check pass or fail for the wrong reason. No model may refer to the old one at
        // this point, which the reset at the end of the loop ensures.
        monitor = TrainingMonitorTestAccess::make();
        // An hour between polls keeps the watch from asking the stub again during the row, so the
        // phase seen is the one the resume decision chose.
        monitor->pollEvery = 1h;
        Onboarding& onb = make(&stub.backend());
        LogTail log;
        onb.open();
        ASSERT_TRUE(waitUntil([&] { return settled(); })) << row.name;
        EXPECT_EQ(onb.phase(), row.phase) << row.name;
        // The equality yields a bool that is compared with the row's flag, so rows that are not
        // watched also check that the monitor did not take up "old".
        EXPECT_EQ(monitor->sid() == u"old"_s, row.watched) << row.name;
        EXPECT_EQ(onb.sid(), row.fresh ? u"s-new"_s : u"old"_s) << row.name;
        if (row.fresh) {
            // The older session behind it is never tried, and the spent one is dropped.
            EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"s-new"_s, u"older"_s})) << row.name;
            EXPECT_EQ(log.starting(u"onb: old is not resumable"_s).size(), 1) << row.name;
        }
        // Destroys the model while the stub engine it talks to is still in scope, and before the
        // next row replaces the monitor.
        model.reset();
    }
}

TEST_F(OnbConnect, AnUploadSessionIsResumedForItsMaterialThoughItCountsNoPieces)
{
    const QJsonObject file = mailboxFile(900);
    struct Row {
        const char* name;
        QJsonArray files;
        QString pasteDraft;
        bool resumed;
        qint64 counted;
        // The notice counts the material the engine took, not the written pieces (none).
        QString notice;
    };
    // The file in the first row holds 900 chars while the engine counted 199998, so the notice
    // "resumed 199,998" can come from the count alone. A typed paste is enough to resume although
    // the engine holds nothing, with 0 in the notice. A paste of spaces and a line break is no
    // material, so the last row starts afresh.
    const QList<Row> rows{
        {"imported files", QJsonArray{file}, QString(), true, 199998, u"resumed 199,998"_s},
        {"only a paste typed, not added", QJsonArray(), u"a paste kept as a draft"_s, true, 0, u"resumed 0"_s},
        {"nothing", QJsonArray(), u" \n "_s, false, 0, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearStore();
        OnbStore::setLastSid(u"up"_s, u"ja"_s);
        // Stored before the tab opens, because the draft takes part in the decision whether this
        // session is worth resuming.
        OnbStore::setPasteDraft(row.pasteDraft, u"up"_s);
        const QJsonObject session = uploadSessionJson(u"up"_s, row.files, row.counted);
        StubEngine stub(EngineFixture::freePort(), engine([session](const StubRequest& r) -> std::optional<StubResponse> {
            if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"up"_s)
                return json(200, session);
            return std::nullopt;
        }));
        Onboarding& onb = make(&stub.backend());
        onb.open();
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        EXPECT_EQ(onb.sid(), row.resumed ? u"up"_s : u"s-new"_s);
        if (row.resumed) {
            EXPECT_EQ(onb.phase(), Phase::Upload);
            EXPECT_EQ(onb.upload().files.size(), std::size_t(row.files.size()));
            EXPECT_EQ(onb.pasteText(), row.pasteDraft);
            EXPECT_EQ(onb.resumeNotice(), row.notice);
            // A start request would mean that a second session was opened beside the resumed one.
            EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
        }
        model.reset();
    }
}

TEST_F(OnbConnect, OnlyASessionThatIsGoneIsSkippedAPassingErrorIsRetried)
{
    struct Row {
        const char* name;
        int status;
        const char* body;
        bool skipped;
    };
    // What separates the rows is whether the session can still come back. 500, 503 and 429 say
    // nothing about it, so the same session is asked again; 404 and 403 are final for this
    // account, and the connect moves on.
    const QList<Row> rows{
        {"engine error", 500, R"({"error": "boom"})", false},
        {"engine busy", 503, R"({"error": "engine_busy"})", false},
        {"too many requests", 429, R"({"error": "busy"})", false},
        {"gone", 404, R"({"error": "onb_no_session"})", true},
        {"another account's", 403, R"({"error": "not_yours"})", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearStore();
        OnbStore::setLastSid(u"with-work"_s, u"ja"_s);
        // Shared and atomic because the stub may answer on a worker thread, and the handler's copy
        // has to stay valid for as long as the handler does.
        auto reads = std::make_shared<std::atomic<int>>(0);
        const int status = row.status;
        const char* body = row.body;
        StubEngine stub(EngineFixture::freePort(),
                        engine([reads, status, body](const StubRequest& r) -> std::optional<StubResponse> {
                            if (r.path != u"/api/onb/session"_s || r.query.value(u"sid"_s) != u"with-work"_s)
                                return std::nullopt;
                            // The first read fails; the engine has come round by the next one.
                            if (reads->fetch_add(1) == 0)
                                return json(status, body);
                            QJsonObject s = sessionJson(u"with-work"_s, 4, 800);
                            s.insert(u"route"_s, u"write"_s);
                            return json(200, s);
                        }));
        Onboarding& onb = make(&stub.backend());
        LogTail log;
        onb.open();
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        // The skipped session would have been served on a second read, so a fresh start proves
        // that it was not asked again. It stays in the store behind the new one.
        if (row.skipped) {
            EXPECT_EQ(onb.sid(), u"s-new"_s);
            EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), (QStringList{u"s-new"_s, u"with-work"_s}));
        } else {
            // Skipping on a passing error would put a fresh session in front of the stored work,
            // so the test checks that no start was sent and that the store is unchanged.
            EXPECT_EQ(onb.sid(), u"with-work"_s);
            EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
            EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"with-work"_s});
            EXPECT_EQ(log.starting(u"onb: connect attempt 1 failed"_s).size(), 1);
        }
        model.reset();
    }
}

TEST_F(OnbConnect, AccountLoadingWaitsAreNotCountedAsAttempts)
{
    // Kept by the handler: a worker may still answer after the test ends.
    auto loading = std::make_shared<int>(3);
    StubEngine stub(47331, engine([loading](const StubRequest& r) -> std::optional<StubResponse> {
        if (r.path != u"/api/onb/session"_s || r.query.value(u"sid"_s) != u"stored"_s)
            return std::nullopt;
        if (*loading > 0) {
            --*loading;
            return json(503, R"({"error": "onb_account_loading"})");
        }
        QJsonObject s = sessionJson(u"stored"_s, 2, 300);
        s.insert(u"route"_s, u"write"_s);
        return json(200, s);
    }));
    OnbStore::setLastSid(u"stored"_s, u"ja"_s);
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"stored"_s);
    // Three waits give one log line: the wait is reported when it begins, not at each further
    // look.
    EXPECT_EQ(log.starting(u"onb: the engine does not know the account yet"_s).size(), 1);
    EXPECT_TRUE(log.starting(u"onb: connect attempt"_s).isEmpty());
    // Three reads answered with onb_account_loading and the fourth with the session.
    EXPECT_EQ(stub.requests(u"/api/onb/session"_s).size(), 4);
}

TEST_F(OnbConnect, AFailureAfterAccountWaitsIsStillTheFirstAttempt)
{
    // Kept by the handler: a worker may still answer after the test ends.
    auto loading = std::make_shared<int>(3);
    auto failures = std::make_shared<int>(1);
    StubEngine stub(47332, engine([loading, failures](const StubRequest& r) -> std::optional<StubResponse> {
        // The two counters run one after the other: three starts are answered as account loading,
        // the fourth fails with 500, and the fifth falls through to the default and succeeds.
        if (r.path == u"/api/onb/start"_s && *loading > 0) {
            --*loading;
            return json(503, R"({"error": "onb_account_loading"})");
        }
        if (r.path == u"/api/onb/start"_s && *failures > 0) {
            --*failures;
            return json(500, R"({"error": "boom"})");
        }
        return std::nullopt;
    }));
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"s-new"_s);
    EXPECT_EQ(log.starting(u"onb: the engine does not know the account yet"_s).size(), 1);
    // The failure follows three waits and is still logged as attempt 1. Were the waits counted, it
    // would read attempt 4 and leave fewer of the five attempts for real failures.
    EXPECT_EQ(log.starting(u"onb: connect attempt"_s),
              QStringList{u"onb: connect attempt 1 failed: engine refused: boom (500)"_s});
}

TEST_F(OnbConnect, TheConnectGivesUpAtItsLimits)
{
    struct Row {
        const char* name;
        int accountTries;
        const char* answer; // every fresh start gets it
        int status;
        QString reason;
        int attempts;
    };
    // Failures end the connect at the fifth attempt. The account limit is the number of waits
    // allowed, so with 2 the third refusal gives up, which the reason reports as 3 tries, and no
    // attempt is logged because waits are not attempts.
    const QList<Row> rows{
        {"failures", 120, R"({"error": "boom"})", 500, u"engine refused: boom (500)"_s, 5},
        {"account", 2, R"({"error": "onb_account_loading"})", 503, u"the account was not known after 3 tries"_s, 0},
    };
    int port = 47340;
    for (const Row& row : rows) {
        // Set before the connect begins. The last row leaves it at 2 for the part after the loop,
        // where the port is still looked for 121 times: the two limits are separate.
        Onboarding::accountLoadingTries = row.accountTries;
        const QByteArray body = row.answer;
        const int status = row.status;
        StubEngine stub(port++, engine([body, status](const StubRequest& r) -> std::optional<StubResponse> {
            if (r.path == u"/api/onb/start"_s)
                return json(status, body.constData());
            return std::nullopt;
        }));
        Onboarding& onb = make(&stub.backend());
        LogTail log;
        onb.open();
        ASSERT_TRUE(waitUntil([&] { return settled(); })) << row.name;
        EXPECT_EQ(onb.phase(), Phase::Unreachable) << row.name;
        EXPECT_EQ(log.starting(u"onb: giving up for now — "_s), QStringList{u"onb: giving up for now — "_s + row.reason})
            << row.name;
        EXPECT_EQ(log.starting(u"onb: connect attempt"_s).size(), row.attempts) << row.name;
        model.reset();
    }

    // Without an engine port the connect looks 121 times.
    Onboarding& onb = make(nullptr);
    LogTail log;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(log.starting(u"onb: giving up for now — "_s),
              QStringList{u"onb: giving up for now — no backend port after 121 tries"_s});
    // Opening again from unreachable connects again with fresh counts.
    onb.open();
    EXPECT_EQ(onb.phase(), Phase::Connecting);
    EXPECT_TRUE(onb.connecting());
}

TEST_F(OnbConnect, ASessionReadWithoutAnAnswerIsRetriedNotSkipped)
{
    // The first read meets no engine at all (nothing listens on the port); the stub comes up
    // once that attempt failed, as an engine does that was still starting.
    const int port = EngineFixture::freePort();
    OnbStore::setLastSid(u"older-with-work"_s, u"ja"_s);
    Backend backend(AppConfig{}, false, ServerLayout{});
    // The backend has a port although nothing answers there, so the connect gets past the port
    // look and fails on its first request instead.
    backend.adopt(port);
    Onboarding& onb = make(&backend);
    // Leaves time to bring the stub up between the first and the second attempt. With the
    // fixture's 1 ms the five attempts could be used up before anything listens.
    onb.timings.retryAfterFailure = 500ms;
    LogTail log;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"onb: connect attempt 1 failed"_s).isEmpty(); }));
    StubEngine stub(port, engine([](const StubRequest& r) -> std::optional<StubResponse> {
        if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"older-with-work"_s) {
            QJsonObject s = sessionJson(u"older-with-work"_s, 4, 800);
            s.insert(u"route"_s, u"write"_s);
            return json(200, s);
        }
        return std::nullopt;
    }));
    // The second attempt begins again with the stored session, so it finds the work that the first
    // one could not read.
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"older-with-work"_s);
    EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList{u"older-with-work"_s});
}

TEST_F(OnbConnect, ALanguageChangeDuringAConnectFollowsTheLanguageItWasStartedFor)
{
    QString writing = u"en"_s;
    Onboarding& onb = make(nullptr);
    // Captured by reference, so assigning `writing` later changes what the model reads without
    // replacing the function.
    onb.host.writingLang = [&writing] { return writing; };
    LogTail log;
    onb.open(); // waits for a port, for "en"
    ASSERT_TRUE(onb.connecting());

    // "ja" is what `lang` says before any session, yet the "en" connect must go.
    writing = u"ja"_s;
    StubEngine stub(47351, engine({}));
    // The engine has to be in place before the change is announced, because the announcement
    // starts the new connect.
    onb.host.backend = [&stub] { return &stub.backend(); };
    onb.writingLanguageChanged(u"ja"_s);
    EXPECT_EQ(log.starting(u"onb: writing language"_s), QStringList{u"onb: writing language en -> ja; the tab follows"_s});
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"s-new"_s);
    // One start, and it is for "ja": the connect for "en" was given up and did not go on to open a
    // session of its own once a port was there.
    const QList<StubRequest> starts = stub.requests(u"/api/onb/start"_s);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].jsonBody().value(u"lang"_s).toString(), u"ja"_s);

    // The same language again changes nothing.
    onb.writingLanguageChanged(u"ja"_s);
    EXPECT_EQ(onb.sid(), u"s-new"_s);
    // Another one with the tab hidden drops the session and waits.
    onb.leftTab();
    onb.writingLanguageChanged(u"en"_s);
    EXPECT_FALSE(onb.sid());
    EXPECT_EQ(onb.phase(), Phase::Connecting);
    EXPECT_FALSE(onb.connecting());
}

TEST_F(OnbConnect, NobodySignedInOnACloudEngineWaitsForTheSignIn)
{
    StubEngine stub(47361, engine({}));
    Onboarding& onb = make(&stub.backend());
    bool pending = false;
    // The hooks are replaced before open(), which reads them to decide whether to connect. A cloud
    // engine together with a status of false is the combination that holds it back.
    onb.host.isCloud = [] { return true; };
    onb.host.signedIn = [] { return std::optional<bool>(false); };
    onb.host.reopenAfterSignIn = [&pending] { pending = true; };
    LogTail log;
    onb.open();
    // No waiting is needed here: open() decides at once, asks to be reopened after the sign-in and
    // starts no connect.
    EXPECT_TRUE(pending);
    EXPECT_EQ(onb.phase(), Phase::Connecting);
    EXPECT_FALSE(onb.connecting());
    EXPECT_TRUE(onb.signInNeeded());
    EXPECT_EQ(log.starting(u"onb: nobody is signed in"_s).size(), 1);

    // Signed in, the application opens the tab again: it connects.
    std::optional<bool> signedIn = true;
    onb.host.signedIn = [&signedIn] { return signedIn; };
    EXPECT_FALSE(onb.signInNeeded()) << "a signed-in status asks for no sign-in";
    onb.open();
    EXPECT_TRUE(onb.connecting());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"s-new"_s);
    EXPECT_FALSE(onb.signInNeeded());

    // A sign-out puts the session away: the tab waits for the next sign-in again.
    signedIn = false;
    // Needed before the sign-in is asked for again, because the tab still holds the session from
    // the connect above.
    onb.forgetSession();
    EXPECT_TRUE(onb.signInNeeded());
    // A status that does not say: the tab connects, with no word of a sign-in.
    signedIn = std::nullopt;
    EXPECT_FALSE(onb.signInNeeded());

    // A local engine connects whatever the status says.
    signedIn = false;
    // The status stays false, so the engine being local is the one thing that changes the answer.
    onb.host.isCloud = [] { return false; };
    EXPECT_FALSE(onb.signInNeeded());
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(onb.sid(), u"s-new"_s);
}

TEST_F(OnbConnect, TheClockTicksWhileTheTabShows)
{
    Onboarding& onb = make(nullptr);
    onb.timings.clock = 5ms;
    // The connect stays at its first port look for an hour, so it can neither give up nor finish
    // while the clock is being measured.
    onb.timings.portLook = 1h;
    onb.open();
    ASSERT_TRUE(waitUntil([&] { return onb.tick() >= 2; }));
    onb.leftTab();
    EXPECT_FALSE(onb.clockRuns());
    const qint64 ticks = onb.tick();
    // The condition is never true, so this just lets 50 ms pass, ten intervals of the 5 ms clock.
    // A clock still running would have moved the count by then.
    TestSupport::waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(onb.tick(), ticks);
}

TEST_F(OnbConnect, TheResumeNoticeGoesOnceTheResumedUploadStartsItsTraining)
{
    struct Row {
        const char* name;
        int status;
        const char* body;
        Phase phase;
        bool noticeStays;
    };
    // 409 train_running counts as started, since a run is what the user asked for, so the phase is
    // Done and the notice goes as with 200. The 403 starts nothing: the upload screen stays, and
    // its notice with it.
    const QList<Row> rows{
        {"the training starts", 200, R"({"ok": true})", Phase::Done, false},
        {"a run was already under way", 409, R"({"error": "train_running"})", Phase::Done, false},
        {"refused for the consent: the upload screen stays", 403, R"({"error": "policy_consent_required"})",
         Phase::Upload, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearStore();
        OnbStore::setLastSid(u"up"_s, u"ja"_s);
        const QJsonObject session = uploadSessionJson(u"up"_s, QJsonArray{mailboxFile(13842)}, 13842);
        StubEngine stub(EngineFixture::freePort(), engine([&](const StubRequest& r) -> std::optional<StubResponse> {
            if (r.path == u"/api/onb/session"_s && r.query.value(u"sid"_s) == u"up"_s)
                return json(200, session);
            // Matches the start request alone. The status path /api/train/status falls through to
            // the default 404, so the session is first resumed on the upload screen as one without
            // a training.
            if (r.path == u"/api/train"_s)
                return json(row.status, row.body);
            return std::nullopt;
        }));
        Onboarding& onb = make(&stub.backend());
        onb.open();
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
        // These are assertions because the rest has no meaning unless the notice is really there
        // before the start: a notice that never appeared would pass as one that went away.
        ASSERT_EQ(onb.phase(), Phase::Upload);
        ASSERT_EQ(onb.resumeNotice(), u"resumed 13,842"_s);
        ASSERT_TRUE(onb.canStartUpload());
        onb.reallyStartUpload();
        // The phase and the notice are settled by the engine's answer, so they are compared after
        // the request has ended.
        ASSERT_TRUE(waitUntil([&] { return !onb.sending(); }));
        EXPECT_EQ(onb.phase(), row.phase);
        EXPECT_EQ(onb.resumeNotice().has_value(), row.noticeStays);
        model.reset();
    }
}

} // namespace
