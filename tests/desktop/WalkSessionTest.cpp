// A walk's desktop session is its own whatever the caller has: the screen reader's session bus,
// the accessibility bus it launches and the registry on it keep their sockets in the walk's own
// runtime folder, and none of them carries the caller's runtime folder, buses, display, X
// authority or session manager. Started from a person's desktop terminal, walks that took the
// caller's runtime folder shared one accessibility bus socket there, and each took another's
// registry.
//
// CTest runs this once more under a caller's session of its own (desktop/caller_session.py),
// whose runtime folder must hold nothing of the walk's afterwards.
#include "ScreenReader.h"
#include "support/FileMode.h"
#include "support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The caller's session, when caller_session.py made one: its runtime folder, which every one of
// its values names, and its display.
struct CallersSession
{
    QString folder = qEnvironmentVariable("KIVO_TEST_CALLERS_RUNTIME_DIR");
    QString display = qEnvironmentVariable("KIVO_TEST_CALLERS_DISPLAY");
};

// The environment a process started with.
QProcessEnvironment environmentOf(uint pid)
{
    QProcessEnvironment env;
    for (const QByteArray& entry : TestSupport::readFile(u"/proc/%1/environ"_s.arg(pid)).split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            env.insert(QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return env;
}

// What of the caller's session an environment holds, its variables one after another.
std::string callersIn(const QProcessEnvironment& env, const CallersSession& caller)
{
    QStringList out;
    for (const QString& name : env.keys()) {
        if (name.startsWith(u"KIVO_TEST_CALLERS_"_s))
            continue;
        const QString value = env.value(name);
        if ((!caller.folder.isEmpty() && value.contains(caller.folder))
            || (!caller.display.isEmpty() && name == u"DISPLAY"_s && value == caller.display))
            out << name + u'=' + value;
    }
    return out.join(u' ').toStdString();
}

TEST(WalkSession, TheScreenReadersBusesAndRegistryAreTheWalksOwn)
{
    const CallersSession caller;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtime.toStdString(), QDir(TestSupport::tempRoot()).filePath(u"runtime"_s).toStdString());
    EXPECT_EQ(TestSupport::modeOf(runtime), 0700u);
    EXPECT_EQ(callersIn(QProcessEnvironment::systemEnvironment(), caller), "")
        << "the test process keeps the caller's session";
    for (const char* name :
         {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER"})
        EXPECT_FALSE(qEnvironmentVariableIsSet(name)) << name << " reaches the test process";

    Desktop::ScreenReader reader;
    if (!reader.problem().isEmpty())
        GTEST_SKIP() << qPrintable(reader.problem());
    ASSERT_TRUE(reader.registryProblem().isEmpty()) << qPrintable(reader.registryProblem());
    EXPECT_TRUE(reader.busAddress().startsWith(u"unix:path="_s + runtime + u'/'))
        << "the accessibility bus is not in the walk's runtime folder: " << qPrintable(reader.busAddress());

    // Each process of the session, found by the bus name it holds: the session bus, the
    // accessibility bus's launcher, that bus and its registry.
    const QDBusConnection session = QDBusConnection::connectToBus(reader.sessionAddress(), u"walk-session"_s);
    const QDBusConnection a11y = QDBusConnection::connectToBus(reader.busAddress(), u"walk-a11y"_s);
    const std::pair<const QDBusConnection*, QString> holders[] = {{&session, u"org.freedesktop.DBus"_s},
                                                                  {&session, u"org.a11y.Bus"_s},
                                                                  {&a11y, u"org.freedesktop.DBus"_s},
                                                                  {&a11y, u"org.a11y.atspi.Registry"_s}};
    for (const auto& [bus, name] : holders) {
        const QDBusReply<uint> pid = bus->interface()->servicePid(name);
        ASSERT_TRUE(pid.isValid()) << qPrintable(name) << ": " << qPrintable(pid.error().message());
        const QProcessEnvironment env = environmentOf(pid.value());
        EXPECT_EQ(env.value(u"XDG_RUNTIME_DIR"_s).toStdString(), runtime.toStdString()) << qPrintable(name);
        EXPECT_EQ(callersIn(env, caller), "") << qPrintable(name) << " has the caller's session";
    }
    QDBusConnection::disconnectFromBus(u"walk-session"_s);
    QDBusConnection::disconnectFromBus(u"walk-a11y"_s);

    // No accessibility bus of the walk's in the caller's runtime folder (caller_session.py also
    // finds anything else the walk left there).
    if (!caller.folder.isEmpty()) {
        EXPECT_FALSE(QDir(caller.folder).exists(u"at-spi"_s)) << "the walk's accessibility bus is in the caller's folder";
    }
}

} // namespace
