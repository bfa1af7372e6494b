#pragma once

// A real browser for the sign-in tests: headless Chromium driven by support/headless_browser.py,
// started before the application asks for a sign-in, as a person's browser runs before the
// engine's opener hands it an address. `opener()` is the program to give the engine as the
// person's browser ("BROWSER"): it hands its address to this browser. Every process of the run
// ends with this object, in every path.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <optional>

#include <signal.h>
#include <unistd.h>

class HeadlessBrowser
{
public:
    // How long its processes may take to go once killed, and how often they are looked for.
    static constexpr std::chrono::milliseconds endLimit{5000};
    static constexpr std::chrono::milliseconds endPoll{50};
    // How long the check of what the machine has may take, on a loaded one too.
    static constexpr std::chrono::milliseconds checkLimit{30000};

    // What this machine lacks for a run (the browser, its driver, Selenium), a line each, with
    // where each was looked for; empty when it has it all, or when the check itself could not
    // run: then the run goes ahead and fails with the driver's own error.
    static QString missing()
    {
        QProcess check;
        check.start(QStringLiteral(KIVO_SYSTEM_PYTHON), {QStringLiteral("-B"), script(), QStringLiteral("--missing")});
        if (!check.waitForFinished(static_cast<int>(checkLimit.count())) || check.exitCode() != 0)
            return {};
        return QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    }

    explicit HeadlessBrowser(const QString& email)
    {
        const QDir folder(m_dir.path());
        QFile opener(openerPath());
        if (opener.open(QIODevice::WriteOnly)) {
            // A temporary folder's name holds no quote.
            const QByteArray part = "'" + folder.filePath(QStringLiteral("address.part")).toLocal8Bit() + "'";
            const QByteArray whole = "'" + folder.filePath(QStringLiteral("address")).toLocal8Bit() + "'";
            opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" > " + part + " && exec mv " + part + " " + whole + "\n");
            opener.close();
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        m_driver.start(QStringLiteral(KIVO_SYSTEM_PYTHON),
                       {QStringLiteral("-B"), script(), m_dir.path(), email});
        if (m_driver.waitForStarted())
            m_session = m_driver.processId();
    }

    ~HeadlessBrowser() { end(); }

    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    QString openerPath() const { return QDir(m_dir.path()).filePath(QStringLiteral("opener")); }
    bool running() const { return m_driver.state() != QProcess::NotRunning; }
    QString errors() { return QString::fromUtf8(m_driver.readAllStandardError()); }

    // What the driver printed once it ended: {"address", "page"} and "error" when it failed.
    QJsonObject report()
    {
        m_out += m_driver.readAllStandardOutput();
        return QJsonDocument::fromJson(m_out.trimmed()).object();
    }

    // Kills the driver's session, then whatever still names the run's folder (the browser's
    // crash handlers leave the session), until none is left or the limit passes.
    void end()
    {
        if (running()) {
            if (m_session > 0)
                ::kill(-static_cast<pid_t>(m_session), SIGKILL);
            m_driver.kill();
            m_driver.waitForFinished(static_cast<int>(endLimit.count()));
        }
        const QDeadlineTimer deadline(endLimit);
        for (QStringList left = leftovers(); !left.isEmpty() && !deadline.hasExpired(); left = leftovers()) {
            for (const QString& line : left)
                ::kill(static_cast<pid_t>(line.section(u' ', 0, 0).toLongLong()), SIGKILL);
            QThread::msleep(static_cast<unsigned long>(endPoll.count()));
        }
    }

    // The live processes of the run, each as its id and command line.
    QStringList leftovers() const
    {
        QStringList out;
        const QByteArray folder = m_dir.path().toLocal8Bit();
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : entries) {
            bool number = false;
            const qint64 pid = name.toLongLong(&number);
            if (!number || pid == ::getpid())
                continue;
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QByteArray command = file.readAll();
            // Empty for an ended process that its parent has not reaped yet.
            if (command.isEmpty())
                continue;
            if (command.contains(folder) || (m_session > 0 && ::getsid(static_cast<pid_t>(pid)) == m_session))
                out << name + u' ' + QString::fromLocal8Bit(command.replace('\0', ' ')).trimmed();
        }
        return out;
    }

private:
    static QString script() { return QStringLiteral(KIVO_SOURCE_DIR "/tests/support/headless_browser.py"); }

    QTemporaryDir m_dir;
    QProcess m_driver;
    QByteArray m_out;
    // The driver makes a session of its own at once, whose id is the driver's.
    qint64 m_session = 0;
};
