// Retries, the consent and refusal re-checks, and every way a busy flag must open again.
#include "training/SessionTestSupport.h"

using namespace Qt::StringLiterals;
using namespace TrainingTest;
using Phase = Onboarding::Phase;
using TestSupport::waitUntil;

namespace {

TrainStatus status(const QString& sid, const QString& state, const std::optional<QString>& error, bool retry = false)
{
    TrainStatus s = TrainStatus::none(sid);
    s.state = state;
    s.errorKey = error;
    s.retry = retry;
    return s;
}

class TrainingStart : public SessionFixture
{
protected:
    // A written session at its target whose run the monitor holds.
    void doneWith(const TrainStatus& run)
    {
        adopt(sessionAnswer(u"t"_s, u"blog"_s, 3, 60, u"write"_s));
        monitor->ingestForSelftest(run);
    }
};

TEST_F(TrainingStart, ARetryTakesEveryAnswer)
{
    int code = 200;
    StubEngine stub(47901, [&code](const StubRequest& r) {
        if (r.path != u"/api/train"_s)
            return json(200, R"({"signed_in": true})");
        if (code == 403)
            return json(403, R"({"error": "policy_consent_required"})");
        if (code == 409)
            return json(409, R"({"error": "train_running"})");
        if (code == 400)
            return json(400, R"({"error": "train_refused"})");
        return json(200, R"({"ok": true})");
    });
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    const auto retry = [&](int answer) {
        code = answer;
        doneWith(status(u"t"_s, u"failed"_s, u"training_error"_s, true));
        ASSERT_TRUE(onb.canRetryTraining());
        onb.reallyRetryTraining();
        EXPECT_FALSE(onb.canRetryTraining());
        ASSERT_TRUE(waitSettled());
    };
    retry(409);
    EXPECT_EQ(monitor->sid(), u"t"_s);
    EXPECT_TRUE(monitor->polling());
    EXPECT_EQ(log.starting(u"onb: training again answered 409 train_running; watching"_s).size(), 1);
    EXPECT_EQ(stub.requests(u"/api/train"_s)[0].jsonBody(), (QJsonObject{{u"sid"_s, u"t"_s}, {u"retry"_s, true}}));

    retry(403);
    EXPECT_TRUE(onb.consentRefused());
    EXPECT_EQ(onb.refusalKey(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !onb.guideChecking(); }));
    EXPECT_EQ(stub.requests(u"/api/guide"_s).size(), 1);

    retry(400);
    EXPECT_EQ(onb.refusalKey(), u"train_refused"_s);
    EXPECT_FALSE(onb.consentRefused());

    retry(200);
    EXPECT_EQ(log.starting(u"onb: the failed training of t was started again"_s).size(), 1);

    // Another session's failed run offers nothing here.
    monitor->ingestForSelftest(status(u"other"_s, u"failed"_s, u"training_error"_s, true));
    EXPECT_FALSE(onb.canRetryTraining());
}

TEST_F(TrainingStart, AddWritingIsOfferedOnlyForTheUploadFailuresWithoutRetry)
{
    Onboarding& onb = make(nullptr);
    adopt(sessionAnswer(u"t"_s, u"blog"_s, 0, 0, u"upload"_s));
    OnboardingTestAccess::setPhase(onb, Phase::Done);
    monitor->ingestForSelftest(status(u"t"_s, u"failed"_s, u"upload_too_little"_s));
    ASSERT_TRUE(onb.canAddWriting());
    monitor->ingestForSelftest(status(u"t"_s, u"failed"_s, u"upload_too_little"_s, true));
    EXPECT_FALSE(onb.canAddWriting());
    monitor->ingestForSelftest(status(u"t"_s, u"failed"_s, u"upload_too_little"_s));
    onb.addWritingAfterFailure();
    EXPECT_EQ(onb.phase(), Phase::Upload);

    doneWith(status(u"t"_s, u"failed"_s, u"upload_too_little"_s));
    EXPECT_FALSE(onb.canAddWriting()); // the write route
}

