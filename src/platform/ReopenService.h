#pragma once

#include <QObject>
#include <QString>

#include <optional>

// One application per user and support folder: the first launch owns a name on the session bus
// and answers "Reopen" and "rewriteSelection" there; a later launch with the same support folder
// hands its request (reopen, or a text to rewrite) to it and ends. Which launch may run is the
// support folder's lock's business (InstanceLock); the bus only carries the requests.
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

    // On the session bus. A later launch forwards `text` to "rewriteSelection" when given, else
    // asks for "Reopen".
    Outcome claim(const QString& serviceName, const std::optional<QString>& text = std::nullopt);
    // Answers "Reopen" under the name when it is free, and never hands over to the copy that
    // holds it (then: Unanswered). For runs that must go on whatever else is running.
    Outcome serve(const QString& serviceName);
    // The same as `claim` on the bus connection of that name (one the caller made; tests use a bus of
    // their own).
    Outcome claimOn(const QString& serviceName, const QString& connectionName,
                    const std::optional<QString>& text = std::nullopt);

    // The log line that says what `claim` found.
    static QString logLine(Outcome outcome, const QString& serviceName);

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Reopen();
    // The Services entry: a text another program hands over for a rewrite.
    Q_SCRIPTABLE void rewriteSelection(const QString& text);

signals:
    void reopenRequested();
    void rewriteSelectionRequested(const QString& text);

private:
    QString m_connectionName;
};
