// Status reads that overlap: a read in flight at shutdown, and reads for a writing language the
// user has since left, must not replace what the model shows.
#include "model/AppModelAccess.h"

#include "engine/stubs/StubRegistry.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QMutex>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

constexpr int stubPort = 47611;

StubResponse statusAnswer(const QString& state)
{
    return StubResponse::json(200, QJsonObject{{u"state"_s, state}, {u"model_ok"_s, true}, {u"mock"_s, true}});
}

// Holds every status read until the test answers it, each with the state the test names.
struct HeldReads
{
    QMutex mutex;
    QList<QPair<QString, StubResponder>> held;   // language, responder

    qsizetype count()
    {
        QMutexLocker lock(&mutex);
        return held.size();
    }
    void answer(qsizetype index, const QString& state)
    {
        QMutexLocker lock(&mutex);
        held.at(index).second.respond(statusAnswer(state));
    }
};

} // namespace

TEST(AppModelStatusReads, AnAnswerForTheLanguageTheUserLeftNeverReplacesTheNewerOne)
{
    HeldReads reads;
    ScopedStub stub(stubPort, [&](const StubRequest& request, StubResponder responder) {
        QMutexLocker lock(&reads.mutex);
        reads.held.append({request.query.value(u"lang"_s), responder});
    });
    auto model = A::make(true);
    A::useEngine(*model, stubPort);
    A::setWritingLangQuietly(*model, u"en"_s);

    bool enDone = false;
    QCoro::connect(model->refreshStatusOnce(), model.get(), [&] { enDone = true; });
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 1; }));

    // The user switches to Japanese; that read is answered first.
    A::setWritingLangQuietly(*model, u"ja"_s);
    bool jaDone = false;
    QCoro::connect(model->refreshStatusOnce(), model.get(), [&] { jaDone = true; });
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 2; }));
    EXPECT_EQ(reads.held.at(0).first, u"en"_s);
    EXPECT_EQ(reads.held.at(1).first, u"ja"_s);
    reads.answer(1, u"ready"_s);
    ASSERT_TRUE(waitUntil([&] { return jaDone; }));
    ASSERT_NE(model->status(), nullptr);
    EXPECT_EQ(model->status()->state, u"ready"_s);

    // The late English answer arrives and is dropped.
    reads.answer(0, u"idle"_s);
    ASSERT_TRUE(waitUntil([&] { return enDone; }));
    EXPECT_EQ(model->status()->state, u"ready"_s);
}

TEST(AppModelStatusReads, AnOlderReadOfTheSameLanguageNeverReplacesANewerOne)
{
    HeldReads reads;
    ScopedStub stub(stubPort, [&](const StubRequest& request, StubResponder responder) {
        QMutexLocker lock(&reads.mutex);
        reads.held.append({request.query.value(u"lang"_s), responder});
    });
    auto model = A::make(true);
    A::useEngine(*model, stubPort);

    int done = 0;
    QCoro::connect(model->refreshStatusOnce(), model.get(), [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 1; }));
    QCoro::connect(model->refreshStatusOnce(), model.get(), [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 2; }));
    reads.answer(1, u"ready"_s);
    reads.answer(0, u"loading"_s);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    ASSERT_NE(model->status(), nullptr);
    EXPECT_EQ(model->status()->state, u"ready"_s);
}

TEST(AppModelStatusReads, APollPassInFlightAtShutdownChangesNothing)
{
    HeldReads reads;
    ScopedStub stub(stubPort, [&](const StubRequest& request, StubResponder responder) {
        if (request.path != u"/api/status"_s)
            return responder.respond(StubResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        QMutexLocker lock(&reads.mutex);
        reads.held.append({request.query.value(u"lang"_s), responder});
    });
    auto model = A::make(true);
    A::useEngine(*model, stubPort);
    A::startPolling(*model);
    ASSERT_TRUE(waitUntil([&] { return reads.count() == 1; }));

    ASSERT_TRUE(TestSupport::runTask(model->shutdown(), std::chrono::seconds(5)));
    int changes = 0;
    QObject::connect(model.get(), &AppModel::changed, [&] { ++changes; });
    reads.answer(0, u"ready"_s);
    // Let the answer travel; nothing of it may land.
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(model->status(), nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(model->polling());
}
