/*
 * Checks that launch steps are kept in order with their times and written as one line, and that an
 * environment variable switches them on.
 */
#include "core/LaunchSteps.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LaunchSteps, OnItKeepsEachStepInOrderAndWritesThemAsOneLine)
{
    LaunchSteps steps(true);
    steps.mark("main");
    steps.mark("window-found");
    ASSERT_EQ(steps.steps().size(), 2);
    // Two marks may fall within the same microsecond, so equal times are allowed.
    EXPECT_LE(steps.steps()[0].micros, steps.steps()[1].micros);
    const QString line = steps.line();
    const QRegularExpression form(u"^launch: steps on the monotonic clock in µs: main=(\\d+) window-found=(\\d+)$"_s);
    const QRegularExpressionMatch match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    EXPECT_EQ(match.captured(1).toLongLong(), steps.steps()[0].micros);
}

TEST(LaunchSteps, TheEnvironmentSwitchTurnsThemOnAndOffTheyKeepNothing)
{
    const QByteArray name = "KIVO_VAVAD_LAUNCH_STEPS";
    const QByteArray before = qgetenv(name);
    // An unset variable and an empty one both read as an empty array, so this flag is needed to
    // restore the right one.
    const bool wasSet = qEnvironmentVariableIsSet(name);
    // An empty value here means the variable is removed.
    for (const auto& [value, on] : {std::pair{QByteArray(), false}, {QByteArray("1"), true}}) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
        LaunchSteps steps;
        EXPECT_EQ(steps.on(), on);
        steps.mark("main");
        EXPECT_EQ(steps.steps().size(), on ? 1 : 0);
    }
    if (wasSet)
        qputenv(name, before);
    else
        qunsetenv(name);
}
