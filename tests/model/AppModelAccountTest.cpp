// What follows the account on the cloud engine, against an in-process engine with the status
// poll running: the guide decision once per account, sign-out and the put-away of the old
// account's state, and the inbox intake that leaves an item in the engine while typing is unsent
// and puts a waiting one in when the user says so.
#include "files/FilesFlow.h"
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
#include "model/HeldInbox.h"
#include "model/KeypointFieldsModel.h"
#include "model/StubEngine.h"

#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"

#include <QFile>
#include <QJsonArray>
#include <QMutex>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

// The stub's routes and the request counts use the same constants, so a count cannot miss requests
// because of a path spelled differently.
const QString statusPath = u"/api/status"_s;
const QString guidePath = u"/api/guide"_s;
const QString logoutPath = u"/api/account/logout"_s;
const QString takePath = u"/api/inbox/take"_s;
const QString kpValuesPath = u"/api/kp/values"_s;

// The texts are expectations too: the sign-out test compares the presenter's question with "Sign
// out?" word for word, so a changed text here has to change there.
Strings copy()
{
    const QHash<QString, QString> raw{
        {u"account_signout_confirm"_s, u"Sign out?"_s},
        {u"account_signout_confirm_files"_s, u"Files stop"_s},
        {u"signin_error_rate_limited"_s, u"Slow down"_s},
        {u"status_error_signin"_s, u"Sign in again"_s},
        {u"status_error_generic"_s, u"Something went wrong"_s},
        {u"training_eta"_s, u"{minutes, plural, one {# minute} other {# minutes}}"_s},
    };
    return Strings(raw, u"test"_s, u"en"_s, Strings::required(), std::nullopt);
}

// With nullopt the account object is left out altogether, which is a different status from
// signed_in false. An empty error leaves the error key out as well, so a plain cloud(u"ready"_s,
// true) reads as healthy.
QJsonObject cloud(const QString& state, std::optional<bool> signedIn, const QString& error = {})
{
    QJsonObject o{{u"model_ok"_s, true}, {u"state"_s, state}, {u"engine"_s, u"cloud"_s}};
    if (signedIn)
        o.insert(u"account"_s, QJsonObject{{u"signed_in"_s, *signedIn}});
    if (!error.isEmpty())
        o.insert(u"error"_s, error);
    return o;
}

// Leaving out the engine key is what makes this a local engine to the model: the tests expect no
// guide read and no sign-out question for it.
QJsonObject local(const QString& state)
{
    return QJsonObject{{u"model_ok"_s, true}, {u"state"_s, state}};
}

// The engine side: the status it reports and the inbox item it holds, changed by the test.
struct EngineSide
{
    // The stub's handlers and the test-side methods lock this before they touch status or item; a
    // new accessor has to do the same.
    QMutex mutex;
    QJsonObject status;
    // Empty means that nothing waits. The take handler empties it, and the status handler derives
    // its inbox flag from it.
    std::optional<QJsonObject> item;
};

// A model polling its own in-process engine, with a presenter that answers what the test sets.
struct Account
{
    // Sets up the client, the presenter and the routes, but runs no poll. A test can therefore
    // still change answers, hold a path or type into the box before it calls start().
    Account()
    {
        A::useEngine(*model, port);
        A::fastTimings(*model);
        A::setStrings(*model, copy());
        A::setWritingLangQuietly(*model, u"ja"_s);
        model->setPresenter(&presenter);
        // Addresses are collected in the list instead of being opened, so no browser comes up
        // during a test.
        model->openURL = [this](const QUrl& address) { opened.append(address); };
        // The handler holds its own shared_ptr to the engine side, not a reference into this
        // object. The inbox flag is worked out anew for each answer, so report() never has to
        // carry it and it cannot disagree with the item.
        engine->on(statusPath, [side = side](const StubRequest&) {
            QMutexLocker lock(&side->mutex);
            QJsonObject status = side->status;
            status.insert(u"inbox"_s, side->item.has_value());
            return StubResponse::json(200, status);
        });
        // Reading and clearing happen under one lock, so an item is handed out once; a second take
        // answers with a null item. After the handler has run, the caller holds the only copy,
        // which is why the model has to keep a text it cannot apply yet.
        engine->on(takePath, [side = side](const StubRequest&) {
            QMutexLocker lock(&side->mutex);
            const QJsonValue item = side->item ? QJsonValue(*side->item) : QJsonValue();
            side->item.reset();
            return StubResponse::json(200, QJsonObject{{u"item"_s, item}});
        });
        // Default answers: signed in, no style, nothing training. A test that needs another answer
        // registers it for the same path before start().
        engine->answer(guidePath, 200, QJsonObject{{u"signed_in"_s, true}, {u"has_vavad"_s, false}});
        engine->answer(logoutPath, 200, QJsonObject{{u"ok"_s, true}});
        engine->answer(kpValuesPath, 200, QJsonObject{{u"values"_s, QJsonObject()}, {u"owner"_s, u"acct-1"_s}});
        // Onboarding is one shared instance that outlives each Account, so a guide left by an
        // earlier test would otherwise still be there.
        Onboarding::shared().forgetGuide();
    }

