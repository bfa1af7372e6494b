// While the cloud engine loads the signed-in account it refuses the account's onboarding and
// training calls with 503 "onb_account_loading". The screen must wait and ask again, never take
// that answer for another account's session, an ended training or a failure to show.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/answers/TrainStatus.h"
#include "model/AppModel.h"
#include "selfcheck/account/switch/AccountSwitchLooks.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;
using namespace AccountSwitchLooks;

namespace {

using std::chrono::milliseconds;

// The limits differ because the cases do: a first intro, a session continued after a refusal, a
// retry after a failure, and giving up.
constexpr int introMs = 5000;
constexpr int knownMs = 6000;
constexpr int afterFailureMs = 9000;
constexpr int giveUpMs = 8000;
// Long enough for the connect to ask twice (it asks again every second).
constexpr milliseconds askedAgainWithin{2300};
// Shorter than the wait above, as this case only has to show that nothing is made and does not
// count how often the screen asks.
constexpr milliseconds otherAccountWaits{1500};
// Longer than five failed attempts 2 s apart would last.
constexpr milliseconds longerThanAttempts{6500};
constexpr int unavailable = 503;

const QString sessionRead = u"GET /api/onb/session"_s;
const QString sessionStart = u"POST /api/onb/start"_s;
const QString statusRead = u"GET /api/train/status"_s;
const QString ja = u"ja"_s;

// One of A's sessions whose training has started.
StubRecord trained(const QString& sid, const QString& train)
{
    // Enough of a record to stand for a session past its writing; the cases vary only the id and
    // the training state.
    constexpr int pieces = 5;
    constexpr int chars = 4000;
    return {.sid = sid, .owner = u"A"_s, .pieces = pieces, .chars = chars, .train = train};
}

} // namespace

