/*
 * Ends a self-check run as a failure. finishRun() queues a zero timer; the first one to fire
 * starts endProcess() as a detached task, which hands the failure and the engine stop to
 * RunReport::finish().
 */
#include "selfcheck/NotBuiltYet.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "selfcheck/RunReport.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> stopEngine()
{
    co_await AppModel::shared().shutdown();
}

QCoro::Task<void> endProcess(QString prefix)
{
    RunReport::Ending ending;
    ending.stopEngine = stopEngine;
    QStringList failures{u"not built yet"_s};
    co_await RunReport::finish(std::move(prefix), std::move(failures), std::move(ending));
}

} // namespace

void NotBuiltYet::finishRun(const QString& prefix)
{
    QTimer::singleShot(0, qApp, [prefix] {
        // Several runs may end together; the first one ends the process for all.
        static bool ending = false;
        if (ending) {
            NativeLog::write(prefix + u"FAIL not built yet"_s);
            NativeLog::write(prefix + u"FAIL (1)"_s);
            return;
        }
        // Set before the task starts, so a run that fires while shutdown is awaited only logs.
        ending = true;
        DetachedTask::start(u"not-built-yet exit"_s, endProcess(prefix));
    });
}
