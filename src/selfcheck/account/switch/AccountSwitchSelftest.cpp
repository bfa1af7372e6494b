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

void running(const QString& table)
{
    StepLog::running(u"account switch: "_s + table);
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
        SavedOnbDefaults::putBack(*left);
        NativeLog::write(u"accountselftest: the onboarding defaults an earlier run kept are put back"_s);
    }
    const QMap<QString, QString> saved = SavedOnbDefaults::take();
    const QString savedLang = model.writingLang();
    const auto savedQuestion = onboarding.confirmNewSession;
    SavedOnbDefaults::keep(saved);
    clearKeys();
    if (savedLang != selftestLang)
        model.setWritingLang(selftestLang);
    StubEngineProtocol::registerClass();
    engine.reset();
    model.setBackendForSelftest(stubClient());

    running(u"store"_s);
    storeTable();
    clearKeys();
    running(u"monitor"_s);
    monitorTable();
    running(u"restore"_s);
    co_await restoreTable(engine);
    clearKeys();
    // The walk's second half, on the upload route, names itself where it begins.
    running(u"walk with sessions and pieces"_s);
    co_await flow(engine);
    clearKeys();
    running(u"another use"_s);
    co_await anotherUse(engine);
    clearKeys();
    running(u"closed route"_s);
    co_await closedRouteTable(engine);
    clearKeys();
    running(u"trigger"_s);
    triggerTable();
    running(u"English floors"_s);
    englishFloorsTable();
    running(u"sign-in gate"_s);
    co_await gateTable(engine);
    clearKeys();
    running(u"account loading"_s);
    co_await loadingTable(engine);
    clearKeys();
    running(u"history"_s);
    co_await historyTable(engine);
    running(u"kp values"_s);
    co_await kpValuesTable(engine);
    running(u"panes"_s);
    panesTable();

    model.ingestStatusForSelftest(std::nullopt);
    model.setTab(AppModel::Tab::Rewrite);
    onboarding.confirmNewSession = savedQuestion;
    onboarding.leftTab();
    onboarding.forgetForSelftest();
    TrainingMonitor::shared().forgetAll();
    model.setBackendForSelftest(nullptr);
    StubEngineProtocol::unregisterClass();
    SavedOnbDefaults::putBack(saved);
    SavedOnbDefaults::drop();
    if (savedLang != selftestLang)
        model.setWritingLang(savedLang);
    co_return outcome;
}
