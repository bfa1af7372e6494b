// The model against the live reference engine: a redo that would take a hand correction away
// is refused, asked about and sent again with the revert; the inbox door fills the input box,
// and an item waits in the engine while the box holds unsent typing.
#include "engine/LiveEngine.h"
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "support/LogTail.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Live;
using A = AppModelTestAccess;

namespace {

class LiveAccountModel : public LiveEngine
{
protected:
    void SetUp() override
    {
        LiveEngine::SetUp();
        model = A::make(false);
        A::useDevelopmentEngine(*model, *s_backend->port(), QDir(s_dir->path()).filePath(u"client"_s));
        model->setPresenter(&presenter);
        A::startPolling(*model);
        ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr; }));
    }

    void TearDown() override { A::stop(*model); }

    // A status read tells the engine whether the box has unsent typing; the probe says what the
    // model would say, so it does not change what the engine lets in.
    bool engineHoldsInbox(bool unsent)
    {
        const std::optional<StatusSnapshot> s = live(s_backend->status(u"ja"_s, unsent));
        return s && s->inbox;
    }

    std::unique_ptr<AppModel> model;
    FakePresenter presenter;
    // The revert questions asked, by title.
    const QStringList& asked = presenter.asked;
};

} // namespace

TEST_F(LiveAccountModel, RedoOverAHandCorrectionIsAskedAndSentAgainWithTheRevert)
{
    model->setInput(draft(200));
    ASSERT_TRUE(model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !model->working(); }, 20s));
    ASSERT_NE(model->result().done(), nullptr);
    ASSERT_TRUE(model->canRedo()) << "the engine gives the result its redos";
    const int left = model->redoView()->left;
    const QString first = *model->jobID();

    // A correction saved behind the model's back: the engine knows, the pane does not.
    ASSERT_TRUE(liveVoid(s_backend->saveOutput(first, model->result().done()->output + u"。手直し"_s)));

    LogTail log;
    model->redo();
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }, 10s));
    EXPECT_TRUE(log.lines().contains(u"redo: refused with redo_reverts_edit; asking"_s));
    ASSERT_TRUE(waitUntil([&] { return model->result().done() && model->jobID() != first && !model->working(); }, 20s));
    EXPECT_FALSE(model->result().done()->isError) << model->result().done()->errorKey.value_or(QString()).toStdString();
    EXPECT_EQ(asked.size(), 1) << "asked once, sent again once";
    ASSERT_TRUE(model->redoView());
    EXPECT_EQ(model->redoView()->left, left - 1);
}

TEST_F(LiveAccountModel, InboxDoorFillsTheBoxAndWaitsInTheEngineWhileTypingIsUnsent)
{
    ASSERT_EQ(postInbox(u"AIからの文章です。"_s), 200);
    ASSERT_TRUE(waitUntil([&] { return model->input() == u"AIからの文章です。"_s; }, 10s));
    EXPECT_FALSE(engineHoldsInbox(false)) << "taken once applied";

    // The box now holds typing; an item that arrives waits at the engine.
    A::stop(*model);
    model->setInput(u"自分で書いている途中"_s);
    ASSERT_EQ(postInbox(u"二通目"_s), 200);
    LogTail log;
    A::startPolling(*model);
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"inbox: kept in the engine"_s).isEmpty(); }, 10s));
    EXPECT_EQ(model->input(), u"自分で書いている途中"_s);
    EXPECT_TRUE(engineHoldsInbox(true)) << "not taken while the box has unsent typing";
    EXPECT_EQ(postInbox(u"三通目"_s), 409) << "the engine refuses new texts while typing is reported";

    model->setInput(QString());
    ASSERT_TRUE(waitUntil([&] { return model->input() == u"二通目"_s; }, 10s));
    EXPECT_FALSE(engineHoldsInbox(false));
}
