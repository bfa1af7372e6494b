/*
 * Walks one sign-in flow through success, refusals, cancel, a stale start and a forgotten wait,
 * with a scripted transport in place of the engine. The script holds the answers still to come and
 * counts starts and cancels; each leg sets it up, starts the flow, waits for the state it expects
 * and then checks it. The legs share one flow, one script and one sign-in counter, so a leg relies
 * on the state the leg before it left behind. The poll interval belongs to all flows and is
 * shortened only for the length of the walk.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/WaitFor.h"

#include <QCoroTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::nanoseconds walkPollInterval = 20ms;
constexpr std::chrono::milliseconds cancelSettle = 300ms;
// Must be longer than the slow start below: at 800 ms against 400 ms, the late answer has long
// arrived when the walk looks for its effect.
constexpr std::chrono::milliseconds staleStartSettle = 800ms;
constexpr std::uint64_t slowStartNS = 400'000'000;

BrowserSignInStatus answer(BrowserSignInStatus::State state, std::optional<QString> key = std::nullopt)
{
    return BrowserSignInStatus{state, std::move(key)};
}

// A free coroutine holds its own copy of the script, whatever becomes of the transport meanwhile.
QCoro::Task<void> scriptedStart(std::shared_ptr<AccountSelftest::Script> script)
{
    // Counted before the sleep, so a start the flow gives up on meanwhile still counts.
    ++script->starts;
    // An engine never answers within the call: even an immediate answer comes on a later turn of
    // the event loop, so the flow is seen busy right after its start.
    co_await QCoro::sleepFor(std::chrono::nanoseconds(script->startDelayNS));
    // Read after the sleep, and it stays set: every later start is refused too until the walk
    // resets it.
    if (script->startError)
        throw APIError(*script->startError, 500);
}

QString stepName(SignInFlow::Step step)
{
    return step == SignInFlow::Step::Waiting ? u"waiting"_s : u"start"_s;
}

} // namespace

SignInFlow::Transport AccountSelftest::scripted(std::shared_ptr<Script> script)
{
    // The three closures share the script with the walk, which can therefore refill it between
    // legs. The status and cancel coroutines never suspend, so they are done with their captures
    // before the closure could go away.
    SignInFlow::Transport transport;
    transport.start = [script] { return scriptedStart(script); };
    transport.status = [script]() -> QCoro::Task<BrowserSignInStatus> {
        // Each poll uses up one answer. Once the list is empty a default status is given, because
        // taking from an empty list is not allowed.
        if (script->statuses.isEmpty())
            co_return BrowserSignInStatus{};
        co_return script->statuses.takeFirst();
    };
    transport.cancel = [script]() -> QCoro::Task<void> {
        ++script->cancels;
        co_return;
    };
    return transport;
}

QCoro::Task<QStringList> AccountSelftest::checkFlow()
{
    using State = BrowserSignInStatus::State;
    CheckList c(u"flow: "_s);
    const auto script = std::make_shared<Script>();
    const auto flow = std::make_unique<SignInFlow>(scripted(script));
    const auto signIns = std::make_shared<int>(0);
    flow->onSignedIn = [signIns] { ++*signIns; };
    // The interval is static, so the old value is kept here and put back at the end for the groups
    // that follow.
    const std::chrono::nanoseconds savedInterval = SignInFlow::pollInterval();
    SignInFlow::setPollInterval(walkPollInterval);
    SignInFlow* f = flow.get();
    const auto errorText = [f] { return f->errorKey().value_or(u"nothing"_s); };

    // 1. Ready.
    c.check(f->step() == SignInFlow::Step::Start && f->canStart() && !f->errorKey(),
            u"does not open on the one button"_s);

    // 2. Success.
    script->statuses = Script::Statuses{answer(State::Waiting), answer(State::Waiting), answer(State::Done)};
    // The answers are in the script before the start, since polling may begin as soon as the start
    // is answered.
    f->start();
    c.check(f->sending() && !f->canStart(), u"a second start was possible mid-request"_s);
    // The counter is never reset. It reaches 1 in this leg, and the later checks for 1 therefore
    // mean that no further sign-in was reported.
    const std::function<bool()> signedInOnce = [signIns] { return *signIns == 1; };
    co_await waitFor(signedInOnce, f, &SignInFlow::changed);
    c.check(script->starts == 1, u"starts "_s + QString::number(script->starts));
    c.check(*signIns == 1 && !f->errorKey(),
            u"a finished sign-in did not sign in ("_s + f->errorKey().value_or(u"-"_s) + u")"_s);
    f->startOver();
    c.check(f->step() == SignInFlow::Step::Start && f->canStart(), u"start-over did not return to the button"_s);

    // 3. Timeout.
    script->statuses = Script::Statuses{answer(State::Waiting), answer(State::Error, u"browser_timeout"_s)};
    f->start();
    const std::function<bool()> anyError = [f] { return f->errorKey().has_value(); };
    co_await waitFor(anyError, f, &SignInFlow::changed);
    c.check(f->errorKey() == u"signin_browser_error_timeout"_s && f->step() == SignInFlow::Step::Start,
            u"a timeout showed "_s + errorText() + u" on "_s + stepName(f->step()));
    c.check(*signIns == 1, u"a timed-out wait signed in"_s);

    // 4. Failed redeem.
    script->statuses = Script::Statuses{answer(State::Error, u"browser_failed"_s)};
    f->start();
    // Asks for a key other than the timeout's, so that a refusal left from the leg before cannot
    // end this wait early.
    const std::function<bool()> otherThanTimeout = [f] {
        return f->errorKey() && *f->errorKey() != u"signin_browser_error_timeout"_s;
    };
    co_await waitFor(otherThanTimeout, f, &SignInFlow::changed);
    c.check(f->errorKey() == u"signin_browser_error_failed"_s, u"a failed redeem showed "_s + errorText());

    // 5. Rate limit.
    script->statuses = Script::Statuses{answer(State::Error, u"too_many_requests"_s)};
    f->start();
    const std::function<bool()> rateLimited = [f] { return f->errorKey() == u"signin_error_rate_limited"_s; };
    co_await waitFor(rateLimited, f, &SignInFlow::changed);
    c.check(f->errorKey() == u"signin_error_rate_limited"_s, u"the rate limit showed "_s + errorText());

    // 6. A browser that will not open.
    script->startError = u"browser_unavailable"_s;
    // The start itself throws here, so the flow has to show the refusal without ever reaching the
    // wait.
    f->start();
    const std::function<bool()> unavailable = [f] {
        return f->errorKey() == u"signin_browser_error_unavailable"_s;
    };
    co_await waitFor(unavailable, f, &SignInFlow::changed);
    c.check(f->errorKey() == u"signin_browser_error_unavailable"_s && f->step() == SignInFlow::Step::Start
                && !f->sending(),
            u"a browser that would not open showed "_s + errorText());

    // 7. A new start forgets the refusal.
    script->startError.reset();
    // Cancels are counted from this point, which keeps whatever earlier legs sent out of the sum.
    const int cancelsBefore = script->cancels;
    script->statuses.clear();
    // Fifty waits polled 20 ms apart last about a second, so the flow is still waiting when the
    // cancel comes and does not run into the final Done.
    for (int i = 0; i < 50; ++i)
        script->statuses.append(answer(State::Waiting));
    script->statuses.append(answer(State::Done));
    f->start();
    // Checked before anything suspends: the old key must go within the start call itself, not with
    // the first answer.
    c.check(!f->errorKey(), u"a new start kept the old refusal"_s);

    // 8. Cancel.
    const std::function<bool()> waiting = [f] { return f->step() == SignInFlow::Step::Waiting; };
    co_await waitFor(waiting, f, &SignInFlow::changed);
    c.check(f->step() == SignInFlow::Step::Waiting, u"the wait did not show"_s);
    f->cancel();
    // The button must be back at once, without waiting for the engine to take the cancel.
    c.check(f->step() == SignInFlow::Step::Start && !f->errorKey(), u"the way back did not return to the button"_s);
    // Gives the cancel time to reach the transport, and a second, unwanted one time to show up in
    // the count.
    co_await QCoro::sleepFor(cancelSettle);
    c.check(script->cancels == cancelsBefore + 1,
            u"the cancel was sent "_s + QString::number(script->cancels - cancelsBefore) + u" times"_s);
    c.check(*signIns == 1, u"a cancelled wait signed in"_s);

    // 9. Start-over during a slow start.
    script->statuses.clear();
    // The start now takes 400 ms, so the start-over below falls while its answer is still on the
    // way.
    script->startDelayNS = slowStartNS;
    f->start();
    c.check(f->sending(), u"the slow start did not begin"_s);
    f->startOver();
    c.check(!f->sending() && f->canStart(), u"start-over left the flow busy"_s);
    // Waits until the abandoned start has answered; that answer belongs to a start the flow has
    // given up and must not move it.
    co_await QCoro::sleepFor(staleStartSettle);
    c.check(f->step() == SignInFlow::Step::Start, u"a stale answer moved the flow to the wait"_s);

    // 10. An engine that forgets the wait.
    script->startDelayNS = 0;
    script->statuses = Script::Statuses{answer(State::Waiting), answer(State::Idle)};
    f->start();
    // The wait has to be seen first. On the start step the next condition already holds, so
    // without this it would end at once and prove nothing.
    co_await waitFor(waiting, f, &SignInFlow::changed);
    const std::function<bool()> notWaiting = [f] { return f->step() != SignInFlow::Step::Waiting; };
    co_await waitFor(notWaiting, f, &SignInFlow::changed);
    c.check(f->step() == SignInFlow::Step::Start && *signIns == 1, u"an idle engine left the sheet waiting"_s);

    // 11. End.
    c.check(*signIns == 1, u"onSignedIn ran "_s + QString::number(*signIns) + u" times"_s);
    NativeLog::write(prefix + u"flow walk, "_s + QString::number(script->starts) + u" starts, "_s
                     + QString::number(c.count()) + u" wrong"_s);
    SignInFlow::setPollInterval(savedInterval);
    co_return c.failures();
}
