// The session model: adopting answers, saving and putting the session away, the catalogue.
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TrainingTest;
using Access = OnboardingTestAccess;
using Phase = Onboarding::Phase;

namespace {

OnbSession answer(const QString& sid, const QString& use, qint64 pieces, qint64 chars,
                  std::optional<QString> route = std::nullopt)
{
    OnbSession s;
    s.sid = sid;
    s.use = use;
    s.pieces = pieces;
    s.chars = chars;
    s.route = route;
    s.lang = u"ja"_s;
    s.unit = u"chars"_s;
    return s;
}

class SessionModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearStore();
        model = Access::make(*monitor);
    }
    void TearDown() override
    {
        model.reset();
        finish();
    }

    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
};

TEST_F(SessionModel, AdoptionChoosesRouteAndPhase)
{
    struct Row {
        const char* name;
        OnbSession session;
        std::optional<QString> route;
        Phase phase;
    };
    const QList<Row> rows{
        {"pieces without a route write", answer(u"a"_s, u"blog"_s, 3, 500), u"write"_s, Phase::Write},
        {"at the target", answer(u"a"_s, u"blog"_s, 3, 2000), u"write"_s, Phase::Done},
        {"no use", answer(u"a"_s, QString(), 3, 500, u"upload"_s), u"upload"_s, Phase::Intro},
        {"upload", answer(u"a"_s, u"blog"_s, 0, 9000, u"upload"_s), u"upload"_s, Phase::Upload},
        {"other route", answer(u"a"_s, u"blog"_s, 1, 10, u"mail"_s), u"mail"_s, Phase::Write},
    };
    for (const Row& row : rows) {
        Access::adopt(*model, row.session);
        EXPECT_EQ(model->route(), row.route) << row.name;
        EXPECT_EQ(model->phase(), row.phase) << row.name;
    }
}

TEST_F(SessionModel, AUseWithoutRouteChoosesUploadItselfWhileWritingIsClosed)
{
    StubEngine stub(47501, [](const StubRequest& r) {
        if (r.path == u"/api/onb/route"_s)
            return json(200, R"({"sid": "a", "use": "blog", "route": "upload", "lang": "ja"})");
        return json(404, R"({})");
    });
    model->host = hostFor(&stub.backend());
    LogTail log;
    Access::adopt(*model, answer(u"a"_s, u"blog"_s, 0, 0));
    EXPECT_EQ(model->phase(), Phase::Route);
    EXPECT_TRUE(model->sending());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->sending(); }));
    EXPECT_EQ(model->phase(), Phase::Upload);
    EXPECT_EQ(stub.requests(u"/api/onb/route"_s)[0].jsonBody(),
              (QJsonObject{{u"sid"_s, u"a"_s}, {u"route"_s, u"upload"_s}}));
    EXPECT_EQ(log.starting(u"onb: route="_s), QStringList{u"onb: route=upload"_s});

    // Without an engine the choice fails as an unreachable engine does and stays on the route.
    model->host = hostFor(nullptr);
    Access::adopt(*model, answer(u"b"_s, u"blog"_s, 0, 0));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->sending(); }));
    EXPECT_EQ(model->phase(), Phase::Route);
    EXPECT_EQ(model->refusalKey(), u"status_error_generic"_s);
}

TEST_F(SessionModel, DraftsAreSavedOnlyWhereTheyAreTyped)
{
    Access::adopt(*model, answer(u"a"_s, u"blog"_s, 2, 100, u"write"_s));
    model->setText(u"typed"_s);
    model->setPasteText(u"pasted"_s);
    Access::saveDraftNow(*model);
    EXPECT_EQ(OnbStore::draft(u"a"_s, 2), u"typed"_s);
    EXPECT_FALSE(OnbStore::pasteDraft(u"a"_s));

    Access::adopt(*model, answer(u"a"_s, u"blog"_s, 2, 100, u"upload"_s));
    model->setPasteText(u"pasted"_s);
    Access::saveDraftNow(*model);
    EXPECT_EQ(OnbStore::pasteDraft(u"a"_s), u"pasted"_s);

    // The same session again keeps the paste box and takes the stored draft; another session
    // takes its own paste draft.
    model->setPasteText(u"changed, unsaved"_s);
    Access::adopt(*model, answer(u"a"_s, u"blog"_s, 2, 100, u"write"_s));
    EXPECT_EQ(model->pasteText(), u"changed, unsaved"_s);
    EXPECT_EQ(model->text(), u"typed"_s);
    Access::adopt(*model, answer(u"z"_s, u"blog"_s, 2, 100, u"write"_s));
    EXPECT_EQ(model->pasteText(), QString());
    EXPECT_EQ(model->text(), QString());

    // Intro, route and done store nothing.
    for (const OnbSession& s : {answer(u"n"_s, QString(), 0, 0), answer(u"n"_s, u"blog"_s, 3, 2500, u"write"_s)}) {
        Access::adopt(*model, s);
        model->setText(u"not kept"_s);
        Access::saveDraftNow(*model);
        EXPECT_FALSE(OnbStore::draft(u"n"_s, s.pieces));
    }
}

TEST_F(SessionModel, PuttingTheSessionAwayAndLeavingTheTab)
{
    LogTail log;
    model->leftTab();
    model->forgetSession(); // nothing on screen: no line
    EXPECT_EQ(log.take(), QStringList{u"onb: tab left (sid=- phase=connecting)"_s});

    Access::adopt(*model, answer(u"a"_s, u"blog"_s, 1, 100, u"write"_s));
    model->setText(u"keep me"_s);
    const int epoch = model->epoch();
    model->forgetSession();
    EXPECT_EQ(model->epoch(), epoch + 1);
    EXPECT_FALSE(model->sid());
    EXPECT_EQ(model->phase(), Phase::Connecting);
    EXPECT_EQ(model->target(), 2000);
    EXPECT_EQ(OnbStore::draft(u"a"_s, 1), u"keep me"_s);
    EXPECT_EQ(log.take(), QStringList{u"onb: signed out; the session on screen is put away"_s});

    model->setRefusalKey(u"onb_account_loading"_s);
    EXPECT_EQ(model->refusalKey(), u"status_error_generic"_s);
    model->setRefusalKey(u"upload_too_little"_s);
    EXPECT_EQ(model->refusalKey(), u"upload_too_little"_s);
}

TEST_F(SessionModel, InstallingTheCatalogueLogsItsState)
{
    QHash<QString, QString> ja{{u"intro_h1"_s, u"はじめに"_s}, {u"warmup_h1"_s, u"準備"_s}};
    const QStringList required{u"intro_h1"_s, u"warmup_h1"_s};
    const Strings japanese(ja, u"ja-file"_s, u"ja"_s, required, std::nullopt);
    const Strings english = Strings(QHash<QString, QString>{}, u"en-file"_s, u"en"_s, required, std::nullopt)
                                .backed(japanese);
    LogTail log;
    model->apply(english);
    EXPECT_EQ(log.take(), (QStringList{u"onb: copy loaded=true lang=en missing=0 borrowed=2 origin=en-file"_s,
                                       u"onb: 2 key(s) fell back to ja: intro_h1, warmup_h1"_s}));
    model->apply(Strings(QHash<QString, QString>{}, u"x"_s, u"ja"_s, required, std::nullopt));
    EXPECT_EQ(log.take(), (QStringList{u"onb: copy loaded=true lang=ja missing=2 borrowed=0 origin=x"_s,
                                       u"onb: missing copy keys: intro_h1, warmup_h1"_s}));
}

} // namespace
