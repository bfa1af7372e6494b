#include "platform/ReopenService.h"

#include "core/AppPaths.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(ReopenServiceName, DependsOnTheSupportFolderAndIsAValidBusName)
{
    const QString a = ReopenService::serviceName(s("rariz.kivo.vavad"), s("/home/u/.local/share/KIVO Vavad"));
    const QString b = ReopenService::serviceName(s("rariz.kivo.vavad"), s("/tmp/selfcheck"));
    EXPECT_EQ(a, ReopenService::serviceName(s("rariz.kivo.vavad"), s("/home/u/.local/share/KIVO Vavad")));
    EXPECT_NE(a, b);
    const QRegularExpression busName(s(R"(^[A-Za-z_-][A-Za-z0-9_-]*(\.[A-Za-z_-][A-Za-z0-9_-]*)+$)"));
    EXPECT_TRUE(busName.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(a.startsWith(s("rariz.kivo.vavad.")));
}

TEST(ReopenServiceName, NoBusMeansTheLaunchRuns)
{
    ReopenService service;
    EXPECT_EQ(service.claimOn(s("rariz.kivo.vavad.sx"), s("not-connected")),
              ReopenService::Outcome::NoBus);
}

TEST_F(PrivateBus, SecondLaunchForwardsTheReopenToTheFirst)
{
    const QString name = ReopenService::serviceName(s("rariz.kivo.vavad"), s("/tmp/support"));
    ReopenService first;
    int reopens = 0;
    QObject::connect(&first, &ReopenService::reopenRequested, [&] { ++reopens; });
    ASSERT_EQ(first.claimOn(name, connect(s("first")).name()), ReopenService::Outcome::Registered);

    ReopenService second;
    EXPECT_EQ(second.claimOn(name, connect(s("second")).name()), ReopenService::Outcome::Forwarded);
    EXPECT_EQ(reopens, 1);

    // Another support folder is another application.
    ReopenService other;
    EXPECT_EQ(other.claimOn(ReopenService::serviceName(s("rariz.kivo.vavad"), s("/tmp/other")), connect(s("third")).name()),
              ReopenService::Outcome::Registered);
}

TEST_F(PrivateBus, ASecondLaunchHandsItsTextToTheFirstsServicesEntry)
{
    const QString name = ReopenService::serviceName(s("rariz.kivo.vavad"), AppPaths::supportDir());
    ReopenService first;
    QStringList texts;
    int reopens = 0;
    QObject::connect(&first, &ReopenService::rewriteSelectionRequested, [&](const QString& text) { texts << text; });
    QObject::connect(&first, &ReopenService::reopenRequested, [&] { ++reopens; });
    ASSERT_EQ(first.claimOn(name, connect(s("first")).name()), ReopenService::Outcome::Registered);

    // The real executable, as the desktop's Services entry starts it: the text on its input.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("DBUS_SESSION_BUS_ADDRESS"), address());
    env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    second.setProcessEnvironment(env);
    second.start(s(KIVO_BUNDLE_DIR "/bin/kivo-vavad"), {s("--rewrite-selection")});
    ASSERT_TRUE(second.waitForStarted(5000));
    second.write(QStringLiteral("words from ünother program\n").toUtf8());
    second.closeWriteChannel();
    // The call is answered from this event loop, so it must run while the launch waits.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished(5000);
    }
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(texts, QStringList{s("words from ünother program\n")});
    EXPECT_EQ(reopens, 0);

    // Forwarded from code the same way.
    ReopenService third;
    EXPECT_EQ(third.claimOn(name, connect(s("third")).name(), s("more")), ReopenService::Outcome::Forwarded);
    EXPECT_EQ(texts.last(), s("more"));
}

TEST_F(PrivateBus, AHolderThatDoesNotAnswerLetsTheLaunchRun)
{
    const QString name = ReopenService::serviceName(s("rariz.kivo.vavad"), s("/tmp/mute"));
    QDBusConnection holder = connect(s("holder"));
    ASSERT_TRUE(holder.registerService(name));

    ReopenService late;
    EXPECT_EQ(late.claimOn(name, connect(s("late")).name()), ReopenService::Outcome::Unanswered);
}

} // namespace