TEST_F(TrainingStart, TheReChecksStartTheRefusedRunOnceNothingBlocks)
{
    QByteArray guide = R"({"signed_in": true, "train": {"done": 0, "can_start": false,
                            "blocked_by": "policy_consent"}})";
    StubEngine stub(47902, [&guide](const StubRequest& r) {
        if (r.path == u"/api/train"_s)
            return json(200, R"({"ok": true})");
        return json(200, guide.constData());
    });
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    doneWith(status(u"t"_s, u"none"_s, u"policy_consent_required"_s));
    OnboardingTestAccess::setConsentRefused(onb, true);

    onb.recheckConsent();
    ASSERT_TRUE(waitUntil([&] { return !onb.guideChecking(); }));
    EXPECT_TRUE(onb.consentRefused());
    EXPECT_TRUE(stub.requests(u"/api/train"_s).isEmpty());
    EXPECT_EQ(log.starting(u"onb: the consent is still missing; the card stays"_s).size(), 1);

    guide = R"({"signed_in": true, "train": {"done": 0, "can_start": true}})";
    onb.recheckConsent();
    ASSERT_TRUE(waitUntil([&] { return stub.requests(u"/api/train"_s).size() == 1; }));
    ASSERT_TRUE(waitSettled());
    EXPECT_FALSE(onb.consentRefused());
    EXPECT_EQ(stub.requests(u"/api/train"_s)[0].jsonBody(), (QJsonObject{{u"sid"_s, u"t"_s}}));
    EXPECT_EQ(log.starting(u"onb: the training of t was started after it was refused"_s).size(), 1);

    // The refusal re-check logs the block and sends nothing while the guide blocks.
    guide = R"({"signed_in": true, "train": {"done": 0, "can_start": false, "blocked_by": "job_busy"}})";
    monitor->ingestForSelftest(status(u"t"_s, u"none"_s, u"train_quota"_s));
    onb.recheckRefusal();
    ASSERT_TRUE(waitUntil([&] { return !onb.guideChecking(); }));
    EXPECT_EQ(log.starting(u"onb: the training is still stopped (job_busy); the line stays"_s).size(), 1);
    EXPECT_EQ(stub.requests(u"/api/train"_s).size(), 1);
}

TEST_F(TrainingStart, BusyFlagsOpenAgainOnEveryExit)
{
    // No engine client: the call ends as one without an answer.
    {
        Onboarding& onb = make(nullptr);
        adopt(sessionAnswer(u"t"_s, u"blog"_s, 0, 0, u"upload"_s));
        onb.addFiles({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
        ASSERT_TRUE(waitSettled());
        onb.keepMasked(OnbMaskedItem{u"Sato"_s, u"name"_s, 1, false}, true);
        ASSERT_TRUE(waitSettled());
        EXPECT_EQ(onb.refusalKey(), u"status_error_generic"_s);
        doneWith(status(u"t"_s, u"failed"_s, u"training_error"_s, true));
        onb.reallyRetryTraining();
        ASSERT_TRUE(waitSettled());
    }

    // A refusal, and a writing-language change while a call is out.
    Gate gate;
    StubEngine stub(47903, [gate](const StubRequest& r) {
        if (r.path == u"/api/onb/import"_s) {
            gate.wait();
            return json(200, sessionAnswer(u"t"_s, u"blog"_s, 0, 0, u"upload"_s));
        }
        return json(400, R"({"error": "upload_unreadable"})");
    });
    Onboarding& onb = make(&stub.backend());
    adopt(sessionAnswer(u"t"_s, u"blog"_s, 0, 0, u"upload"_s));
    onb.removeFile(1);
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(onb.refusalKey(), u"upload_unreadable"_s);
    onb.addFiles({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
    EXPECT_TRUE(onb.importing());
    onb.writingLanguageChanged(u"en"_s);
    EXPECT_FALSE(onb.importing());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return stub.requests(u"/api/onb/import"_s).size() == 1; }));
}

TEST_F(TrainingStart, ALateAnswerNeverOpensAnotherSessionsControls)
{
    // Session A's refused run is started again once the consent is on record; its answer, a
    // consent refusal, is held back until session B has a call of its own out.
    Gate trainGate;
    StubEngine first(47904, [trainGate](const StubRequest& r) {
        if (r.path == u"/api/train"_s) {
            trainGate.wait();
            return json(403, R"({"error": "policy_consent_required"})");
        }
        return json(200, R"({"signed_in": true, "train": {"done": 0, "can_start": true}})");
    });
    Gate useGate;
    StubEngine second(47905, [useGate](const StubRequest& r) {
        if (r.path == u"/api/onb/use"_s) {
            useGate.wait();
            return json(200, R"({"ok": true})");
        }
        return json(200, sessionAnswer(u"b"_s, u"blog"_s, 0, 0));
    });
    Onboarding& onb = make(&first.backend());
    LogTail log;
    doneWith(status(u"t"_s, u"none"_s, u"policy_consent_required"_s));
    onb.recheckConsent();
    ASSERT_TRUE(waitUntil([&] { return first.requests(u"/api/train"_s).size() == 1; }));
    ASSERT_TRUE(onb.sending());

    onb.writingLanguageChanged(u"en"_s);
    onb.host = hostFor(&second.backend());
    adopt(sessionAnswer(u"b"_s, QString(), 0, 0));
    onb.pick(u"blog"_s);
    ASSERT_TRUE(onb.sending());

    trainGate.open();
    ASSERT_TRUE(waitUntil([&] {
        return !log.starting(u"onb: an answer for a session that is no longer on screen is dropped"_s).isEmpty();
    }));
    EXPECT_TRUE(onb.sending());
    EXPECT_TRUE(log.starting(u"onb: the training of t is still refused"_s).isEmpty());
    onb.pick(u"blog"_s); // no second send while B's call is out
    useGate.open();
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(second.requests(u"/api/onb/use"_s).size(), 1);
    EXPECT_EQ(onb.phase(), Phase::Route);
}

} // namespace
