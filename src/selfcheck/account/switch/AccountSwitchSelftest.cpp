/*
 * Runs the account-switch tables one after another on the application's shared model, onboarding
 * and monitor, with a stub engine giving the answers. Before the first table run() sets aside the
 * stored onboarding defaults, the writing language and the new-session question, and after the
 * last it puts them back. The tables report through check(), which writes to one static outcome
 * that run() resets at its start and returns at its end, so two runs must not overlap.
 */
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "core/AppConfig.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/account/switch/SavedOnbDefaults.h"
#include "selfcheck/shared/StepLog.h"
#include "selfcheck/shared/StubEngine.h"
#include "selfcheck/shared/StubEngineProtocol.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QDir>

using namespace Qt::StringLiterals;

AccountSwitchSelftest::Outcome AccountSwitchSelftest::outcome;

namespace {

const QString selftestLang = u"ja"_s;

void clearKeys()
{
    SavedOnbDefaults::clear();
}

template <typename Table>
decltype(auto) named(const QString& table, Table&& body)
{
    // The step's own return value is handed on, so a table that is a coroutine gives its task to
    // the caller, who has to co_await it.
    return StepLog::step(u"account switch: "_s + table, std::forward<Table>(body));
}

} // namespace

std::unique_ptr<Backend> AccountSwitchSelftest::stubClient()
{
    AppConfig config;
    config.researchRoot = QDir::tempPath();
    config.portStart = AppConfig::defaultPortStart;
    config.gpuLimitGB = AppConfig::defaultGpuLimitGB;
    auto client = std::make_unique<Backend>(config, true);
    client->adopt(StubEngine::port);
    return client;
}

void AccountSwitchSelftest::check(bool holds, const QString& text)
{
    // Counted whether it holds or not: three checks with one broken give checks = 3 and one
    // failure.
    ++outcome.checks;
    if (!holds)
        outcome.failures.append(u"switch: "_s + text);
}

QCoro::Task<AccountSwitchSelftest::Outcome> AccountSwitchSelftest::run()
{
    outcome = Outcome{};
    AppModel& model = AppModel::shared();
    StubEngine& engine = StubEngine::shared();
    Onboarding& onboarding = Onboarding::shared();

    // A run that was killed midway left the user's store emptied: its keeping file puts it back.
    if (const auto left = SavedOnbDefaults::leftBehind()) {
        // Has to come before take(), which would otherwise save the emptied store as the user's
        // own values.
        SavedOnbDefaults::putBack(*left);
        NativeLog::write(u"accountselftest: the onboarding defaults an earlier run kept are put back"_s);
    }
    const QMap<QString, QString> saved = SavedOnbDefaults::take();
    const QString savedLang = model.writingLang();
    const auto savedQuestion = onboarding.confirmNewSession;
    // Written before clearKeys() empties the store, so that a run killed from here on leaves
    // something for leftBehind() to find.
    SavedOnbDefaults::keep(saved);
    clearKeys();
    if (savedLang != selftestLang)
        model.setWritingLang(selftestLang);
    StubEngineProtocol::registerClass();
    engine.reset();
    model.setBackendForSelftest(stubClient());

    named(u"store"_s, [&] { storeTable(); });
    clearKeys();
    named(u"monitor"_s, [&] { monitorTable(); });
    co_await named(u"restore"_s, [&] { return restoreTable(engine); });
    clearKeys();
    // The walk's second half, on the upload route, names itself where it begins.
    co_await named(u"walk with sessions and pieces"_s, [&] { return flow(engine); });
    clearKeys();
    co_await named(u"another use"_s, [&] { return anotherUse(engine); });
    clearKeys();
    co_await named(u"closed route"_s, [&] { return closedRouteTable(engine); });
    clearKeys();
    named(u"trigger"_s, [&] { triggerTable(); });
    named(u"English floors"_s, [&] { englishFloorsTable(); });
    co_await named(u"sign-in gate"_s, [&] { return gateTable(engine); });
    clearKeys();
    co_await named(u"account loading"_s, [&] { return loadingTable(engine); });
    clearKeys();
    co_await named(u"history"_s, [&] { return historyTable(engine); });
    co_await named(u"kp values"_s, [&] { return kpValuesTable(engine); });
    named(u"panes"_s, [&] { panesTable(); });

    model.ingestStatusForSelftest(std::nullopt);
    model.setTab(AppModel::Tab::Rewrite);
    onboarding.confirmNewSession = savedQuestion;
    onboarding.leftTab();
    onboarding.forgetForSelftest();
    TrainingMonitor::shared().forgetAll();
    // The model lets go of its stub client before the stub protocol is unregistered.
    model.setBackendForSelftest(nullptr);
    StubEngineProtocol::unregisterClass();
    SavedOnbDefaults::putBack(saved);
    // Dropped only once the values are back: a run killed between the two calls leaves the file,
    // and the next run puts the same values back again.
    SavedOnbDefaults::drop();
    if (savedLang != selftestLang)
        model.setWritingLang(savedLang);
    co_return outcome;
}
