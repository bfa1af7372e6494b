// The account-switch run's waits: poll loops on the main thread whose sleeps let the model's own
// tasks run between looks. A wait never fails a check by itself; the check after it does.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "selfcheck/account/switch/SavedOnbDefaults.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/Onboarding.h"

#include <QCoroTimer>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr int stepMs = 10;
// Every wait of the walk and of a hold ends within this.
constexpr int settleLimitMs = 5000;
// After a held reply went out, the application gets this long to take it in.
constexpr auto afterReply = std::chrono::milliseconds(300);

} // namespace

QCoro::Task<bool> AccountSwitchSelftest::until(int limitMs, std::function<bool()> condition)
{
    int waited = 0;
    while (waited < limitMs) {
        if (condition())
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(stepMs));
        waited += stepMs;
    }
    co_return condition();
}

QCoro::Task<bool> AccountSwitchSelftest::arrived(std::shared_ptr<StubHold> hold)
{
    const std::function<bool()> came = [hold] { return hold->arrived(); };
    co_return co_await until(settleLimitMs, came);
}

QCoro::Task<void> AccountSwitchSelftest::letGo(std::shared_ptr<StubHold> hold)
{
    hold->release();
    const std::function<bool()> answered = [hold] { return hold->responded(); };
    co_await until(settleLimitMs, answered);
    co_await QCoro::sleepFor(afterReply);
}

void AccountSwitchSelftest::clearOnb()
{
    SavedOnbDefaults::clear();
}

namespace {

QCoro::Task<void> settle(std::function<bool()> busy)
{
    const std::function<bool()> idle = [busy] { return !busy(); };
    co_await AccountSwitchSelftest::until(settleLimitMs, idle);
}

bool sending()
{
    return Onboarding::shared().sending();
}

} // namespace

QCoro::Task<void> AccountSwitchSelftest::pick(QString use)
{
    Onboarding::shared().pick(use);
    const std::function<bool()> busy = sending;
    co_await settle(busy);
}

QCoro::Task<void> AccountSwitchSelftest::route(QString route)
{
    Onboarding::shared().chooseRoute(route, false);
    const std::function<bool()> busy = sending;
    co_await settle(busy);
}

QCoro::Task<void> AccountSwitchSelftest::submit()
{
    Onboarding::shared().submit();
    const std::function<bool()> busy = sending;
    co_await settle(busy);
}

QCoro::Task<void> AccountSwitchSelftest::paste(QString text)
{
    Onboarding& onboarding = Onboarding::shared();
    onboarding.setPasteText(text);
    onboarding.addPaste();
    const std::function<bool()> importing = [] { return Onboarding::shared().importing(); };
    co_await settle(importing);
}

void AccountSwitchSelftest::signIn(StubEngine& engine, const QString& account)
{
    engine.setAccount(account);
    Onboarding::shared().open();
}

void AccountSwitchSelftest::signOut(StubEngine& engine)
{
    engine.setAccount(std::nullopt);
    Onboarding::shared().forgetSession();
}

QCoro::Task<void> AccountSwitchSelftest::mailOn(QString route)
{
    co_await pick(u"mail"_s);
    co_await AccountSwitchSelftest::route(route);
}

QCoro::Task<bool> AccountSwitchSelftest::signOutWhileHeld(StubEngine& engine, std::shared_ptr<StubHold> hold)
{
    const bool came = co_await arrived(hold);
    signOut(engine);
    co_await letGo(hold);
    co_return came;
}
