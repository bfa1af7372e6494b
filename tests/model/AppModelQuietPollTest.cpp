// The status poll publishes only what changed: an equal status read emits no `changed()`, so an
// idle application neither lays out nor paints once a second. A status a self-check pins stays in
// place while the poll reads the engine.
#include "model/AppModelAccess.h"

#include "engine/answers/StatusSnapshot.h"
#include "engine/stubs/StubRegistry.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <memory>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

qsizetype statusReads(int port)
{
    qsizetype reads = 0;
    const QList<StubRequest> requests = StubRegistry::shared().requests(port);
    for (const StubRequest& request : requests)
        reads += request.path == u"/api/status" ? 1 : 0;
    return reads;
}

// The first port of the sweep gives the answer; the others answer nothing the sweep takes, so no
// engine that happens to run nearby is ever chosen.
std::list<ScopedStub> sweepStubs(int first, const std::function<StubResponse(const StubRequest&)>& answer)
{
    std::list<ScopedStub> stubs;
    for (const int port : Backend::sweepPorts(first)) {
        if (port != first)
            stubs.emplace_back(port, [](const StubRequest&) { return StubResponse{404, {}, {}}; });
        else
            stubs.emplace_back(port, answer);
    }
    return stubs;
}

QStringList sids(const AppModel& model)
{
    QStringList out;
    for (const ProfileRef& style : model.profiles())
        out.append(style.sid);
    return out;
}

} // namespace

TEST(AppModelQuietPoll, AnEqualStatusEmitsNothingAndAChangedOneEmitsOnce)
{
    QTemporaryDir dir;
    const int first = EngineFixture::freePort();
    const AppConfig config = EngineFixture::developmentConfig(dir.path(), first);
    const ServerLayout layout = EngineFixture::developmentLayout(dir.path(), config);

    // The poll goes on to the test's end: a worker answering its last read keeps the flag alive.
    const auto ready = std::make_shared<std::atomic<bool>>(false);
    const std::list<ScopedStub> stubs = sweepStubs(first, [ready](const StubRequest&) {
        return StubResponse::json(200, QJsonObject{{u"model_ok"_s, true},
                                                   {u"state"_s, *ready ? u"ready"_s : u"idle"_s},
                                                   {u"queue"_s, 0}});
    });

    auto model = A::make(true);
    qsizetype changes = 0;
    QObject::connect(model.get(), &AppModel::changed, model.get(), [&changes] { ++changes; });
    A::connect(*model, config, layout);
    ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr; }));
    // The first pass goes on after its status (the history is read and may be published); it
    // has ended once the next read begins.
    const qsizetype firstReads = statusReads(first);
    ASSERT_TRUE(waitUntil([&] { return statusReads(first) > firstReads; }));
    const qsizetype afterFirst = changes;
    EXPECT_GE(afterFirst, 1);

    // A new read starts only after the previous pass ended, so three more reads begun means
    // two more equal statuses were taken in.
    const qsizetype seen = statusReads(first);
    ASSERT_TRUE(waitUntil([&] { return statusReads(first) >= seen + 3; }));
    EXPECT_EQ(changes, afterFirst);
    EXPECT_EQ(model->status()->state, u"idle"_s);

    *ready = true;
    ASSERT_TRUE(waitUntil([&] { return model->status()->state == u"ready"_s; }));
    EXPECT_EQ(changes, afterFirst + 1);

    // An equal read through the one-off refresh emits nothing either.
    ASSERT_TRUE(TestSupport::runTask(model->refreshStatusOnce()));
    EXPECT_EQ(changes, afterFirst + 1);
    A::stop(*model);
}

TEST(AppModelQuietPoll, PollsLeaveAPinnedStatusAloneUntilThePinIsLetGo)
{
    QTemporaryDir dir;
    const int first = EngineFixture::freePort();
    const AppConfig config = EngineFixture::developmentConfig(dir.path(), first);
    const ServerLayout layout = EngineFixture::developmentLayout(dir.path(), config);
    const std::list<ScopedStub> stubs = sweepStubs(first, [](const StubRequest&) {
        return StubResponse::json(200, QJsonObject{{u"model_ok"_s, true},
                                                   {u"state"_s, u"ready"_s},
                                                   {u"profile"_s, u"mock-a"_s},
                                                   {u"profiles"_s, QJsonArray{u"mock-a"_s, u"mock-b"_s}}});
    });

    auto model = A::make(true);
    A::connect(*model, config, layout);
    ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr; }));
    const QStringList polled{u"mock-a"_s, u"mock-b"_s};
    EXPECT_EQ(sids(*model), polled);

    StatusSnapshot pinned = *model->status();
    pinned.profiles.prepend(ProfileRef{u"earlier"_s, u"2026-10-24"_s});
    model->statusPinnedForSelftest = true;
    model->ingestStatusForSelftest(pinned);
    const QStringList shown{u"earlier"_s, u"mock-a"_s, u"mock-b"_s};

    const qsizetype seen = statusReads(first);
    ASSERT_TRUE(waitUntil([&] { return statusReads(first) >= seen + 3; }));
    ASSERT_TRUE(TestSupport::runTask(model->refreshStatusOnce()));
    EXPECT_EQ(sids(*model), shown);

    model->statusPinnedForSelftest = false;
    EXPECT_TRUE(waitUntil([&] { return sids(*model) == polled; }));
    A::stop(*model);
}
