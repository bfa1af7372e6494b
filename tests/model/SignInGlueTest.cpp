// The sign-in sheet follows the cloud engine's statuses through the presenter, the user's
// put-away and the status line's way back, and a successful sign-in holds it closed.
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "account/SignInFlow.h"
#include "engine/stubs/StubRegistry.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QMutex>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

constexpr int port = 47641;

QJsonObject cloudStatus(bool signedIn)
{
    QJsonObject s{{u"state"_s, signedIn ? u"ready"_s : u"error"_s}, {u"model_ok"_s, true}, {u"engine"_s, u"cloud"_s},
                  {u"account"_s, QJsonObject{{u"signed_in"_s, signedIn}}}};
    if (!signedIn)
        s.insert(u"error"_s, u"status_error_signin"_s);
    return s;
}

class SignInGlue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A request still on the stub's worker thread at the end of a test outlives the fixture:
        // the handler keeps what it reads alive.
        stub = std::make_unique<ScopedStub>(port, [state = state](const StubRequest& request) {
            QMutexLocker lock(&state->mutex);
            if (request.path == u"/api/status"_s)
                return StubResponse::json(200, cloudStatus(state->signedIn));
            return StubResponse::json(200, QJsonObject{{u"ok"_s, true}});
        });
        model = A::make(true);
        A::useEngine(*model, port);
        model->setPresenter(&presenter);
    }

    void TearDown() override
    {
        model.reset();
        stub.reset();
    }

    void read() { ASSERT_TRUE(runTask(model->refreshStatusOnce())); }
    // A pass of the status poll, which follows the account's sign-in and sign-out too.
    void poll() { ASSERT_TRUE(runTask(A::pollOnce(*model))); }
    void setSignedIn(bool value)
    {
        QMutexLocker lock(&state->mutex);
        state->signedIn = value;
    }

    struct Engine
    {
        QMutex mutex;
        bool signedIn = false;
    };
    std::shared_ptr<Engine> state = std::make_shared<Engine>();
    std::unique_ptr<ScopedStub> stub;
    FakePresenter presenter;
    std::unique_ptr<AppModel> model;
};

} // namespace

TEST_F(SignInGlue, PutAwayStaysAwayAndTheStatusLineBringsItBack)
{
    LogTail log;
    read();
    EXPECT_TRUE(model->signInPresenter().shown);
    EXPECT_FALSE(model->statusLineReopensSignIn());
    // The sheet, then the state that brought it, as the poll logs it.
    const QStringList shown = log.take();
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.first(), u"signin: sheet shown (episode 1, asking=true)"_s);
    EXPECT_TRUE(shown.last().startsWith(u"state=error "_s)) << shown.last().toStdString();

    model->cancelSignIn();
    EXPECT_FALSE(model->signInPresenter().shown);
    EXPECT_TRUE(model->signInPresenter().dismissed);
    EXPECT_EQ(log.take(), QStringList{u"signin: sheet put away; the status line reopens it"_s});
    // Hidden: a second put-away does nothing and says nothing.
    model->cancelSignIn();
    EXPECT_TRUE(log.take().isEmpty());

    read();
    EXPECT_FALSE(model->signInPresenter().shown);
    EXPECT_EQ(model->signInPresenter().episode, 1);
    EXPECT_TRUE(model->statusLineReopensSignIn());

    model->reopenSignIn();
    EXPECT_TRUE(model->signInPresenter().shown);
    EXPECT_EQ(log.take(), QStringList{u"signin: sheet reopened"_s});
    // Shown: reopening again does nothing and says nothing.
    model->reopenSignIn();
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInGlue, SuccessClosesTheSheetForTheGraceBringsTheWindowForwardAndReadsTheStatus)
{
    read();
    ASSERT_TRUE(model->signInPresenter().shown);
    LogTail log;
    const qsizetype readsBefore = stub->requests().size();
    // The engine still asks in the status read right after the browser said yes.
    model->signInSucceeded();
    EXPECT_FALSE(model->signInPresenter().shown);
    EXPECT_EQ(log.take().value(0), u"signin: sheet closed on success; re-reading status"_s);
    // The person signed in in the browser, which is in front: the window comes back.
    EXPECT_EQ(presenter.windowShown, 1);
    ASSERT_TRUE(waitUntil([&] { return stub->requests().size() > readsBefore; }));
    read();
    EXPECT_FALSE(model->signInPresenter().shown) << "a status inside the grace reopened the sheet";

    setSignedIn(true);
    read();
    EXPECT_FALSE(model->signInPresenter().shown);
    EXPECT_FALSE(model->signInPresenter().asking);
    EXPECT_FALSE(model->statusLineReopensSignIn());
    EXPECT_FALSE(model->statusErrorKey().has_value());
}

TEST_F(SignInGlue, TheSharedFlowsSuccessIsTheModelsSuccess)
{
    read();
    ASSERT_TRUE(model->signInPresenter().shown);
    ASSERT_TRUE(SignInFlow::shared().onSignedIn);
    SignInFlow::shared().onSignedIn();
    EXPECT_FALSE(model->signInPresenter().shown);
    EXPECT_TRUE(model->signInPresenter().graceUntil.has_value());
}

TEST_F(SignInGlue, UnloadAsksTheEngineAndSaysSoOnTheStatusLine)
{
    read();
    LogTail log;
    model->unload();
    ASSERT_TRUE(waitUntil([&] { return model->statusOverrideKey() == u"menu_unload_done"_s; }));
    EXPECT_TRUE(log.take().contains(u"unload: POST /api/unload"_s));
    bool sent = false;
    for (const StubRequest& r : stub->requests())
        sent = sent || (r.method == u"POST"_s && r.path == u"/api/unload"_s);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(model->statusErrorKey().has_value());
}

// From an accepted sign-in until the account's guide is read, both menus hold the offer to train
// a style for another use greyed. A signed-out status read before the sign-in took effect keeps
// it; the account's own sign-out ends it, and the next sign-in brings it back.
class SignInGlueOfAPerson : public SignInGlue
{
protected:
    // Not under the self-check switches: the poll follows the account as in a person's run.
    void SetUp() override
    {
        SignInGlue::SetUp();
        model->setPresenter(nullptr);
        model = A::make(false);
        A::useEngine(*model, port);
        model->setPresenter(&presenter);
    }
};

TEST_F(SignInGlueOfAPerson, TheGreyedOfferForAnotherUseLastsFromASignInToTheAccountsSignOut)
{
    const auto offer = [&] { return GuideRules::toText(model->anotherUse()).toStdString(); };
    poll();
    ASSERT_EQ(offer(), "hidden");
    const qsizetype readsBefore = stub->requests().size();
    model->signInSucceeded();
    EXPECT_EQ(offer(), "off");
    // The status read right after the browser said yes, and the poll's next one, still signed out.
    ASSERT_TRUE(waitUntil([&] { return stub->requests().size() > readsBefore; }));
    poll();
    EXPECT_EQ(offer(), "off") << "a status read before the sign-in took effect ended it";

    setSignedIn(true);
    poll();
    ASSERT_TRUE(A::signedInSeen(*model));
    EXPECT_EQ(offer(), "off") << "the guide is not read yet";
    setSignedIn(false);
    poll();
    ASSERT_FALSE(A::signedInSeen(*model));
    EXPECT_EQ(offer(), "hidden") << "the sign-out left it greyed";

    model->signInSucceeded();
    EXPECT_EQ(offer(), "off");
}
