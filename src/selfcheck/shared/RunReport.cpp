/*
 * Turns a list of failures into log lines and an exit status. The finish step builds both from the
 * same list, so the summary and the status agree.
 */
#include "selfcheck/shared/RunReport.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QStringList RunReport::lines(const QString& prefix, const QStringList& failures)
{
    QStringList out;
    out.reserve(failures.size() + 1);
    for (const QString& text : failures)
        out.append(prefix + u"FAIL "_s + text);
    // Two failures give two FAIL lines and then "FAIL (2)", three lines in all.
    out.append(failures.isEmpty() ? prefix + u"PASS"_s
                                  : prefix + u"FAIL ("_s + QString::number(failures.size()) + u")"_s);
    return out;
}

int RunReport::exitStatus(const QStringList& failures)
{
    return failures.isEmpty() ? 0 : 1;
}

// The texts are taken by value because the coroutine may suspend at the engine stop and outlive
// the caller's arguments.
QCoro::Task<int> RunReport::finish(QString prefix, QStringList failures, Ending ending)
{
    const QStringList report = lines(prefix, failures);
    for (const QString& line : report)
        NativeLog::write(line);
    if (ending.stopEngine) {
        // A stop that fails still ends the run with its report already written.
        QCoro::Task<void> stop = ending.stopEngine();
        co_await DetachedTask::guarded(prefix + u"engine stop"_s, std::move(stop));
    }
    // Comes after the stop, so lines logged while stopping are drained too, and before the exit.
    NativeLog::flush();
    const int status = exitStatus(failures);
    if (ending.exit)
        ending.exit(status);
    else
        QCoreApplication::exit(status);
    co_return status;
}
