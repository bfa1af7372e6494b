#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One application per user and support folder: the first launch owns a name on the session bus
// and answers "Reopen" there; a later launch with the same support folder asks it to reopen
// and ends. Which launch may run is the support folder's lock's business (InstanceLock); the
// bus only carries the "Reopen".
class ReopenService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "rariz.kivo.vavad.Application")

public:
    enum class Outcome {
        Registered,  // this process owns the name and answers "Reopen"
        Forwarded,   // another process owns it and was asked to reopen; this one should end
        Unanswered,  // another process owns it but did not answer; this one runs anyway
        NoBus,       // no session bus; this process runs
    };

    static constexpr QLatin1StringView objectPath{"/rariz/kivo/vavad"};
    static constexpr QLatin1StringView interfaceName{"rariz.kivo.vavad.Application"};

    // The bundle identifier plus a digest of the support folder, so that runs with a separate
    // support folder (tests, self-check runs) never meet the user's own application.
    static QString serviceName(const QString& bundleID, const QString& supportDir);

    explicit ReopenService(QObject* parent = nullptr);

    Outcome claim(const QString& serviceName, QDBusConnection bus = QDBusConnection::sessionBus());

    // The log line that says what `claim` found.
    static QString logLine(Outcome outcome, const QString& serviceName);

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Reopen();

signals:
    void reopenRequested();

private:
    QString m_connectionName;
};
