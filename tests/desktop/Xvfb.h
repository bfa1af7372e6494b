#pragma once

#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>

#include <csignal>
#include <sys/prctl.h>

// A private X server for one test, on a display number the server picks itself (-displayfd),
// with a screen of the size given, stopped when the object goes. Every X connection to it must be
// closed before that.
class Xvfb
{
public:
    static constexpr QSize usualScreen{1024, 768};

    explicit Xvfb(QSize screen = usualScreen)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_problem = QStringLiteral("no X server binary (Xvfb) on this machine");
            return;
        }
        m_server.setProgram(program);
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // A test that crashes must not leave its server running.
        m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start();
        if (!m_server.waitForStarted(startLimitMs)) {
            m_problem = QStringLiteral("Xvfb did not start");
            return;
        }
        while (!m_server.canReadLine() && m_server.waitForReadyRead(startLimitMs)) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty()) {
            m_problem = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return;
        }
        m_display = ':' + number;
    }

    ~Xvfb()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(startLimitMs)) {
                m_server.kill();
                m_server.waitForFinished(startLimitMs);
            }
        }
    }

    // Empty when the server could not be started; `problem` says why.
    const QByteArray& display() const { return m_display; }
    const QString& problem() const { return m_problem; }
    bool missing() const { return m_problem.startsWith(QStringLiteral("no X server")); }

private:
    static constexpr int startLimitMs = 10000;
    QProcess m_server;
    QByteArray m_display;
    QString m_problem;
};