    // The destructor's body runs before the members are destroyed, so the poll stops while the
    // presenter and the stub it works with still exist.
    ~Account() { A::stop(*model); }

    // Takes effect at the next status read, not at once, so a test has to wait for polled() or for
    // a change in the model before it checks anything.
    void report(const QJsonObject& status)
    {
        QMutexLocker lock(&side->mutex);
        side->status = status;
    }

    // Replaces an item that has not been taken yet; there is no queue.
    void putInbox(const QString& text, const QString& form = u"draft"_s)
    {
        QMutexLocker lock(&side->mutex);
        side->item = QJsonObject{{u"text"_s, text}, {u"form"_s, form}};
    }

    // Asks the engine side alone. The model's own inboxWaits() is also true for a text that it has
    // already taken and holds itself.
    bool inboxWaits()
    {
        QMutexLocker lock(&side->mutex);
        return side->item.has_value();
    }

    // Waits until the poll has run `passes` more status reads.
    bool polled(int passes = 2)
    {
        // Requests are counted as they arrive, even while their answer is held, so a single new
        // one would not show that the model has handled anything. With 5 reads counted at the
        // call, the default of two waits for the 7th.
        const qsizetype from = engine->count(statusPath);
        return waitUntil([&] { return engine->count(statusPath) >= from + passes; }, 10s);
    }

    // A failed ASSERT in here leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    void start(const QJsonObject& status)
    {
        // The status is set before the poll starts, so the first read already gets it and no empty
        // status comes first.
        report(status);
        A::startPolling(*model);
        ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr; }));
    }

    // Members are built in this order: the engine needs the port, and the constructor's body needs
    // them all. They go in reverse, so the model is destroyed before the engine it talks to.
    const int port = EngineFixture::freePort();
    std::unique_ptr<StubEngine> engine = std::make_unique<StubEngine>(port);
    std::shared_ptr<EngineSide> side = std::make_shared<EngineSide>();
    std::unique_ptr<AppModel> model = A::make(false);
    FakePresenter presenter;
    QList<QUrl> opened;
};

} // namespace

// --- Guide decision -----------------------------------------------------------------------------

TEST(AppModelGuide, AnAccountWithoutAStyleOpensStyleTrainingByItselfOncePerAccount)
{
    Account a;
    LogTail log;
    a.start(cloud(u"error"_s, true, u"status_error_no_profile"_s));
    ASSERT_TRUE(waitUntil([&] { return a.model->tab() == AppModel::Tab::Onboarding; }));
    EXPECT_EQ(log.starting(u"guide: "_s), QStringList{u"guide: opened by itself (no style, nothing training)"_s});
    ASSERT_EQ(a.engine->count(guidePath), 1);
    EXPECT_EQ(a.engine->requests(guidePath)[0].rawQuery, u"refresh=1"_s);
    EXPECT_TRUE(Onboarding::shared().guide().has_value()) << "the answer is handed to style training";

    // The user goes back; the decision is not made again for this account.
    a.model->setTab(AppModel::Tab::Rewrite);
    // The status still says that there is no style. If the decision were repeated, these passes
    // would bring the training tab back and raise the guide count to 2.
    ASSERT_TRUE(a.polled(3));
    EXPECT_EQ(a.model->tab(), AppModel::Tab::Rewrite);
    EXPECT_EQ(a.engine->count(guidePath), 1);

    // The next account is decided afresh.
    a.report(cloud(u"idle"_s, false));
    // The model has to see the signed-out status before the next sign-in is reported. Without this
    // wait the poll could miss it and take both sign-ins for one unbroken account, which is
    // already decided.
    ASSERT_TRUE(waitUntil([&] { return !A::guideDecided(*a.model); }));
    EXPECT_FALSE(Onboarding::shared().guide().has_value());
    a.report(cloud(u"error"_s, true, u"status_error_no_profile"_s));
    ASSERT_TRUE(waitUntil([&] { return a.model->tab() == AppModel::Tab::Onboarding; }));
    // Two reads in total: one for each of the two accounts.
    EXPECT_EQ(a.engine->count(guidePath), 2);
}

