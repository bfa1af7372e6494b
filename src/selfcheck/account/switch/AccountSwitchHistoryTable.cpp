// The rewrite history belongs to one account: it is read once per sign-in once the engine knows
// the account, put away at the sign-out, never shown from an answer that was on its way then,
// and read again while the engine still loads the account until a sign-out ends the wait.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/shared/StubEngine.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int waitMs = 5000;

// An item without a job id becomes an empty string instead of being left out, so an unexpected row
// still makes the comparison fail. The order counts too: "a2, a1" is not "a1, a2".
QStringList shownIds()
{
    QStringList ids;
    for (const HistoryItem& item : AppModel::shared().history())
        ids.append(item.jobId.value_or(QString()));
    return ids;
}

// ["a2", "a1"]
QString listed(const QStringList& ids)
{
    QStringList quoted;
    for (const QString& id : ids)
        quoted.append(u"\""_s + id + u"\""_s);
    return u"["_s + quoted.join(u", "_s) + u"]"_s;
}

} // namespace

// Drives the model by calling its history step directly with a chosen status, while the stub
// decides what a read really gets. That lets the two disagree, as when the status says ready but
// the stub is still loading the account. The account changes from A to nobody, to B and back to A
// before the held and the refused reads.
QCoro::Task<void> AccountSwitchSelftest::historyTable(StubEngine& engine)
{
    AppModel& model = AppModel::shared();
    const QString in = uR"({"signed_in": true})"_s;
    const QStringList ofA{u"a2"_s, u"a1"_s};
    const QStringList ofB{u"b1"_s};
    const auto reads = [&engine] { return engine.count(u"GET /api/history"_s); };
    const auto signInAs = [&engine, &model](const QString& account) {
        engine.setAccount(account);
        model.setSignedInSeenForSelftest(true);
    };

    engine.reset();
    resetWindow();
    model.ingestStatusForSelftest(std::nullopt);
    const auto known = status(in, u"ready"_s, std::nullopt);
    const auto loading = status(in, u"loading"_s, std::nullopt);
    const auto signedOut = status(uR"({"signed_in": false})"_s, u"error"_s, u"status_error_signin"_s);
    // The statuses are dereferenced below, and parse gives nothing for text that is not valid
    // JSON. The table therefore ends here instead of reading an empty optional.
    if (!known || !loading || !signedOut) {
        check(false, u"history: the statuses of the table could not be made"_s);
        engine.setLoading(false);
        co_return;
    }
    engine.setHistory(u"A"_s, ofA);
    engine.setHistory(u"B"_s, ofB);
    signInAs(u"A"_s);

    co_await model.historyStepForSelftest(*loading);
    check(reads() == 0 && !model.historyReadForAccount() && shownIds().isEmpty(),
          u"history: while the account's load has not settled the history is not read"_s);
    co_await model.historyStepForSelftest(*known);
    check(shownIds() == ofA && model.historyReadForAccount(), u"history: once the account is known its history is read"_s);
    co_await model.historyStepForSelftest(*known);
    // The count goes 0 after the loading status, 1 after the first ready one, and must still be 1
    // after the second.
    check(reads() == 1, u"history: it is read once per sign-in, not at every poll"_s);

    engine.setAccount(std::nullopt);
    model.ingestStatusForSelftest(signedOut);
    model.seenSignedOut();
    check(shownIds().isEmpty() && !model.historyReadForAccount(),
          u"history: at the sign-out the history on screen is put away"_s);
    // Looks at the stub's copy, to tell putting the rows away on screen from deleting them at the
    // engine.
    check(engine.history(u"A"_s) == ofA, u"history: the account's own history stays with it"_s);
    // A read asked for outright, past the once-per-sign-in rule, must bring nothing either while
    // no account is set.
    co_await model.refreshHistory();
    check(shownIds().isEmpty(), u"history: nobody signed in has none"_s);

    engine.setAccount(u"B"_s);
    model.ingestStatusForSelftest(known);
    model.setSignedInSeenForSelftest(true);
    co_await model.historyStepForSelftest(*known);
    check(shownIds() == ofB, u"history: the next account's history is its own ("_s + listed(shownIds()) + u")"_s);

    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    signInAs(u"A"_s);
    co_await model.historyStepForSelftest(*known);
    check(shownIds() == ofA, u"history: the account that signs in again finds its own history"_s);

    // A read held while A signs out: its answer carries A's history and must be dropped.
    const std::shared_ptr<StubHold> hold = engine.holdNext(u"GET"_s, u"/api/history"_s);
    // The task is kept and not awaited yet. It starts running at once, and its answer cannot come
    // before the hold is released, so awaiting it here would stop the table.
    QCoro::Task<void> heldRead = model.refreshHistory();
    // The sign-out has to fall after the request has reached the stub. Earlier, the read might not
    // have been sent at all and the case would prove nothing.
    co_await arrived(hold);
    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    hold->release();
    co_await std::move(heldRead);
    const std::function<bool()> answered = [hold] { return hold->responded(); };
    // Makes sure the stub has really answered before the rows are checked; an empty list could
    // otherwise just mean that the answer was still to come.
    co_await until(waitMs, answered);
    check(shownIds().isEmpty(),
          u"history: an answer that was on its way at the sign-out is not shown to the next account ("_s
              + listed(shownIds()) + u")"_s);

    engine.setAccount(u"A"_s);
    engine.setLoading(true);
    model.setSignedInSeenForSelftest(true);
    // The status passed in says ready, yet the stub is still loading, so the step tries the read
    // and gets no history. The model must then note that a read is owed.
    co_await model.historyStepForSelftest(*known);
    check(shownIds().isEmpty() && model.historyRereadPending(),
          u"history: while the engine does not know whose it is nothing is shown, and the read is made again"_s);
    engine.setLoading(false);
    const std::function<bool()> cameBack = [&ofA] { return shownIds() == ofA; };
    // Nothing calls the model between the end of the loading and this wait, so the rows can appear
    // only through the model's own repeated read.
    const bool came = co_await until(waitMs, cameBack);
    check(came && !model.historyRereadPending(),
          u"history: once the engine knows, the account's own history comes ("_s + listed(shownIds()) + u")"_s);
    engine.setLoading(true);
    // Sets up a second owed read, this time to be ended by a sign-out and not by an answer.
    co_await model.refreshHistory();
    check(model.historyRereadPending(), u"history: a read is being waited for"_s);
    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    // The stub is still loading at this point. The wait must therefore have been ended by the
    // sign-out itself.
    check(!model.historyRereadPending() && shownIds().isEmpty(), u"history: the sign-out ends the wait"_s);

    engine.setLoading(false);
    model.ingestStatusForSelftest(std::nullopt);
}
