// Running the bundle's tool script: the answer on the last non-empty line, and the time limit
// against children that will not end.
#include "aiconnect/AIConnectFixture.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace AIConnectTesting;
using namespace std::chrono_literals;

namespace {

// Two optionals are nested: the outer one tells whether the task ended within 60 seconds, the
// inner one holds the tool's answer. The 60 seconds exceed each limit passed to the tool, so the
// tool's own limit takes effect first. A run that never ends fails the expectation and then looks
// like no answer.
std::optional<QJsonObject> run(const QString& tool, const QStringList& args = {},
                               std::optional<QByteArray> input = std::nullopt, double seconds = 30.0)
{
    const std::optional<std::optional<QJsonObject>> done = TestSupport::runTask(
        AIConnect::runTool(systemPython(), tool, args, std::move(input), seconds), 60s);
    EXPECT_TRUE(done.has_value()) << "the run never ended";
    return done.value_or(std::nullopt);
}

} // namespace

TEST(AIConnectTool, TheAnswerIsTheJsonObjectOnTheLastNonEmptyLine)
{
    ScriptFolder scripts;
    // Only the last non-empty line counts. After "trailing blank" the two empty lines are skipped
    // and the object is found, but in "log after answer" the line "done" decides and the valid
    // object before it is not searched for. An array is valid JSON but no object, so it gives no
    // answer either.
    const struct
    {
        const char* name;
        QByteArray body;
        std::optional<QJsonObject> answer;
    } cases[] = {
        {"progress", "print('packing'); print('still'); print('{\"ok\": true, \"bytes\": 7}')",
         QJsonObject{{u"ok"_s, true}, {u"bytes"_s, 7}}},
        {"trailing blank", "print('{\"ok\": false}'); print(); print()", QJsonObject{{u"ok"_s, false}}},
        {"log after answer", "print('{\"ok\": true}'); print('done')", std::nullopt},
        {"array", "print('[1, 2]')", std::nullopt},
        {"nothing", "pass", std::nullopt},
        {"not utf-8", "import sys; sys.stdout.buffer.write(b'{\"ok\": \"\\xff\"}\\n')", std::nullopt},
        {"stderr only", "import sys; print('{\"ok\": true}', file=sys.stderr)", std::nullopt},
        {"exit status ignored", "import sys; print('{\"why\": \"x\"}'); sys.exit(3)", QJsonObject{{u"why"_s, u"x"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(scripts.write(u"tool.py"_s, c.body)), c.answer);
    }
}

TEST(AIConnectTool, TheInputArrivesWholeAndTheArgumentsFollowTheFlags)
{
    ScriptFolder scripts;
    // The script reports what reached it: the byte count of its input, its arguments without the
    // script path, and the interpreter flags in effect.
    const QString tool = scripts.write(u"echo.py"_s,
                                       "import json, sys\n"
                                       "data = sys.stdin.buffer.read()\n"
                                       "print(json.dumps({'size': len(data), 'argv': sys.argv[1:],\n"
                                       "                  'isolated': sys.flags.isolated, 'utf8': sys.flags.utf8_mode}))\n");
    // 3 MiB, or 3145728 bytes, is far more than a pipe holds at once, so the input arrives whole
    // only if writing goes on while the child reads.
    const QByteArray big(3 * 1024 * 1024, 'x');
    const std::optional<QJsonObject> answer = run(tool, {u"--read"_s, u"/a b/c.mcpb"_s}, big);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(u"size"_s).toInteger(), big.size());
    // The path with a space must stay a single argument.
    EXPECT_EQ(answer->value(u"argv"_s).toVariant().toStringList(), (QStringList{u"--read"_s, u"/a b/c.mcpb"_s}));
    EXPECT_EQ(answer->value(u"isolated"_s).toInt(), 1);
    EXPECT_EQ(answer->value(u"utf8"_s).toInt(), 1);

    // No input: standard input is closed at once, so a reader of it sees the end.
    const std::optional<QJsonObject> none = run(tool);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->value(u"size"_s).toInt(), 0);
}

TEST(AIConnectTool, AnInterpreterThatCannotStartGivesNoAnswer)
{
    // Called directly because run() always uses the system's Python. The task has to end, with the
    // outer optional set and the inner one empty, even though there is input that no process will
    // read.
    const std::optional<std::optional<QJsonObject>> done = TestSupport::runTask(
        AIConnect::runTool(u"/nonexistent/python3.14"_s, u"/nonexistent/tool.py"_s, {}, QByteArray("{}"), 30.0));
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->has_value());
}

TEST(AIConnectTool, AChildThatIgnoresTerminationIsKilledAtTheLimit)
{
    ScriptFolder scripts;
    // SIGTERM is ignored, so only SIGKILL ends this child. The output is flushed because a killed
    // process loses what is still buffered; "working" therefore arrives as the last line and hides
    // the valid answer before it.
    const QString tool = scripts.write(u"hang.py"_s,
                                       "import signal, sys, time\n"
                                       "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                       "print('{\"ok\": true}', flush=True)\n"
                                       "print('working', flush=True)\n"
                                       "while True: time.sleep(1)\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(tool, {}, std::nullopt, 0.5), std::nullopt) << "its last line is not an answer";
    // Leaves room for the wait between the two signals, yet stays far below the 60 seconds after
    // which run() gives up.
    EXPECT_LT(clock.elapsed(), 15'000);
}

TEST(AIConnectTool, AGrandchildHoldingTheOutputDoesNotHoldTheRun)
{
    ScriptFolder scripts;
    const QString pidFile = scripts.dir.filePath(u"grandchild.pid"_s);
    // The grandchild inherits standard output and keeps the pipe open for 120 seconds after its
    // parent has exited. A run that waited for the end of the output, and not for the exit of the
    // child, would hang on it.
    const QString tool = scripts.write(u"spawn.py"_s,
                                       "import subprocess, sys\n"
                                       "child = subprocess.Popen([sys.executable, '-c', 'import time; time.sleep(120)'])\n"
                                       "open(sys.argv[1], 'w').write(str(child.pid))\n"
                                       "print('{\"ok\": true}', flush=True)\n");
    QElapsedTimer clock;
    clock.start();
    // The limit of 20 seconds lies above the 15 allowed below, so a run that ended only through
    // its limit would fail the time check.
    EXPECT_EQ(run(tool, {pidFile}, std::nullopt, 20.0), (QJsonObject{{u"ok"_s, true}}));
    EXPECT_LT(clock.elapsed(), 15'000) << "the run waited for the grandchild";
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int pid = file.readAll().toInt();
    // The grandchild outlives the run and is ended here. An unreadable number converts to 0, and
    // kill with pid 0 would signal the test's own process group.
    if (pid > 0)
        ::kill(pid, SIGKILL);
}
