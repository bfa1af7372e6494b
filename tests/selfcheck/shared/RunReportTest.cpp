#include "selfcheck/shared/RunReport.h"

#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The log file's lines as they are on disk at this moment, without waiting for the log thread:
// what a process that ended right now would leave behind.
QStringList linesOnDisk(qint64 from)
{
    QFile file(LogTail::path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(from);
    QStringList out;
    const QStringList raw = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : raw)
        out << line.mid(line.indexOf(u"] "_s) + 2);
    return out;
}

qint64 logSize()
{
    NativeLog::flush();
    QFile file(LogTail::path());
    return file.exists() ? file.size() : 0;
}

struct Ended
{
    std::optional<int> status;
    QStringList onDisk;          // the log file when the exit was called
    QStringList events;          // stop and exit, in order
};

Ended finishWith(const QString& prefix, const QStringList& failures, bool withStop, bool stopThrows = false)
{
    Ended ended;
    const qint64 from = logSize();
    RunReport::Ending ending;
    if (withStop) {
        ending.stopEngine = [&ended, stopThrows]() -> QCoro::Task<void> {
            ended.events << u"stop"_s;
            if (stopThrows)
                throw std::runtime_error("the engine would not stop");
            co_return;
        };
    }
    ending.exit = [&ended, from](int status) {
        ended.events << u"exit"_s;
        ended.status = status;
        ended.onDisk = linesOnDisk(from);
    };
    const std::optional<int> returned = TestSupport::runTask(RunReport::finish(prefix, failures, ending));
    EXPECT_EQ(returned, ended.status);
    return ended;
}

} // namespace

TEST(RunReport, LinesAndStatusForEachShapeOfFailureList)
{
    struct Case
    {
        QStringList failures;
        QStringList lines;
        int status;
    };
    const QList<Case> cases{
        {{}, {u"accountselftest: PASS"_s}, 0},
        {{u"flow: starts 2"_s}, {u"accountselftest: FAIL flow: starts 2"_s, u"accountselftest: FAIL (1)"_s}, 1},
        // Texts that look like report lines themselves go out unchanged, in order.
        {{u"flow: a FAIL [x]"_s, u"files: one"_s, u"files: (two)"_s},
         {u"accountselftest: FAIL flow: a FAIL [x]"_s, u"accountselftest: FAIL files: one"_s,
          u"accountselftest: FAIL files: (two)"_s, u"accountselftest: FAIL (3)"_s},
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReport::lines(u"accountselftest: "_s, c.failures), c.lines);
        EXPECT_EQ(RunReport::exitStatus(c.failures), c.status);
    }
}

TEST(RunReport, FinishWritesTheReportDrainsTheLogThenExits)
{
    const Ended failed = finishWith(u"v2selftest: "_s, {u"planted wrong expectation"_s}, false);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.events, QStringList{u"exit"_s});
    // The last failure line and the summary are in the file by the time the process would end.
    EXPECT_EQ(failed.onDisk,
              (QStringList{u"v2selftest: FAIL planted wrong expectation"_s, u"v2selftest: FAIL (1)"_s}));

    const Ended passed = finishWith(u"shots: "_s, {}, false);
    EXPECT_EQ(passed.status, 0);
    EXPECT_EQ(passed.onDisk, QStringList{u"shots: PASS"_s});
}

TEST(RunReport, EngineStopComesAfterTheSummaryAndAFailingStopStillEndsTheRun)
{
    const Ended stopped = finishWith(u"v3selftest: "_s, {}, true);
    EXPECT_EQ(stopped.events, (QStringList{u"stop"_s, u"exit"_s}));
    EXPECT_EQ(stopped.status, 0);
    ASSERT_FALSE(stopped.onDisk.isEmpty());
    EXPECT_EQ(stopped.onDisk.constFirst(), u"v3selftest: PASS"_s);

    const Ended broken = finishWith(u"standalone-selftest: "_s, {u"x"_s}, true, true);
    EXPECT_EQ(broken.events, (QStringList{u"stop"_s, u"exit"_s}));
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.onDisk.contains(u"standalone-selftest: FAIL (1)"_s));
}
