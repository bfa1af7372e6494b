#pragma once

// What a walk shows when the application did not write the log line it waits for: what the
// application wrote so far on its standard error and in its log, and where each of its threads
// stands, as a debugger finds them. Without that, a start that stalls on a loaded machine leaves
// nothing to read.
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace Desktop {

// Every thread's stack of the running process `pid`, as gdb prints them; when there are none, a
// line that says what stood in the way (no gdb, an attach the system refused).
inline QString threadStacks(qint64 pid)
{
    using namespace Qt::StringLiterals;
    const QString gdb = QStandardPaths::findExecutable(u"gdb"_s);
    if (gdb.isEmpty())
        return u"(no stacks: gdb is not on this machine; scripts/setup --test installs it)"_s;
    QProcess debugger;
    // The symbols on this machine only, never a download.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DEBUGINFOD_URLS"_s);
    debugger.setProcessEnvironment(env);
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(gdb, {u"-batch"_s, u"-nx"_s, u"-p"_s, QString::number(pid), u"-ex"_s, u"thread apply all bt"_s});
    // Reading the symbols of a sanitizer-built application on a loaded machine takes its time.
    constexpr int debuggerLimitMs = 120000;
    const bool finished = debugger.waitForFinished(debuggerLimitMs);
    if (!finished) {
        debugger.kill();
        debugger.waitForFinished();
    }
    const QString said = QString::fromLocal8Bit(debugger.readAll()).trimmed();
    if (!said.contains(u"\n#0 "_s) && !said.startsWith(u"#0 "_s))
        return (finished ? u"(no stacks: gdb could not read the process; the system may refuse ptrace here): "_s
                         : u"(no stacks: gdb did not finish in 120 s): "_s)
            + said;
    return said;
}

// The log shows what `written` looks for within `limit`; else a failure that names `what` and
// shows the application's standard error (`said`, so far) and log so far, and its threads' stacks
// while it still runs.
inline ::testing::AssertionResult appWrites(const QProcess& app, const QByteArray& said, const LogTail& log,
                                            const QString& what, const std::function<bool()>& written,
                                            std::chrono::milliseconds limit)
{
    using namespace Qt::StringLiterals;
    if (TestSupport::waitUntil(written, limit))
        return ::testing::AssertionSuccess();
    const auto orNothing = [](const QString& text) { return text.trimmed().isEmpty() ? u"(nothing)"_s : text; };
    const bool running = app.state() == QProcess::Running;
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return ::testing::AssertionFailure()
        << "the application wrote " << what.toStdString() << " to its log within " << seconds << " s"
        << (running ? "" : " and is no longer running") << ".\nIts standard error so far:\n"
        << orNothing(QString::fromUtf8(said)).toStdString() << "\nIts log so far:\n"
        << orNothing(log.lines().join(u'\n')).toStdString() << "\nIts threads:\n"
        << (running ? threadStacks(app.processId()) : u"(none: it ended)"_s).toStdString();
}

} // namespace Desktop
