// The desktop walks' own check of a start that stalls: a stand-in application that writes its
// first log line and then waits before its hot keys fails the walk's start with what it wrote on
// its standard error and in its log, and with its threads' stacks, its waiting frame among them;
// without a debugger, or when it cannot attach, the failure says so instead of a stack.
#include "AppOnDesktop.h"
#include "support/InEnvironment.h"

#include <gtest/gtest-spi.h>

namespace {

using namespace Desktop;

class StalledStart : public AppOnDesktop
{
protected:
    // The failures `startApp` gives for the stand-in, which it waits for a short while.
    QStringList startFailures(LogTail& log)
    {
        appProgram = QStringLiteral(KIVO_TEST_STALLEDSTART);
        appLineLimit = 3s;
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            startApp(1, log);
        }
        QStringList out;
        for (int i = 0; i < results.size(); ++i)
            out << QString::fromStdString(results.GetTestPartResult(i).message());
        return out;
    }
};

TEST_F(StalledStart, TheWalkShowsTheApplicationsOutputAndWhereEachOfItsThreadsStands)
{
    LogTail log;
    const QStringList failures = startFailures(log);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    const QString& said = failures[0];
    EXPECT_TRUE(said.contains(u"wrote no line \"hotkey: RegisterEventHotKey paste=…\" to its log within 3 s"_s))
        << said.toStdString();
    const qsizetype error = said.indexOf(u"Its standard error so far:\n"_s);
    const qsizetype logged = said.indexOf(u"Its log so far:\n"_s);
    const qsizetype threads = said.indexOf(u"Its threads:\n"_s);
    ASSERT_TRUE(error >= 0 && error < logged && logged < threads) << said.toStdString();
    EXPECT_TRUE(said.mid(error, logged - error).contains(u"stalled start: on standard error before the hot keys"_s))
        << said.toStdString();
    EXPECT_TRUE(said.mid(logged, threads - logged).contains(u"\nlaunch: a stand-in that stops before its hot keys"_s))
        << said.toStdString();
    // Its main thread waits in its own frame; the log's thread waits beside it.
    const QString stacks = said.mid(threads);
    EXPECT_TRUE(stacks.contains(u" holdsTheStart () at "_s)) << said.toStdString();
    EXPECT_GE(stacks.count(u"\nThread "_s), 2) << said.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << "the debugger did not leave the application running";
}

TEST_F(StalledStart, WithoutADebuggerOrAnAttachTheWalkSaysWhyThereIsNoStack)
{
    {
        const InEnvironment noTools("PATH", QByteArray(KIVO_SOURCE_DIR "/nothing-here"));
        LogTail log;
        const QStringList failures = startFailures(log);
        ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
        EXPECT_TRUE(failures[0].contains(
            u"Its threads:\n(no stacks: gdb is not on this machine; scripts/setup --test installs it)"_s))
            << failures[0].toStdString();
        stop(app);
    }
    // A process that is not there cannot be read: a number above any the kernel gives (2^22).
    constexpr qint64 noSuchProcess = 0x3fffffff;
    const QString stacks = threadStacks(noSuchProcess);
    EXPECT_TRUE(stacks.startsWith(u"(no stacks: gdb could not read the process"_s)) << stacks.toStdString();
}

} // namespace
