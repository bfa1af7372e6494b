#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the event loop, so that they end the application
// through its orderly shutdown instead of killing it mid-write. The handler only writes the
// signal's number into a pipe (all a handler may safely do); the event loop reads it.
//
// One instance per process; its destructor gives both signals back their default action.
// Handlers, unlike a blocked signal mask, are reset by exec, so spawned children are unaffected.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The handlers are in place.
    bool active() const { return m_active; }

    // "SIGTERM", "SIGINT", else "signal " + the number.
    static QString name(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};
