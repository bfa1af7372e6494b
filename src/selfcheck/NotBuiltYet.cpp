#include "selfcheck/NotBuiltYet.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "model/AppModel.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Stops the engine this process may have started, drains the log and ends with status 1.
QCoro::Task<void> endProcess()
{
    co_await AppModel::shared().shutdown();
    NativeLog::flush();
    QCoreApplication::exit(1);
}

} // namespace

void NotBuiltYet::finishRun(const QString& prefix)
{
    QTimer::singleShot(0, qApp, [prefix] {
        NativeLog::write(prefix + u"FAIL not built yet"_s);
        NativeLog::write(prefix + u"FAIL (1)"_s);
        // Several runs may end together; the first one ends the process for all.
        static bool ending = false;
        if (ending)
            return;
        ending = true;
        DetachedTask::start(u"not-built-yet exit"_s, endProcess());
    });
}
