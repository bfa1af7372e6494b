#pragma once

#include "engine/answers/BrowserSignInStatus.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Backend;
class TaskHandle;

// The browser sign-in: asks the engine to open the browser on the account service's sign-in page,
// then reads the engine's sign-in status once a poll interval until the sign-in is accepted,
// fails, is dropped or is put away. It reaches the engine only through its transport.
//
// Stale work is recognised by the generation alone: every start, effective cancel and start-over
// raises it, and each task compares it after every wait.
class SignInFlow : public QObject
{
    Q_OBJECT

public:
    enum class Step { Start, Waiting };

    // The three engine calls. Start and status throw APIError on a refusal (TransportError when
    // no answer came); cancel never throws.
    struct Transport {
        std::function<QCoro::Task<void>()> start;
        std::function<QCoro::Task<BrowserSignInStatus>()> status;
        std::function<QCoro::Task<void>()> cancel;

        // Over the engine client that `client` gives at each call (none: start and status fail
        // with "status_error_generic", cancel sends nothing).
        static Transport backend(std::function<Backend*()> client);
    };

    using Sleep = std::function<QCoro::Task<void>(std::chrono::nanoseconds)>;

    // Time between two status reads; the first read comes one interval after the wait begins.
    static constexpr std::chrono::nanoseconds defaultPollInterval = std::chrono::seconds(1);
    // The tenth failed status read in a row ends the wait.
    static constexpr int failedReadLimit = 10;

    // Self-check runs shorten the interval and put it back.
    static std::chrono::nanoseconds pollInterval();
    static void setPollInterval(std::chrono::nanoseconds interval);

    explicit SignInFlow(Transport transport, QObject* parent = nullptr);

    // The application's one flow, over the app model's engine client.
    static SignInFlow& shared();

    Step step() const { return m_step; }
    // A start request is on its way to the engine.
    bool sending() const { return m_sending; }
    // Copy key of the last refusal or failure.
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    quint64 generation() const { return m_generation; }
    bool canStart() const { return !m_sending && m_step == Step::Start; }

    const Transport& transport() const { return m_transport; }
    void setTransport(Transport transport) { m_transport = std::move(transport); }

    // Asks the engine to open the browser and, when it agrees, waits for the sign-in. Also the
    // waiting step's "open the browser again".
    void start();
    // Puts a wait or a pending request away and tells the engine.
    void cancel();
    // Back to the start step unconditionally; a new sign-in episode begins.
    void startOver();
    // At the quit: each poll's sleep ends now and its poll with it, so that none is left asleep
    // past the event loop's end. The step stays as it is.
    void endWaits();

    // Called once per accepted browser sign-in. Replaceable.
    std::function<void()> onSignedIn;
    // How the poll waits; tests replace it so no real time passes. An interrupted or failed sleep
    // counts as a finished one. Empty: the poll's own sleep, which endWaits() cuts short.
    Sleep sleep;

signals:
    void changed();

private:
    bool isCurrent(quint64 generation) const;
    void endWait(std::optional<QString> errorKey, bool keepErrorKey);

    static QCoro::Task<void> request(QPointer<SignInFlow> self, quint64 generation);
    static QCoro::Task<void> poll(QPointer<SignInFlow> self, quint64 generation);
    static QCoro::Task<void> sendCancel(Transport transport);

    Step m_step = Step::Start;
    bool m_sending = false;
    std::optional<QString> m_errorKey;
    Transport m_transport;
    quint64 m_generation = 0;
    // The sleeps of the polls still running.
    std::vector<std::weak_ptr<TaskHandle>> m_sleeps;
};
