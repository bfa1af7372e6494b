/*
 * Runs the standalone self-check as a detached task on the shared AppModel. The run waits for a
 * backend, passes it and its layout through the engine, MCP and end checks in that order, and
 * gathers their failures in one list. A second detached task turns the list into the exit status
 * and, unless told that the shutdown has already happened, shuts the model down first.
 */
#include "selfcheck/live/StandaloneSelftest.h"

#include "core/Boot.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/shared/WaitFor.h"

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto look = 200ms;
constexpr auto clientLimit = 30s;

QCoro::Task<void> stopAndSay(bool stop, int status)
{
    if (stop)
        co_await AppModel::shared().shutdown();
    NativeLog::write(StandaloneSelftest::line(u"exiting "_s + QString::number(status)));
}

QCoro::Task<void> report(QStringList failures, bool alreadyShutDown)
{
    const int status = RunReport::exitStatus(failures);
    RunReport::Ending ending;
    // The status is worked out and captured by value beforehand, because the failures are moved
    // away on the next line.
    ending.stopEngine = [status, alreadyShutDown] { return stopAndSay(!alreadyShutDown, status); };
    co_await RunReport::finish(StandaloneSelftest::prefix.toString(), std::move(failures), std::move(ending));
}

} // namespace

QString StandaloneSelftest::line(const QString& text)
{
    return prefix.toString() + text;
}

void StandaloneSelftest::start()
{
    DetachedTask::start(u"standalone self-check"_s, run());
}

void StandaloneSelftest::finish(QStringList failures, bool alreadyShutDown)
{
    DetachedTask::start(u"standalone self-check end"_s, report(std::move(failures), alreadyShutDown));
}

QCoro::Task<void> StandaloneSelftest::run()
{
    // Taken before the first wait, so the time handed to endChecks lies before the checks.
    const QDateTime launch = QDateTime::currentDateTimeUtc();
    NativeLog::write(StandaloneSelftest::line(u"begin (mock="_s + CheckText::flag(Boot::mock()) + u")"_s));
    QStringList failures;
    AppModel& model = AppModel::shared();

    const std::function<bool()> hasClient = [&model] { return model.backend() != nullptr; };
    co_await pollFor(hasClient, clientLimit, look);
    // The poll's own answer is ignored; this fresh look decides, and a null backend ends the run
    // with the shutdown still to be done.
    Backend* client = model.backend();
    if (!client) {
        failures.append(u"no backend was created (config unreadable?)"_s);
        finish(std::move(failures), false);
        co_return;
    }
    const ServerLayout layout = client->layout();
    co_await engineChecks(client, layout, &failures);
    QStringList mcp = co_await mcpChecks(&model, layout);
    failures.append(mcp);
    co_await endChecks(client, layout, launch, &failures);
    finish(std::move(failures), true);
}
