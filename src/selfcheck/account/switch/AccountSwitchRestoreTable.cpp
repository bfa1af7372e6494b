// The look for a running training after launch walks sessions that several accounts left in the
// store: it must find only the signed-in account's own, and a look cut by a sign-out must put
// nothing on the watch.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "selfcheck/shared/StubEngine.h"
#include "training/OnbStore.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

QCoro::Task<void> AccountSwitchSelftest::restoreTable(StubEngine& engine)
{
    const QString running = u"onb-20261005-3001"_s;
    const QString others = u"onb-20261005-3002"_s;
    TrainingMonitor& monitor = TrainingMonitor::shared();
    engine.reset();
    constexpr int pieces = 3;
    constexpr int chars = 600;
    engine.add({.sid = running, .owner = u"A"_s, .pieces = pieces, .chars = chars, .train = u"running"_s});
    engine.add({.sid = others, .owner = u"B"_s, .pieces = pieces, .chars = chars, .train = u"none"_s});
    // The other account's session is the pointer, A's running one behind it.
    OnbStore::setLastSid(running, u"ja"_s);
    OnbStore::setLastSid(others, u"ja"_s);
    engine.setAccount(u"C"_s);

    co_await monitor.restoreIfNeeded();
    check(!monitor.sid() && !monitor.isOnItsWay(),
          u"restore: an account that has no training running finds none, whoever's are remembered"_s);

    engine.setAccount(u"A"_s);
    co_await monitor.restoreIfNeeded();
    check(monitor.sid() == running && monitor.isOnItsWay(),
          u"restore: the account's own running training is found though another account's session is the last "
          u"remembered"_s);

    monitor.forgetAll();
    const std::shared_ptr<StubHold> hold = engine.holdNext(u"GET"_s, u"/api/train/status"_s);
    engine.setAccount(u"A"_s);
    QCoro::Task<bool> look = monitor.restoreIfNeeded();
    const bool came = co_await arrived(hold);
    // The sign-out, while the status read of the first remembered session is held.
    monitor.forgetAll();
    co_await letGo(hold);
    co_await std::move(look);
    check(came && !monitor.sid() && !monitor.isOnItsWay() && !monitor.status(),
          u"restore: a look for the running training that was on its way at the sign-out puts nothing on the "
          u"watch"_s);
    monitor.forgetAll();
}
