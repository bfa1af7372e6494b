// The stub engine of the training tests ends only once no worker is inside its answer: an answer
// holds the test's locals, which go right after the engine, and a worker late on its way out
// would otherwise write into a frame the test has left.
#include "training/SessionTestSupport.h"

#include "engine/EngineNetwork.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace TrainingTest;

TEST(StubEngineEnd, AnAnswerStillRunningEndsBeforeTheEngineGoesAndNoneStartsAfter)
{
    const auto left = std::make_shared<std::atomic<int>>(0);
    Gate entered;
    std::unique_ptr<QNetworkReply> first;
    std::unique_ptr<QNetworkReply> second;
    {
        StubEngine stub(47910, [entered, left](const StubRequest&) {
            entered.open();
            // A worker slow on its way out, as on a loaded machine.
            QThread::msleep(300);
            ++*left;
            return json(200, "{}");
        });
        first.reset(EngineNetwork::shared().get(QNetworkRequest(QUrl(u"http://127.0.0.1:47910/api/guide"_s))));
        entered.wait();
        // A second request is handed to a worker while the first answer still runs: the engine
        // may go before that worker comes to the answer.
        second.reset(EngineNetwork::shared().get(QNetworkRequest(QUrl(u"http://127.0.0.1:47910/api/guide"_s))));
    }
    const int whenGone = left->load();
    EXPECT_EQ(whenGone, 1) << "the engine went while a worker was still inside its answer";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first->isFinished() && second->isFinished(); }));
    EXPECT_EQ(left->load(), whenGone) << "an answer ran after its engine had gone";
}
