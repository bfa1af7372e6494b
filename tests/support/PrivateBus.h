#pragma once

// A private session bus for one test alone, stopped at the end, with named connections to it.
// Its socket lives in a folder of the test's own, so nothing of it stays behind in /tmp.
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The bus daemon itself, for a test that holds it beside other fixtures. `address()` is empty
// when no daemon could be started.
class SessionBusDaemon
{
public:
    SessionBusDaemon()
    {
        if (!m_socketDir.isValid())
            return;
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:dir=") + m_socketDir.path()});
        m_daemon.start();
        if (!m_daemon.waitForStarted(limitMs))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(limitMs)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    ~SessionBusDaemon()
    {
        // Asked to stop, the daemon removes its socket; killed only when it does not.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(limitMs)) {
                m_daemon.kill();
                m_daemon.waitForFinished(limitMs);
            }
        }
    }

    SessionBusDaemon(const SessionBusDaemon&) = delete;
    SessionBusDaemon& operator=(const SessionBusDaemon&) = delete;

    bool started() const { return m_daemon.state() != QProcess::NotRunning; }
    const QString& address() const { return m_address; }

private:
    static constexpr int limitMs = 5000;
    // Made before the daemon and removed after it has stopped.
    QTemporaryDir m_socketDir;
    QProcess m_daemon;
    QString m_address;
};

class PrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bus = std::make_unique<SessionBusDaemon>();
        if (!m_bus->started())
            GTEST_SKIP() << "dbus-daemon is not available";
        ASSERT_FALSE(m_bus->address().isEmpty());
    }

    void TearDown() override
    {
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_bus.reset();
    }

    const QString& address() const { return m_bus->address(); }

    QDBusConnection connect(const QString& name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(address(), name);
    }

private:
    std::unique_ptr<SessionBusDaemon> m_bus;
    QStringList m_connections;
};
