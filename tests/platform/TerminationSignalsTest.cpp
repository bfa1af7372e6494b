/*
 * Raises real signals in the test process and checks that they leave the object as Qt signals once
 * the event loop runs, in the order raised, and that destroying the object brings back the default
 * action. A second test fixes the texts for signal numbers.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TerminationSignals, SignalsArriveOnTheEventLoopInOrder)
{
    QList<int> received;
    {
        TerminationSignals signals_;
        ASSERT_TRUE(signals_.active());
        QObject::connect(&signals_, &TerminationSignals::received, [&](int n) { received.append(n); });
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        // Nothing is delivered from inside the handler.
        EXPECT_TRUE(received.isEmpty());
        // Ends at the second delivery or after five seconds, so a lost signal fails the comparison
        // below instead of hanging the test.
        QDeadlineTimer deadline(5000);
        while (received.size() < 2 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));

    // Gone again: the default actions are back.
    struct sigaction current = {};
    // With a null new action, sigaction just reports the current one.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST(TerminationSignals, Names)
{
    EXPECT_EQ(TerminationSignals::name(SIGTERM), QStringLiteral("SIGTERM"));
    EXPECT_EQ(TerminationSignals::name(SIGINT), QStringLiteral("SIGINT"));
    EXPECT_EQ(TerminationSignals::name(SIGHUP), QStringLiteral("signal 1"));
}

} // namespace
