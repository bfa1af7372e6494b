// The desktop walks' own check of how the application ends: a child that writes a sanitizer's
// report to its standard error, as a sanitizer-built application does on a fault, fails the
// walk whatever status it ends with; one that ends as a quit does passes.
#include "AppEnd.h"

#include <QProcess>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The failures the check adds for a child that writes `said` to its standard error and ends
// with `status`.
QStringList failuresOf(const QByteArray& said, int status)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        QProcess child;
        Desktop::watchTheEnd(child);
        child.start(QStringLiteral(KIVO_SYSTEM_PYTHON),
                    {u"-c"_s, u"import sys; sys.stderr.write(sys.argv[1]); sys.exit(int(sys.argv[2]))"_s,
                     QString::fromUtf8(said), QString::number(status)});
        child.waitForFinished(15000);
    }
    QStringList out;
    for (int i = 0; i < results.size(); ++i)
        out << QString::fromStdString(results.GetTestPartResult(i).message());
    return out;
}

} // namespace

TEST(DesktopWalkEnd, ASanitizersReportFailsTheWalkWhateverTheStatus)
{
    const QByteArray logged = "[2026-01-05 10:00:00] quit: shutdown complete, terminating\n";
    const QList<QByteArray> reports{
        "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n",
        "==4242==ERROR: LeakSanitizer: detected memory leaks\n",
        "src/model/AppModelPoll.cpp:216:9: runtime error: signed integer overflow\n",
        "SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s).\n",
    };
    for (const QByteArray& report : reports) {
        for (const int status : {0, 1}) {
            SCOPED_TRACE(report.toStdString() + " status " + std::to_string(status));
            const QStringList failures = failuresOf(logged + report + "    #0 0x4a1b2c in main\n", status);
            ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
            EXPECT_TRUE(failures[0].contains(u"on a sanitizer's report:\n"_s + QString::fromUtf8(report)))
                << failures[0].toStdString();
            EXPECT_TRUE(failures[0].contains(u"#0 0x4a1b2c in main"_s)) << failures[0].toStdString();
        }
    }
}

TEST(DesktopWalkEnd, AnEndAsAQuitPassesAndAnyOtherStatusFails)
{
    const QByteArray said = "[2026-01-05 10:00:00] selfcheck: no AddressSanitizer: report expected here\n";
    EXPECT_EQ(failuresOf(said, 0), QStringList());
    const QStringList failures = failuresOf(said, 3);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(u"with exit status 3 instead of as a quit does"_s)) << failures[0].toStdString();
}