// The session opens at the sign-in whether the engine has loaded its model or not: with the
// style-training tab in front nothing loads it, so an idle engine stays idle.
TEST(AppModelGuide, StyleTrainingOpenedWhileSignedOutOpensOnceTheAccountSignsIn)
{
    for (const char* state : {"ready", "idle"}) {
        SCOPED_TRACE(state);
        Account a;
        // The guard has to stay in a named variable, since the shared training models get their
        // old hosts back when it goes. Declared after the Account, it is destroyed first, so they
        // stop asking this model before it is gone.
        const auto wired = A::wireTraining(*a.model);
        const QString startPath = u"/api/onb/start"_s;
        a.engine->answer(u"/api/onb/tasks"_s, 200, QJsonObject());
        a.engine->answer(startPath, 200, QJsonObject{{u"sid"_s, u"onb-after-sign-in"_s}});
        a.engine->answer(u"/api/onb/session"_s, 200,
                         QJsonObject{{u"sid"_s, u"onb-after-sign-in"_s}, {u"use"_s, u""_s}, {u"pieces"_s, 0},
                                     {u"chars"_s, 0}, {u"target"_s, 50}, {u"lang"_s, u"ja"_s}});
        Onboarding& onb = Onboarding::shared();
        // Both rounds use the same sid, so a session left over from the first would satisfy the
        // wait for onb.sid() in the second at once.
        onb.forgetForSelftest();
        a.start(cloud(u"error"_s, false, u"status_error_signin"_s));
        a.model->setTab(AppModel::Tab::Onboarding);
        ASSERT_TRUE(a.model->reopenWritingScreenPending) << "the tab waits for the sign-in";
        ASSERT_TRUE(a.polled());
        // The tab is in front and polls have passed, yet no session is asked for while the account
        // is signed out.
        EXPECT_EQ(a.engine->count(startPath), 0);

        // The sign-in alone has to open the session: in the second round the state stays "idle",
        // so waiting for "ready" would fail here.
        a.report(cloud(QString::fromLatin1(state), true));
        ASSERT_TRUE(waitUntil([&] { return onb.sid() == u"onb-after-sign-in"_s; }));
        EXPECT_EQ(a.engine->count(startPath), 1);
        EXPECT_FALSE(a.model->reopenWritingScreenPending);

        // The next polls of the same account open nothing again, even with the session put away.
        onb.forgetForSelftest();
        ASSERT_TRUE(a.polled(3));
        EXPECT_EQ(a.engine->count(startPath), 1);
        EXPECT_FALSE(onb.sid());
        // Puts the shared state back for what runs next. The training tab is left first, then the
        // session goes from memory, and last the stored sid is dropped.
        a.model->setTab(AppModel::Tab::Rewrite);
        onb.forgetForSelftest();
        OnbStore::dropSid(u"onb-after-sign-in"_s);
    }
}