// Nine cases on one stub, each starting from a screen made to forget its session. They compare
// counts taken before and after, split by status: 200 for calls that went through and 503 for
// calls refused during the loading. The number of records shows whether a session was made that
// should not have been. Cases use sessions left by earlier ones, so they cannot be moved freely.
QCoro::Task<void> AccountSwitchSelftest::loadingTable(StubEngine& engine)
{
    Onboarding& onb = Onboarding::shared();
    TrainingMonitor& monitor = TrainingMonitor::shared();
    const std::function<bool()> intro = atIntro();
    const std::function<bool()> unreachable = [] {
        return Onboarding::shared().phase() == Onboarding::Phase::Unreachable;
    };
    const QString done = u"onb-20261005-3200"_s;
    const QString running = u"onb-20261005-3101"_s;

    engine.reset();
    AppModel::shared().ingestStatusForSelftest(std::nullopt);
    onb.forgetForSelftest();
    monitor.forgetAll();
    // A static value that case 8 lowers, so it is kept here and put back before case 9.
    const int savedTries = Onboarding::accountLoadingTries;
    signIn(engine, u"A"_s);
    co_await until(introMs, intro);
    const QString first = currentSid();
    co_await mailOn(u"write"_s);
    onb.setText(QString(160, QChar(0x3042)));
    co_await submit();
    const auto allRecords = [&engine] { return engine.recordCount(); };

    // 1. The engine does not know A for a while, then knows A.
    const bool setUp = onb.pieces() == 1 && allRecords() == 1;
    onb.leftTab();
    // Counts successful reads only, so the refusals expected next do not disturb the comparison.
    const int opened = engine.count(sessionRead, 200);
    const int started = engine.count(sessionStart, 200);
    // Switched on before the screen opens, so that its very first request is already refused.
    engine.setLoading(true);
    onb.forgetForSelftest();
    onb.open();
    co_await QCoro::sleepFor(askedAgainWithin);
    const int asked = engine.count(sessionRead, unavailable);
    // With one request a second, 2.3 seconds leave room for requests at about 0, 1 and 2 seconds.
    // Asking for at least 2 allows for a slow one.
    check(setUp && !onb.sid() && asked >= 2 && onb.phase() == Onboarding::Phase::Connecting,
          u"loading: the screen waits on connecting and asks again (asked "_s + QString::number(asked)
              + u" times, phase="_s + Onboarding::toText(onb.phase()) + u", sid="_s + sidText() + u")"_s);
    check(engine.count(sessionRead, 200) == opened && engine.count(sessionStart, 200) == started && allRecords() == 1,
          u"loading: nothing was opened and no session was made meanwhile"_s);
    // Looked at while the refusals are still going on: forgetting the id at this point would lose
    // A's session even if the engine knew the account a moment later.
    check(OnbStore::sidsFor(ja) == QStringList{first},
          u"loading: the account's remembered session is neither dropped nor passed over"_s);
    engine.setLoading(false);
    // The screen is not opened again here; its own repeated asking has to notice that the account
    // is now known.
    bool came = co_await until(knownMs, writing(first));
    check(came && onb.pieces() == 1 && onb.use() == u"mail"_s && allRecords() == 1,
          u"loading: once the engine knows the account the screen continues that account's own session, and no "
          u"other was made"_s);

    // 2. Refused once, then known.
    onb.leftTab();
    engine.setAccount(u"A"_s);
    onb.forgetForSelftest();
    int recordsBefore = allRecords();
    int startedBefore = engine.count(sessionStart, 200);
    const int refusedBefore = engine.count(sessionRead, unavailable);
    // No call is named for this single refusal. The check below expects it to have met the session
    // read, whose count of 503 answers must grow by exactly one.
    engine.learnsAfter(1, std::nullopt);
    onb.open();
    came = co_await until(knownMs, writing(first));
    check(came && onb.pieces() == 1 && engine.count(sessionRead, unavailable) == refusedBefore + 1
              && allRecords() == recordsBefore && engine.count(sessionStart, 200) == startedBefore,
          u"loading: refused once and then known, the screen continues the account's own session and makes none "
          u"beside it"_s);

    // 3. A training status refused once, for a session whose training is over.
    onb.leftTab();
    engine.add(trained(done, u"done"_s));
    // Makes the finished session the one to be continued, so opening the screen leads to a look at
    // its training status.
    OnbStore::setLastSid(done, ja);
    onb.forgetForSelftest();
    startedBefore = engine.count(sessionStart, 200);
    const int statusRefusedBefore = engine.count(statusRead, unavailable);
    // Here the refusal is tied to the status read, so the session itself opens and only the
    // question about its training goes unanswered the first time.
    engine.learnsAfter(1, statusRead);
    onb.open();
    came = co_await until(knownMs, intro);
    // Exactly one new start, and the finished id gone from the remembered ones. Had the refusal
    // been taken for a training still going on, the screen would not have reached the intro with a
    // new session.
    check(came && onb.sid() != done && engine.count(statusRead, unavailable) == statusRefusedBefore + 1
              && engine.count(sessionStart, 200) == startedBefore + 1 && !OnbStore::sidsFor(ja).contains(done),
          u"loading: a training status that is refused is asked again — a session whose training is over is not "
          u"taken for one going on"_s);

    // 4. Another account while the engine loads it, with A's sessions remembered.
    onb.leftTab();
    // The remembered ids are left as they are, so B's screen begins with sessions that belong to
    // A.
    engine.setAccount(u"B"_s);
    engine.setLoading(true);
    onb.forgetForSelftest();
    recordsBefore = allRecords();
    startedBefore = engine.count(sessionStart, 200);
    onb.open();
    co_await QCoro::sleepFor(otherAccountWaits);
    // Looks for a session made too early as well as for one on screen: both the number of records
    // and the number of successful starts must stand still.
    check(!onb.sid() && onb.phase() == Onboarding::Phase::Connecting && allRecords() == recordsBefore
              && engine.count(sessionStart, 200) == startedBefore,
          u"loading: another account, with A's session remembered, makes nothing and does not pass A's over while "
          u"it waits"_s);
    engine.setLoading(false);
    came = co_await until(knownMs, intro);
    const std::optional<StubRecord> own = engine.record(currentSid());
    const std::optional<StubRecord> firstRecord = engine.record(first);
    // Counts one more record, owned by B, and reads A's record separately, since the new session
    // must not have come from changing A's.
    check(came && onb.sid() != first && own && own->owner == u"B"_s && allRecords() == recordsBefore + 1
              && firstRecord && firstRecord->pieces == 1,
          u"loading: then it makes its own session, and A's is as it was"_s);

    // 5. A first session while the engine loads the account.
    onb.leftTab();
    // Takes away the last remembered session, so C has none to continue and the screen has to come
    // to making a first one.
    OnbStore::setLastSid(std::nullopt, ja);
    engine.setAccount(u"C"_s);
    engine.setLoading(true);
    onb.forgetForSelftest();
    recordsBefore = allRecords();
    startedBefore = engine.count(sessionStart, 200);
    onb.open();
    co_await QCoro::sleepFor(longerThanAttempts);
    // The phase is the point here: refusals during the loading must not be counted as failed
    // attempts, or the screen would have given up by now. The empty refusal key shows that no
    // message was put up either.
    check(!onb.sid() && onb.phase() == Onboarding::Phase::Connecting && allRecords() == recordsBefore
              && engine.count(sessionStart, 200) == startedBefore && !onb.refusalKey(),
          u"loading: a first session is not made while the account is not known (for longer than the failed "
          u"attempts allow), and nothing is shown as a refusal"_s);
    // There is no co_await between this line and the next, so the screen cannot act in between.
    // The next start then meets an ordinary failure although the account is known.
    engine.failNext(1, sessionStart);
    engine.setLoading(false);
    came = co_await until(afterFailureMs, intro);
    const std::optional<StubRecord> third = engine.record(currentSid());
    // One record in all: the failed start must leave none behind and the repeated one must make
    // just one.
    check(came && allRecords() == recordsBefore + 1 && third && third->owner == u"C"_s,
          u"loading: then the account makes its own session, after a long wait and one failure that was not the "
          u"wait's"_s);

    // 6. Training status reads through the engine client.
    onb.leftTab();
    engine.setLoading(true);
    // A client of its own, so the answer is seen directly and not through the screen, which would
    // ask again.
    const std::unique_ptr<Backend> client = stubClient();
    // Stays false if the call returns normally or fails in another way, so only the expected
    // refusal passes the check.
    bool notKnownYet = false;
    try {
        co_await client->trainStatus(first);
    } catch (const APIError& refusal) {
        // Both the code and the key have to match, because a 503 with another key would not say
        // that the account is still loading.
        notKnownYet = refusal.code == unavailable && refusal.key == u"onb_account_loading"_s;
    } catch (const std::exception&) {
    }
    check(notKnownYet, u"loading: the training status of a session is 'not known yet', not 'none'"_s);
    engine.setLoading(false);
    bool none = false;
    try {
        // The opposite case: with the account known, an unknown id must come back as a normal
        // answer with the state "none". An exception leaves the flag false.
        const TrainStatus status = co_await client->trainStatus(u"onb-no-such-session"_s);
        none = status.state == u"none"_s;
    } catch (const std::exception&) {
    }
    check(none, u"loading: a session the engine does not have is still 'none', as before"_s);

    // 7. A piece sent while the engine loads the account.
    engine.setAccount(u"A"_s);
    onb.forgetForSelftest();
    // Case 5 cleared the last session, so A's first one has to be named again before the screen
    // can continue it.
    OnbStore::setLastSid(first, ja);
    onb.open();
    co_await until(introMs, writing(first));
    // Gives -1 when there is no record, which keeps that apart from a record with 0 pieces.
    const auto firstPieces = [&engine, first] {
        const std::optional<StubRecord> record = engine.record(first);
        return record ? record->pieces : -1;
    };
    const int piecesBefore = firstPieces();
    onb.setText(QString(600, QChar(0x3044)));
    // Switched on only after the session is open and the text is in place, so the refusal meets
    // the sending of the piece and nothing before it.
    engine.setLoading(true);
    co_await submit();
    // The screen has to show a message here instead of waiting silently, and the stub's count of
    // pieces must be unchanged.
    check(onb.refusalKey() == u"status_error_generic"_s && firstPieces() == piecesBefore,
          u"loading: a piece sent during it shows the generic refusal, not the engine's key, and is not kept ("_s
              + onb.refusalKey().value_or(u"-"_s) + u")"_s);

    // 8. Giving up after the tries.
    engine.setLoading(false);
    onb.leftTab();
    // Two tries instead of the usual number, so that giving up happens within the 8 seconds
    // allowed below.
    Onboarding::accountLoadingTries = 2;
    engine.setLoading(true);
    onb.forgetForSelftest();
    recordsBefore = allRecords();
    onb.open();
    came = co_await until(giveUpMs, unreachable);
    // Giving up must leave things as they were: no session on screen and no new record.
    check(came && !onb.sid() && allRecords() == recordsBefore,
          u"loading: after the tries it shows that the engine cannot be reached, and made no session"_s);

    // 9. The look for a running training after launch.
    Onboarding::accountLoadingTries = savedTries;
    engine.setLoading(false);
    onb.forgetForSelftest();
    // The monitor starts with nothing watched, so whatever it watches later was found by the looks
    // below.
    monitor.forgetAll();
    engine.add(trained(running, u"running"_s));
    OnbStore::setLastSid(running, ja);
    engine.setAccount(u"A"_s);
    engine.setLoading(true);
    // The result says whether the look is settled. While the account is loading it must be false,
    // which tells the caller to ask again.
    const bool firstLook = co_await monitor.restoreIfNeeded();
    check(!firstLook && !monitor.sid() && !monitor.isOnItsWay(),
          u"loading: the look for a running training that finds the account not known yet watches nothing and says "
          u"it must be asked again"_s);
    engine.setLoading(false);
    // The same call again with nothing reset in between. A first look that had marked itself as
    // done would find no training now.
    const bool secondLook = co_await monitor.restoreIfNeeded();
    check(secondLook && monitor.sid() == running && monitor.isRunning(),
          u"loading: asked again, it finds the account's own running training"_s);

    monitor.forgetAll();
    // Removes the records and accounts of all nine cases, so the next table does not meet them.
    engine.reset();
    Onboarding::accountLoadingTries = savedTries;
    engine.setLoading(false);
}
