/*
 * Checks the format of the native log's lines and that they reach the file whole, from many
 * threads, after the file is deleted and when a program ends at once. Writing and reaching the
 * file are separate steps, so the tests within this process call flush before they read. The last
 * test starts a helper program many times, gives each run its own support folder, and lets faultOf
 * compare the file and standard error with what was expected.
 */
#include "core/AppPaths.h"
#include "core/NativeLog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

QString logPath()
{
    return QDir(AppPaths::supportDir()).filePath(QStringLiteral("native.log"));
}

QString readLog()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(NativeLog, LineFormatIsStampAndMessage)
{
    // The dot must match line breaks too, or the message "two\nlines" would fail the pattern
    // although it is written as it stands.
    const QRegularExpression shape(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*)\n$)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    for (const QString& m : {QString(), QStringLiteral("launch: a"), QStringLiteral("two\nlines")}) {
        const auto match = shape.match(NativeLog::line(m));
        ASSERT_TRUE(match.hasMatch()) << m.toStdString();
        EXPECT_EQ(match.captured(1), m);
    }
}

TEST(NativeLog, LinesFromManyThreadsAllReachTheFileWhole)
{
    // Earlier tests in the same process may have written to this log, and their lines would upset
    // the exact count below.
    QFile::remove(logPath());
    constexpr int threads = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                NativeLog::write(QStringLiteral("test: thread %1 line %2 end").arg(t).arg(i));
        });
    }
    for (auto& w : writers)
        w.join();
    // Joining the threads only ends the calls to write; the flush is what brings the lines to the
    // file before it is read.
    NativeLog::flush();

    const QStringList lines = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threads * perThread);
    // The count alone would pass if one line were lost and another written twice. The set of
    // "thread/line" pairs must also reach 8 * 200 = 1600.
    QSet<QString> seen;
    const QRegularExpression whole(QStringLiteral(R"(^\[[^\]]+\] test: thread (\d+) line (\d+) end$)"));
    for (const QString& l : lines) {
        const auto m = whole.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        seen.insert(m.captured(1) + QLatin1Char('/') + m.captured(2));
    }
    EXPECT_EQ(seen.size(), threads * perThread);
}

TEST(NativeLog, DeletedFileIsRecreatedByTheNextLine)
{
    NativeLog::write(QStringLiteral("test: before"));
    NativeLog::flush();
    ASSERT_TRUE(QFile::remove(logPath()));
    NativeLog::write(QStringLiteral("test: after"));
    NativeLog::flush();
    const QString text = readLog();
    EXPECT_FALSE(text.contains(QStringLiteral("before")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("] test: after\n")));
}

// What went wrong in a run of the program that ends at once, if anything: a crash, a line written
// before the log stopped missing from the file, a later one in the file or not on standard error.
std::optional<QString> faultOf(QProcess& run, const QString& supportDir, const QStringList& expected,
                               const QStringList& later)
{
    // The limit is in milliseconds, so a run that hangs is reported after one minute.
    if (!run.waitForFinished(60000))
        return QStringLiteral("did not end");
    const QString err = QString::fromUtf8(run.readAllStandardError());
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("crashed or failed (status %1):\n").arg(run.exitCode()) + err;
    QFile file(QDir(supportDir).filePath(NativeLog::fileName.toString()));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no log file");
    QStringList inFile;
    for (const QString& l : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        inFile << l.section(QStringLiteral("] "), 1);
    // The threads' lines interleave differently from run to run, so both lists are compared
    // sorted; the caller has to pass expected already sorted.
    inFile.sort();
    if (inFile != expected) {
        const auto missing = std::find_if(expected.cbegin(), expected.cend(),
                                          [&](const QString& l) { return !inFile.contains(l); });
        if (missing != expected.cend())
            return QStringLiteral("%1 lines of %2 in the file; \"%3\" is not").arg(inFile.size()).arg(expected.size()).arg(*missing);
        const auto extra = std::find_if(inFile.cbegin(), inFile.cend(),
                                        [&](const QString& l) { return !expected.contains(l); });
        // If a line is merely there twice, nothing is missing and nothing is foreign, so extra is
        // at the end and the message carries an empty text.
        return QStringLiteral("\"%1\" is in the file").arg(extra == inFile.cend() ? QString() : *extra);
    }
    for (const QString& l : later) {
        // The leading "] " and the closing line break tie the match to the end of a stamp and the
        // end of a line, so a cut line does not pass.
        if (!err.contains(QStringLiteral("] ") + l + QLatin1Char('\n')))
            return QStringLiteral("\"%1\" is not on standard error").arg(l);
    }
    return std::nullopt;
}

// Programs that end right after writing from several threads, as the application and every test
// program do, again and again: the log drains and stops before the toolkit goes, so no run
// crashes, each has every line written before the stop in its file, and the lines written after
// it (in main and in the static teardown) on standard error alone.
TEST(NativeLog, AProgramEndingAtOnceKeepsEveryLineAndWritesLaterOnesToStandardErrorAlone)
{
    // 300 runs in batches of 6 make 50 batches. Keep runs a multiple of atOnce, as the inner loop
    // starts full batches.
    constexpr int runs = 300;
    constexpr int atOnce = 6;
    constexpr int threads = 4;
    constexpr int perThread = 40;
    QStringList expected;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i)
            expected << QStringLiteral("exit: thread %1 line %2").arg(t).arg(i);
    }
    expected.sort();
    const QStringList later = {QStringLiteral("exit: after the stop"), QStringLiteral("exit: in the teardown")};

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder for each run keeps the programs, which run side by side, from writing into one
    // another's log.
    const auto supportDir = [&](int n) { return QDir(root.path()).filePath(QString::number(n)); };
    for (int first = 0; first < runs; first += atOnce) {
        std::vector<std::unique_ptr<QProcess>> batch;
        for (int n = first; n < first + atOnce; ++n) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KIVO_VAVAD_SUPPORT_DIR"), supportDir(n));
            // QProcess can be neither copied nor moved, so the vector holds pointers; the
            // reference stays in use only until the next one is added.
            auto& run = batch.emplace_back(std::make_unique<QProcess>());
            run->setProcessEnvironment(env);
            run->start(QStringLiteral(KIVO_TEST_LOGATEXIT), {QString::number(threads), QString::number(perThread)});
        }
        for (int k = 0; k < atOnce; ++k) {
            const std::optional<QString> fault = faultOf(*batch[size_t(k)], supportDir(first + k), expected, later);
            if (fault) {
                // Destroying a QProcess kills a program still running, and FAIL leaves the
                // function, so the rest of the batch is given time to end first.
                for (const auto& rest : batch)
                    rest->waitForFinished(60000);
                FAIL() << "run " << first + k << ": " << fault->toStdString();
            }
        }
    }
}

} // namespace