// The decision (and a tab that opens by itself) waits for a settled engine and the window; the
// menus' offer of another use does not: the guide is read once as soon as the account is signed
// in, whatever the engine does and wherever the window is.
TEST(AppModelGuide, DecidedOnlyWhenSettledAndShownReadOnceBeforeForTheMenusNeverOnALocalEngine)
{
    // The columns reads and decided are separate because a read for the menus does not settle the
    // decision. A busy cloud account gives 1 read and no decision, a ready one in a visible window
    // 1 read and a decision, and a local engine neither.
    const struct
    {
        const char* name;
        QJsonObject status;
        bool showing;
        int reads;
        bool decided;
    } cases[] = {
        {"local engine", local(u"ready"_s), true, 0, false},
        {"signed in but busy", cloud(u"busy"_s, true), true, 1, false},
        {"signed in but idle", cloud(u"idle"_s, true), true, 1, false},
        {"window hidden", cloud(u"ready"_s, true), false, 1, false},
        {"ready with a style", cloud(u"ready"_s, true), true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Account a;
        // Set before start(), since the very first status may already lead to the decision.
        a.presenter.showing = c.showing;
        a.start(c.status);
        ASSERT_TRUE(a.polled(3));
        EXPECT_EQ(a.engine->count(guidePath), c.reads);
        EXPECT_EQ(A::guideDecided(*a.model), c.decided);
        // The stub's guide says has_vavad false here too, as in the first test. What differs is
        // the status, which carries no error about a missing profile, so the tab is not changed.
        EXPECT_EQ(a.model->tab(), AppModel::Tab::Rewrite) << "a ready account stays where it is";
    }

    // A window that comes into view gets the decision's read at the next status.
    Account a;
    a.presenter.showing = false;
    a.start(cloud(u"ready"_s, true));
    ASSERT_TRUE(a.polled());
    a.presenter.showing = true;
    // The count is 2 because the hidden window already had its one read for the menus, and the
    // decision then reads afresh. A window visible from the start needs 1, as the table above
    // shows.
    ASSERT_TRUE(waitUntil([&] { return a.engine->count(guidePath) == 2 && A::guideDecided(*a.model); }));
}

TEST(AppModelGuide, NotOpenedWhileAStyleOrATrainingExistsSaysWhy)
{
    Account a;
    // There is no style here either; the running training alone has to keep the tab from opening,
    // and the log line names it as training=training.
    a.engine->answer(guidePath, 200,
                     QJsonObject{{u"signed_in"_s, true},
                                 {u"has_vavad"_s, false},
                                 {u"training"_s, QJsonObject{{u"state"_s, u"training"_s}, {u"candidates"_s, 0}}}});
    LogTail log;
    a.start(cloud(u"error"_s, true, u"status_error_no_profile"_s));
    ASSERT_TRUE(waitUntil([&] { return !log.starting(u"guide: "_s).isEmpty(); }));
    EXPECT_EQ(log.starting(u"guide: "_s),
              QStringList{u"guide: not opened by itself (style=false, training=training, open=false, here=false)"_s});
    EXPECT_EQ(a.model->tab(), AppModel::Tab::Rewrite);
}

TEST(AppModelGuide, AnAnswerForAnAccountThatLeftIsDropped)
{
    Account a;
    // Held before the poll starts, so the guide request is certain to be still unanswered when the
    // account leaves.
    a.engine->hold(guidePath);
    a.start(cloud(u"error"_s, true, u"status_error_no_profile"_s));
    ASSERT_TRUE(waitUntil([&] { return a.engine->count(guidePath) == 1; }));
    // The account signs out while its guide (and its consent state) is on its way.
    A::ingestStatus(*a.model, cloud(u"idle"_s, false));
    a.model->seenSignedOut();
    a.engine->release(guidePath);
    // The engine has to agree with the status set by hand, or the next poll would report the old
    // account as signed in again.
    a.report(cloud(u"idle"_s, false));
    ASSERT_TRUE(a.polled());
    EXPECT_EQ(a.model->tab(), AppModel::Tab::Rewrite);
    EXPECT_FALSE(Onboarding::shared().guide().has_value());
}

// --- Sign-out -------------------------------------------------------------------------------------

TEST(AppModelSignOut, AsksOnlyASignedInCloudAccountAndDeclinedSendsNothing)
{
    // Neither a local engine nor a signed-out cloud account has anything to sign out of, so not
    // even the question may appear. The status is set directly and no poll runs.
    for (const QJsonObject& status : {local(u"ready"_s), cloud(u"ready"_s, false)}) {
        Account a;
        A::setStatus(*a.model, *StatusSnapshot::fromJson(status));
        a.model->signOut();
        EXPECT_TRUE(a.presenter.asked.isEmpty());
        EXPECT_EQ(a.engine->count(logoutPath), 0);
    }
    Account a;
    A::setStatus(*a.model, *StatusSnapshot::fromJson(cloud(u"ready"_s, true)));
    a.presenter.answer = false;
    LogTail log;
    a.model->signOut();
    EXPECT_EQ(a.presenter.asked, QStringList{u"Sign out?"_s});
    EXPECT_EQ(a.presenter.details, QList<std::optional<QString>>{std::nullopt}) << "no file job runs";
    EXPECT_EQ(log.starting(u"account: "_s), QStringList{u"account: sign-out cancelled at the confirmation"_s});
    // Gives queued work a chance to run first, so that a logout started in the background could
    // show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(a.engine->count(logoutPath), 0);
}

TEST(AppModelSignOut, SignedOutStatusPutsTheOldAccountAway)
{
    Account a;
    a.start(cloud(u"ready"_s, true));
    // Both conditions are needed. The put-away happens on the change from signed in to signed out,
    // so the sign-in must have been seen; and storedLoaded() must be true first, or finding it
    // false later would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return A::signedInSeen(*a.model) && a.model->kp().storedLoaded(); }));
    // From here on each kind of state that the sign-out has to clear gets a value: tab, input,
    // result with its job ID, history and the stopped-job watch.
    a.model->setTab(AppModel::Tab::Onboarding);
    a.model->setInput(u"old account's draft"_s);
    AppModel::Done shown;
    shown.output = u"old output"_s;
    A::setResult(*a.model, shown, u"j1"_s);
    A::setHistory(*a.model, {*HistoryItem::fromJson(QJsonObject{{u"id"_s, u"j1"_s}, {u"at"_s, 1.0},
                                                                 {u"input"_s, u"in"_s}, {u"output"_s, u"out"_s},
                                                                 {u"lang"_s, u"ja"_s}, {u"form"_s, u"draft"_s}})});
    A::startStoppedWatch(*a.model, u"j0"_s);
    // Noted after the panes are filled, so that a higher value later can be put down to the
    // sign-out.
    const int epoch = A::panesEpoch(*a.model);

    LogTail log;
    a.model->signOut();
    ASSERT_TRUE(waitUntil([&] { return a.engine->count(logoutPath) == 1; }));
    EXPECT_TRUE(log.lines().contains(u"account: POST /api/account/logout"_s));
    EXPECT_EQ(a.engine->requests(logoutPath)[0].jsonBody(), QJsonObject());
    // The stub does not change its status after a logout, so the test does it. The panes are put
    // away when a status says signed out, not when the POST is sent.
    a.report(cloud(u"idle"_s, false));
    ASSERT_TRUE(waitUntil([&] { return !A::signedInSeen(*a.model); }));

    EXPECT_TRUE(a.model->input().isEmpty());
    EXPECT_TRUE(a.model->result().isEmpty());
    EXPECT_FALSE(a.model->jobID());
    EXPECT_TRUE(a.model->history().isEmpty());
    EXPECT_FALSE(a.model->kp().storedLoaded()) << "the key-point values went";
    EXPECT_FALSE(A::watching(*a.model)) << "the stopped-job watch went";
    EXPECT_GT(A::panesEpoch(*a.model), epoch);
    EXPECT_TRUE(a.model->reopenWritingScreenPending) << "style training was in front";
    EXPECT_TRUE(A::restoreWatchPending(*a.model));
    EXPECT_FALSE(a.model->files().signingOut());

    // Further signed-out statuses put nothing more away.
    a.model->setInput(u"new typing"_s);
    ASSERT_TRUE(a.polled());
    EXPECT_EQ(a.model->input(), u"new typing"_s);
}

TEST(AppModelSignOut, FirstSignedOutStatusKeepsTheTextAndASignInErrorSurvives)
{
    Account a;
    // No account has been seen signed in yet, so the first signed-out status is no change of
    // account and must not clear what was typed meanwhile.
    a.model->setInput(u"typed before the first status"_s);
    a.start(cloud(u"idle"_s, false));
    ASSERT_TRUE(a.polled());
    EXPECT_EQ(a.model->input(), u"typed before the first status"_s);

    // The two keys pull in opposite directions: the sign-in error still matters once the account
    // is gone and has to stay, while the generic error belongs to the old account and goes.
    for (const QString& key : {u"status_error_signin"_s, u"status_error_generic"_s}) {
        SCOPED_TRACE(key.toStdString());
        AppModel::Done failed;
        failed.isError = true;
        failed.errorKey = key;
        A::setResult(*a.model, failed);
        a.report(cloud(u"ready"_s, true));
        // Each round first has to be seen signed in again, since the round before ended signed out
        // and two signed-out statuses in a row put nothing away.
        ASSERT_TRUE(waitUntil([&] { return A::signedInSeen(*a.model); }));
        a.report(cloud(u"idle"_s, false));
        ASSERT_TRUE(waitUntil([&] { return !A::signedInSeen(*a.model); }));
        // For the sign-in key the right side is false, so the result must still be there; for the
        // generic key it is true, so the result must be empty.
        EXPECT_EQ(a.model->result().isEmpty(), key != u"status_error_signin"_s);
    }
}

TEST(AppModelSignOut, ARefusedLogoutShowsItsKeyAndLeavesThePanes)
{
    Account a;
    // The body's too_many_requests is not a key of the texts; the test expects this refusal to
    // appear as signin_error_rate_limited.
    a.engine->answer(logoutPath, 429, QJsonObject{{u"error"_s, u"too_many_requests"_s}});
    a.start(cloud(u"ready"_s, true));
    a.model->setInput(u"kept"_s);
    LogTail log;
    a.model->signOut();
    ASSERT_TRUE(waitUntil([&] { return a.model->statusOverrideKey().has_value(); }));
    EXPECT_EQ(a.model->statusOverrideKey(), u"signin_error_rate_limited"_s);
    EXPECT_EQ(log.starting(u"account: logout refused"_s).size(), 1);
    // The engine goes on reporting the account as signed in, so the following polls have no reason
    // to clear the draft.
    ASSERT_TRUE(a.polled());
    EXPECT_EQ(a.model->input(), u"kept"_s);
    EXPECT_FALSE(a.model->files().signingOut());
}

TEST(AppModelSignOut, ARefusalThatComesAfterTheAccountChangedShowsNothing)
{
    Account a;
    a.engine->answer(logoutPath, 500, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
    // Holding the answer lets the signed-out status overtake it: the model sees the account leave
    // first and gets the refusal for that account afterwards.
    a.engine->hold(logoutPath);
    a.start(cloud(u"ready"_s, true));
    ASSERT_TRUE(waitUntil([&] { return A::signedInSeen(*a.model); }));
    a.model->signOut();
    ASSERT_TRUE(waitUntil([&] { return a.engine->count(logoutPath) == 1; }));
    a.report(cloud(u"idle"_s, false));
    ASSERT_TRUE(waitUntil([&] { return !A::signedInSeen(*a.model); }));
    a.engine->release(logoutPath);
    ASSERT_TRUE(waitUntil([&] { return !a.model->files().signingOut(); }));
    EXPECT_FALSE(a.model->statusOverrideKey().has_value());
}

// --- Inbox ------------------------------------------------------------------------------------------

TEST(AppModelInbox, AnEmptyBoxTakesTheTextIn)
{
    Account a;
    a.start(local(u"ready"_s));
    a.model->setTab(AppModel::Tab::Onboarding);
    // The window may have been shown before the text arrives, so the check below compares with
    // this count and not with zero.
    const int shown = a.presenter.windowShown;
    LogTail log;
    // Four characters, logged as chars=4; their twelve UTF-8 bytes are not what is counted.
    a.putInbox(u"がぎ\u304Bぐ"_s);
    ASSERT_TRUE(waitUntil([&] { return !a.model->input().isEmpty(); }));
    EXPECT_EQ(a.model->input(), u"がぎ\u304Bぐ"_s);
    EXPECT_FALSE(a.model->inputIsUnsent()) << "a text put in from outside is not unsent typing";
    EXPECT_EQ(log.starting(u"inbox: "_s), QStringList{u"inbox: from an AI app form=draft chars=4"_s});
    EXPECT_EQ(a.model->tab(), AppModel::Tab::Rewrite);
    EXPECT_GT(a.presenter.windowShown, shown);
    EXPECT_EQ(a.engine->count(takePath), 1);
}

TEST(AppModelInbox, UnsentTypingOrACompositionLeavesTheItemInTheEngineUntilTheBoxIsFree)
{
    // The two blockers are tested apart. In the composing round the box itself is empty, so a
    // check of its text alone would wrongly take the item.
    for (const bool composing : {false, true}) {
        SCOPED_TRACE(composing ? "composing in an empty box" : "typing");
        Account a;
        a.start(local(u"ready"_s));
        if (composing)
            a.presenter.composing = true;
        else
            a.model->setInput(u"my own words"_s);
        LogTail log;
        a.putInbox(u"from the AI"_s);
        ASSERT_TRUE(a.polled(3));
        EXPECT_EQ(a.engine->count(takePath), 0) << "not taken while it cannot be applied";
        EXPECT_TRUE(a.inboxWaits());
        // Three polls pass but one line is expected, so the message must not be repeated on each
        // pass.
        EXPECT_EQ(log.starting(u"inbox: "_s),
                  QStringList{u"inbox: kept in the engine, the input box has typing that was not rewritten"_s
                              + (composing ? u" (a conversion is open)"_s : QString())})
            << "said once per wait";
        EXPECT_TRUE(a.engine->requests(statusPath).last().query.value(u"unsent"_s) == u"1"_s)
            << "the status read tells the engine";

        // Clears both blockers whichever round it is; a later poll then finds the box free and
        // takes the item.
        a.presenter.composing = false;
        a.model->setInput(QString());
        ASSERT_TRUE(waitUntil([&] { return a.model->input() == u"from the AI"_s; }));
        EXPECT_FALSE(a.inboxWaits());
    }
}

TEST(AppModelInbox, ATextThatWaitedBehindTypingReplacesNotTheRewrittenDraftButComesIntoTheEmptiedBox)
{
    const struct
    {
        const char* name;
        bool takenAsTypingBegan;
    } roads[] = {{"kept in the engine", false}, {"taken as typing began, held in the model", true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // The held text is a file that outlives the model, so one left by an earlier round or test
        // would mix with this one.
        HeldInbox::drop();
        Account a;
        a.start(local(u"ready"_s));
        if (road.takenAsTypingBegan) {
            // Holding the answer opens the gap this road needs: the take has been sent, and typing
            // begins before the text arrives.
            a.engine->hold(takePath);
            a.putInbox(u"from the AI"_s);
            ASSERT_TRUE(waitUntil([&] { return a.engine->count(takePath) == 1; }));
            a.model->setInput(u"my own words"_s);
            a.engine->release(takePath);
        } else {
            a.model->setInput(u"my own words"_s);
            a.putInbox(u"from the AI"_s);
        }
        ASSERT_TRUE(a.polled(3));
        // The user rewrites their draft: the box holds it as sent, beside its result.
        A::setInputBaseline(*a.model, u"my own words"_s);
        // Started after the draft counts as sent, so the list below has the line for the new
        // reason to wait and not the earlier one about unsent typing.
        LogTail log;
        ASSERT_TRUE(a.polled(3));
        EXPECT_EQ(a.model->input(), u"my own words"_s);
        EXPECT_EQ(log.starting(u"inbox: "_s), QStringList{u"inbox: waits until the input box is empty"_s});

        a.model->setInput(QString());
        ASSERT_TRUE(waitUntil([&] { return a.model->input() == u"from the AI"_s; }));
        EXPECT_FALSE(a.inboxWaits());
        EXPECT_EQ(HeldInbox::read(), std::nullopt);
    }
}

TEST(AppModelInbox, AWaitingTextIsShownAndTheUsersTakeReplacesWhatTheBoxHolds)
{
    enum class Road { BehindARewrite, BehindTyping, HeldInTheModel };
    const struct
    {
        const char* name;
        Road road;
    } roads[] = {{"behind a rewrite", Road::BehindARewrite},
                 {"behind unsent typing", Road::BehindTyping},
                 {"taken as typing began, held in the model", Road::HeldInTheModel}};
    // The three roads differ in where the text waits and in what blocks it, but they have to end
    // alike: the same input, the same two log lines and nothing left waiting.
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        HeldInbox::drop();
        Account a;
        a.start(local(u"ready"_s));
        // What the window last read of the wait, each time the model said it changed.
        bool shown = false;
        // Serves as the connection's context and is declared last, so it is destroyed first. The
        // connection then ends before the captured variables go and before the model is torn down.
        QObject window;
        // The flag changes on the signal alone, so it shows both that the model knows of the
        // waiting text and that it told its listeners.
        QObject::connect(a.model.get(), &AppModel::changed, &window, [&] { shown = a.model->inboxWaits(); });
        if (road.road == Road::HeldInTheModel) {
            a.engine->hold(takePath);
            a.putInbox(u"from the AI"_s);
            ASSERT_TRUE(waitUntil([&] { return a.engine->count(takePath) == 1; }));
            a.model->setInput(u"my own words"_s);
            a.engine->release(takePath);
            ASSERT_TRUE(waitUntil([&] { return a.model->inboxWaits(); }));
        } else {
            a.model->setInput(u"my own words"_s);
            if (road.road == Road::BehindARewrite) {
                // With the baseline equal to the input the words count as sent, so on this road it
                // is the running rewrite that stands in the way and not unsent typing.
                A::setInputBaseline(*a.model, u"my own words"_s);
                a.model->setWorking(true);
            }
            a.putInbox(u"from the AI"_s);
            ASSERT_TRUE(a.polled(3));
        }
        EXPECT_TRUE(a.model->inboxWaits());
        EXPECT_TRUE(shown) << "the window was not told that a text waits";
        EXPECT_EQ(a.model->input(), u"my own words"_s);
        if (road.road == Road::BehindARewrite) {
            EXPECT_FALSE(a.model->canTakeInbox()) << "offered while the rewrite runs";
            // A take during the rewrite has to do nothing, and must not be remembered either: the
            // draft is still in the box after the rewrite has ended.
            a.model->takeInbox();
            ASSERT_TRUE(a.polled(2));
            EXPECT_EQ(a.engine->count(takePath), 0);
            // The rewrite ends; the draft stays in the box beside its result.
            a.model->setWorking(false);
            ASSERT_TRUE(a.polled(3));
            EXPECT_EQ(a.model->input(), u"my own words"_s);
        }
        ASSERT_TRUE(a.model->canTakeInbox());

        LogTail log;
        a.model->takeInbox();
        ASSERT_TRUE(waitUntil([&] { return a.model->input() == u"from the AI"_s; }, 10s)) << a.model->input().toStdString();
        EXPECT_FALSE(a.model->inboxWaits());
        EXPECT_FALSE(shown);
        EXPECT_FALSE(a.inboxWaits());
        EXPECT_EQ(HeldInbox::read(), std::nullopt);
        // "from the AI" has 11 characters, hence chars=11. The user's line has to come before the
        // intake line.
        EXPECT_EQ(log.starting(u"inbox: "_s), (QStringList{u"inbox: the user puts the waiting text into the input box"_s,
                                                          u"inbox: from an AI app form=draft chars=11"_s}));
    }
}

TEST(AppModelInbox, ATextStillInTheEngineAtTheQuitIsTakenToKeepAndReachesTheBoxAfterTheRelaunch)
{
    HeldInbox::drop();
    {
        Account a;
        a.start(local(u"ready"_s));
        a.model->setInput(u"my own words"_s);
        a.putInbox(u"from the AI"_s);
        ASSERT_TRUE(a.polled(2));
        ASSERT_TRUE(a.inboxWaits());
        // The quit itself fetches the waiting item and writes it to the held file. Otherwise it
        // would stay behind in an engine that may not outlive the app.
        EXPECT_TRUE(TestSupport::runTask(a.model->shutdown()));
        EXPECT_FALSE(a.inboxWaits());
        ASSERT_EQ(a.engine->count(takePath), 1);
        EXPECT_EQ(a.engine->requests(takePath).last().jsonBody(), (QJsonObject{{u"hold"_s, true}}))
            << "the engine tells the AI app the text is kept for the next start";
        EXPECT_EQ(HeldInbox::read(), (InboxItem{u"from the AI"_s, u"draft"_s}));
    }
    // The second Account has an engine of its own with no item in it, so the text can reach the
    // box from the held file alone.
    Account b;
    A::restoreHeldInbox(*b.model);
    b.start(local(u"ready"_s));
    ASSERT_TRUE(waitUntil([&] { return b.model->input() == u"from the AI"_s; }));
    EXPECT_FALSE(QFile::exists(HeldInbox::path()));
}

TEST(AppModelInbox, ATextTakenAsTypingBeganOutlivesAQuitAndReachesTheFreeBoxAfterTheRelaunch)
{
    HeldInbox::drop();
    {
        Account a;
        a.start(local(u"ready"_s));
        a.engine->hold(takePath);
        a.putInbox(u"from the AI"_s);
        ASSERT_TRUE(waitUntil([&] { return a.engine->count(takePath) == 1; }));
        // The user begins typing while the text is on its way; the engine has deleted it.
        a.model->setInput(u"my own words"_s);
        LogTail log;
        a.engine->release(takePath);
        ASSERT_TRUE(waitUntil([&] { return !log.starting(u"inbox: held until"_s).isEmpty(); }));
        // The engine has given up its copy, so from here the model and the held file are the only
        // places where the text exists.
        EXPECT_FALSE(a.inboxWaits());
        EXPECT_EQ(a.model->input(), u"my own words"_s);
        // The file is written as soon as the text is held, before any quit.
        EXPECT_EQ(HeldInbox::read(), (InboxItem{u"from the AI"_s, u"draft"_s}));
        EXPECT_EQ(QFile(HeldInbox::path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
            << "the user's text is nobody else's to read";
        // The quit comes before the box is free.
        EXPECT_TRUE(TestSupport::runTask(a.model->shutdown()));
    }

    // The relaunch: an empty box takes the kept text, and then it is kept no more.
    Account b;
    LogTail log;
    A::restoreHeldInbox(*b.model);
    b.start(local(u"ready"_s));
    ASSERT_TRUE(waitUntil([&] { return b.model->input() == u"from the AI"_s; }));
    EXPECT_EQ(log.starting(u"inbox: a text held at the last quit"_s).size(), 1);
    EXPECT_EQ(HeldInbox::read(), std::nullopt);
    EXPECT_FALSE(QFile::exists(HeldInbox::path()));
    EXPECT_EQ(b.engine->count(takePath), 0);
}

TEST(AppModelInbox, AKeptTextIsForgottenAtASignOutAndAForeignFileIsNeverTaken)
{
    // Sent for the account that left: it reaches no other.
    {
        HeldInbox::keep(InboxItem{u"for the account that left"_s, u"draft"_s});
        Account a;
        A::restoreHeldInbox(*a.model);
        // Typing keeps the box occupied, so the text is still held when the account signs out and
        // does not slip into the box first.
        a.model->setInput(u"typing"_s);
        a.start(cloud(u"ready"_s, true));
        ASSERT_TRUE(waitUntil([&] { return A::signedInSeen(*a.model); }));
        a.report(cloud(u"idle"_s, false));
        ASSERT_TRUE(waitUntil([&] { return !A::signedInSeen(*a.model); }));
        EXPECT_FALSE(QFile::exists(HeldInbox::path()));
    }
    // A file others could write is not the user's text.
    ASSERT_TRUE(HeldInbox::keep(InboxItem{u"planted"_s, u"draft"_s}));
    // Write access for others is enough for read() to refuse the file, although its content is
    // well formed.
    QFile(HeldInbox::path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther);
    EXPECT_EQ(HeldInbox::read(), std::nullopt);
    HeldInbox::drop();
}

TEST(AppModelInbox, TextRewrittenAlreadyDoesNotBlockAndKeyPointsFollowTheSwitch)
{
    Account a;
    a.model->setSelftestFormSwitch(true);
    a.start(local(u"ready"_s));
    a.model->setInput(u"sent earlier"_s);
    // The item arrives after this draft already counts as sent, so it replaces it at once. An item
    // that had waited behind unsent typing would need an empty box first.
    A::setInputBaseline(*a.model, u"sent earlier"_s);
    a.putInbox(u"points"_s, u"keypoints"_s);
    ASSERT_TRUE(waitUntil([&] { return a.model->input() == u"points"_s; }));
    EXPECT_EQ(a.model->chosenInputForm(), u"keypoints"_s);

    // Now the reverse case: with the switch off the keypoints text still goes in, but the form set
    // here by hand must stay "draft".
    a.model->setSelftestFormSwitch(false);
    a.model->setChosenInputForm(u"draft"_s);
    a.model->setInput(QString());
    a.putInbox(u"more points"_s, u"keypoints"_s);
    ASSERT_TRUE(waitUntil([&] { return a.model->input() == u"more points"_s; }));
    EXPECT_EQ(a.model->chosenInputForm(), u"draft"_s) << "without the switch the choice stays";
}
