#include "core/AppPaths.h"
#include "core/NativeLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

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
    NativeLog::flush();

    const QStringList lines = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threads * perThread);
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

} // namespace
