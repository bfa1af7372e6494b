// The style picker's selection and the switch of styles on the engine.
#include "model/AppModelAccess.h"

#include "engine/stubs/StubRegistry.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using S = StatusLineTestAccess;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// The stub listens on this port and the model is pointed at it, so both must use the same number.
constexpr int port = 47651;

// A ready status with undated styles. The active one need not be among those listed, which the
// fallback cases rely on.
StatusSnapshot listing(const QStringList& sids, std::optional<QString> active)
{
    StatusSnapshot s;
    s.state = u"ready"_s;
    for (const QString& sid : sids)
        s.profiles.append(ProfileRef{sid, std::nullopt});
    if (active)
        s.profile = ProfileRef{*active, std::nullopt};
    return s;
}

} // namespace

TEST(Styles, PickerSelectionFallsBackToTheLastListedThenTheFirst)
{
    struct Case
    {
        const char* name;
        QStringList sids;
        std::optional<QString> active;
        std::optional<QString> last;
        QString selection;
    };
    // With a and b listed and z active, the last row b is chosen; if the last row is y, which is
    // gone too, the first listed, a, is chosen. An empty list gives an empty selection even though
    // both the active and the last style name a.
    const QList<Case> cases = {
        {"active and listed", {u"a"_s, u"b"_s}, u"b"_s, u"a"_s, u"b"_s},
        {"active not listed, last listed", {u"a"_s, u"b"_s}, u"z"_s, u"b"_s, u"b"_s},
        {"active not listed, last gone", {u"a"_s, u"b"_s}, u"z"_s, u"y"_s, u"a"_s},
        {"no active style", {u"a"_s, u"b"_s}, std::nullopt, std::nullopt, u"a"_s},
        {"no styles", {}, u"a"_s, u"a"_s, QString()},
    };
    auto model = A::make(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A::setStatus(*model, listing(c.sids, c.active));
        S::setLastVavadRow(*model, c.last);
        EXPECT_EQ(model->vavadRowSelection(), c.selection);
    }
    // The last row is still a from the final case, yet without a status there is nothing to
    // select.
    A::setStatus(*model, std::nullopt);
    EXPECT_TRUE(model->profiles().isEmpty());
    EXPECT_EQ(model->vavadRowSelection(), QString());
    EXPECT_FALSE(model->showsVavadSwitch());
}

// Showing the switch and allowing it are separate: a single style rules out both, while running
// work blocks only the switching and leaves the control in view.
TEST(Styles, SwitchNeedsTwoStylesAndNoRunningWork)
{
    auto model = A::make(true);
    A::setStatus(*model, listing({u"a"_s}, u"a"_s));
    EXPECT_FALSE(model->showsVavadSwitch());
    EXPECT_FALSE(model->canSwitchProfile());
    A::setStatus(*model, listing({u"a"_s, u"b"_s}, u"a"_s));
    EXPECT_TRUE(model->showsVavadSwitch());
    EXPECT_TRUE(model->canSwitchProfile());
    model->setWorking(true);
    EXPECT_FALSE(model->canSwitchProfile());
    EXPECT_TRUE(model->showsVavadSwitch());
    model->setWorking(false);
}

TEST(Styles, MenuTitleIsTheSidAndTheDate)
{
    auto model = A::make(true);
    EXPECT_EQ(model->profileMenuTitle(ProfileRef{u"mail"_s, std::nullopt}), u"mail"_s);
    // An empty date counts as no date, so no trailing spaces follow the sid.
    EXPECT_EQ(model->profileMenuTitle(ProfileRef{u"mail"_s, u""_s}), u"mail"_s);
    EXPECT_EQ(model->profileMenuTitle(ProfileRef{u"mail"_s, u"2026-01-02"_s}), u"mail  2026-01-02"_s);
}

// A switch goes out as a POST, and the model takes the new style from the status it reads
// afterwards. A refusal instead puts the engine's error key on the status line and leaves the
// selection alone.
TEST(Styles, SwitchSendsOnceAndReadsTheStatusOrShowsTheRefusal)
{
    // Kept by the handler: a request still on the stub's worker thread outlives the test.
    struct Engine
    {
        // The handler runs on the stub's worker while the test changes the answer, so both lock
        // this first.
        QMutex mutex;
        int profileStatus = 200;
        QString active = u"a"_s;
    };
    const auto engine = std::make_shared<Engine>();
    ScopedStub stub(port, [engine](const StubRequest& request) {
        QMutexLocker lock(&engine->mutex);
        if (request.path == u"/api/status"_s)
            return StubResponse::json(200, QJsonObject{{u"state"_s, u"ready"_s}, {u"model_ok"_s, true},
                                                       {u"profiles"_s, QJsonArray{u"a"_s, u"b"_s}},
                                                       {u"profile"_s, engine->active}});
        // Comes before the branch that stores the sid, so a refused switch leaves the engine's
        // active style as it was.
        if (request.path == u"/api/profile"_s && engine->profileStatus != 200)
            return StubResponse::json(engine->profileStatus, QJsonObject{{u"error"_s, u"profile_busy"_s}});
        if (request.path == u"/api/profile"_s)
            engine->active = request.jsonBody().value(u"sid"_s).toString();
        return StubResponse::json(200, QJsonObject{{u"ok"_s, true}});
    });
    // Status reads reach the same stub, so only the profile requests are picked out.
    const auto sent = [&] {
        QList<StubRequest> out;
        for (const StubRequest& r : stub.requests())
            if (r.path == u"/api/profile"_s)
                out.append(r);
        return out;
    };
    auto model = A::make(true);
    A::useEngine(*model, port);
    // The model has to know that a is active before the next request can be recognised as no
    // change.
    ASSERT_TRUE(runTask(model->refreshStatusOnce()));
    ASSERT_EQ(model->currentProfileSid(), u"a"_s);

    LogTail log;
    model->requestProfile(u"a"_s);
    EXPECT_TRUE(sent().isEmpty());

    model->requestProfile(u"b"_s);
    ASSERT_TRUE(waitUntil([&] { return model->currentProfileSid() == u"b"_s; }));
    // Also covers the request for a above: had it been sent late, after the check for an empty
    // list, there would be two here.
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent().first().method, u"POST"_s);
    EXPECT_EQ(sent().first().jsonBody().value(u"sid"_s).toString(), u"b"_s);
    EXPECT_EQ(log.take().value(0), u"profile: POST /api/profile sid=b"_s);
    EXPECT_EQ(model->vavadRowSelection(), u"b"_s);

    {
        // The lock ends with this block. Held any longer, it would block the handler while the
        // test waits for its answer.
        QMutexLocker lock(&engine->mutex);
        engine->profileStatus = 409;
    }
    model->requestProfile(u"a"_s);
    ASSERT_TRUE(waitUntil([&] { return model->statusOverrideKey().has_value(); }));
    EXPECT_EQ(model->statusOverrideKey(), u"profile_busy"_s);
    EXPECT_EQ(log.take(), (QStringList{u"profile: POST /api/profile sid=a"_s,
                                       u"profile: switch to a refused: 409 profile_busy"_s}));
    // The refused style a does not become the selection, since the engine still has b active.
    EXPECT_EQ(model->vavadRowSelection(), u"b"_s);
}
