#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <csignal>
#include <sys/prctl.h>

// A window manager (Openbox) on a test's private X server, as on a desktop: it names the active
// window and gives new windows the focus. Stopped when the object goes.
class WindowManager
{
public:
    explicit WindowManager(const QByteArray& display)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            m_problem = QStringLiteral("no window manager (openbox) on this machine; scripts/setup installs it");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // The start-up command runs once the manager has taken the screen.
        m_process.start(program, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                  QStringLiteral("echo managing")});
        if (!m_process.waitForStarted(limitMs)) {
            m_problem = QStringLiteral("openbox did not start");
            return;
        }
        // Its warnings (no menu file and the like) come on the same channel before the word.
        const QDeadlineTimer limit(limitMs);
        while (!limit.hasExpired()) {
            if (m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == "managing")
                    return;
                continue;
            }
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, limit.remainingTime()))))
                break;
        }
        m_problem = QStringLiteral("openbox did not take the screen");
    }

    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(limitMs)) {
                m_process.kill();
                m_process.waitForFinished(limitMs);
            }
        }
    }

    // Empty when it runs.
    const QString& problem() const { return m_problem; }

private:
    static constexpr int limitMs = 10000;
    QProcess m_process;
    QString m_problem;
};
