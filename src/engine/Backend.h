#pragma once

#include "app/AppConfig.h"
#include "engine/APIError.h"
#include "engine/EngineAnswer.h"
#include "engine/ServerLayout.h"
#include "engine/StatusSnapshot.h"
#include "engine/TransportError.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The application's one client of the engine. It lives on the GUI thread: every method starts
// there and every coroutine resumes there.
//
// Failures of every call: APIError when nothing could be sent (key "status_error_generic",
// code 0) or when the engine refused (its "error" key, else "status_error_generic", and the HTTP
// status); TransportError when no answer came at all.
//
// Coroutines take their arguments by value and touch no field of the client after their first
// suspension, so a client that goes while a call is out harms nothing.
class Backend : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultMockPort = 8951;
    static constexpr qint64 mockPortLowest = 1024;
    static constexpr qint64 mockPortHighest = 65500;
    // Ports searched from a first port; a mock port keeps this far from the configured one.
    static constexpr int sweepWidth = 20;

    static constexpr std::chrono::seconds submitTimeout{15};
    static constexpr std::chrono::seconds accountTimeout{30};
    static constexpr std::chrono::seconds statusTimeout{3};

    static constexpr QStringView keyHeader = u"X-KIVO-Vavad-Key";

    // Resolves the layout from the settings and reads or makes the shared key. Sends nothing.
    Backend(AppConfig config, bool mock, QObject* parent = nullptr);
    // The same with a layout the caller resolved (self-check runs and tests).
    Backend(AppConfig config, bool mock, ServerLayout layout, QObject* parent = nullptr);
    ~Backend() override;

    const AppConfig& config() const { return m_config; }
    bool mock() const { return m_mock; }
    const ServerLayout& layout() const { return m_layout; }
    const std::optional<QString>& authKey() const { return m_authKey; }
    std::optional<int> port() const { return m_port; }
    // The engine child this client spawned; it stays set after the child ended until forgotten.
    QProcess* process() const { return m_process.get(); }
    quint64 serverGeneration() const { return m_serverGeneration; }
    int resolvedMockPort() const { return m_resolvedMockPort; }
    bool refusedSome() const { return m_refusedSome; }

    // The first port of a mock run: 8951, or an override from 1024 to 65500 that lies at least
    // `sweepWidth` from `portStart`. A refused override is logged through `log`.
    static int resolveMockPort(std::optional<qint64> override, int portStart,
                               const std::function<void(const QString&)>& log);

    // The ports of a sweep from `first`: up to `sweepWidth` of them, only real ports (1..65535).
    static QList<int> sweepPorts(qint64 first);

    // Takes a port into use; sends nothing.
    void adopt(int port);

    // --- Layout rules -------------------------------------------------------------------------

    // The user's own application passes no keychain service; a test build passes an inherited
    // test-family name or "rariz.kivo.vavad.api.test". Changes `env` in place.
    static std::optional<QString> applyKeychainService(QProcessEnvironment& env, bool personsApp);
    // Whether this run may use a running engine with these status values.
    static bool uses(const std::optional<QString>& tokenStore, const std::optional<QString>& engine, bool testBuild,
                     bool mock);
    // A development engine started after another was passed over keeps its state in `folder`.
    static std::optional<QString> ownStateEnv(QProcessEnvironment& env, bool refusedSome, bool development,
                                              const QString& folder);

    // --- Query values -------------------------------------------------------------------------

    // UTF-8 percent-encoding that leaves only Unicode letters, marks and digits as they are. A
    // lone surrogate cannot be encoded and is sent as U+FFFD, never raw.
    static QString encodeQueryValue(QStringView value);
    // `path` + "?" + name=value pairs joined by "&", each value encoded; names go as given.
    static QString withQuery(const QString& path, const QList<QPair<QString, QString>>& items);

    // --- Engine status ------------------------------------------------------------------------

    // GET "/api/status": a refusal is always "status_error_generic" with the status.
    QCoro::Task<StatusSnapshot> status(QString lang, bool unsent);

protected:
    // --- The one call shape -------------------------------------------------------------------

    // Sends one request to the engine in use and returns its HTTP answer, whatever the status.
    // Throws APIError ("status_error_generic", 0) when nothing can be sent: no port, an address
    // that does not form, or in the embedded layout a spawned engine that is not running.
    // Throws TransportError when no HTTP answer came. `body` set makes a POST, else a GET.
    QCoro::Task<EngineAnswer> call(QString pathAndQuery, std::optional<QJsonObject> body,
                                   std::chrono::milliseconds timeout);
    QCoro::Task<EngineAnswer> get(QString pathAndQuery, std::chrono::milliseconds timeout);
    QCoro::Task<EngineAnswer> post(QString path, QJsonObject body, std::chrono::milliseconds timeout);

    // The refusal an answer stands for: its "error" when that is a string, else
    // "status_error_generic"; code = the status; no reverts.
    static APIError refusal(const EngineAnswer& answer);

    // A job start: status 200 with a string "id" (the empty one too). A refusal carries the
    // answer's "reverts" as a part range.
    QCoro::Task<QString> submit(QString path, QJsonObject body);
    // Status 200 whatever the body; returns the parsed answer, none for an empty or non-JSON body.
    QCoro::Task<std::optional<QJsonValue>> expectOK(QString path, QJsonObject body,
                                                    std::chrono::milliseconds timeout);
    // Account changes: status 200 unless "ok" reads as false (false or 0); 200 when it does.
    QCoro::Task<void> expectAccountOK(QString path, QJsonObject body);

    // What a successful spawn does with its child.
    void holdProcess(std::unique_ptr<QProcess> child);

private:
    AppConfig m_config;
    bool m_mock = false;
    ServerLayout m_layout;
    std::optional<QString> m_authKey;
    std::optional<int> m_port;
    std::unique_ptr<QProcess> m_process;
    quint64 m_serverGeneration = 0;
    int m_resolvedMockPort = defaultMockPort;
    bool m_refusedSome = false;
    QSet<int> m_refusedPorts;

public:
    // =========================================================================================
    // Endpoints. Each endpoint file (BackendRewrite.cpp, BackendHistory.cpp, ...) appends its
    // declarations below this line and defines them in its own file.
    // =========================================================================================

    // --- Engine process (BackendProcess.cpp) ---------------------------------------------------

    // An engine that answered a probe.
    struct Found
    {
        int port = 0;                       // the probed port, never one named in the answer
        std::optional<QString> tokenStore;
        std::optional<QString> engine;
        friend bool operator==(const Found&, const Found&) = default;
    };

    // The port of an engine to use: the own child's port file (embedded layout) or the lowest
    // acceptable port of a 20-port sweep (development layout); none otherwise.
    QCoro::Task<std::optional<int>> findRunning();
    // GET "/api/status" on one port, without key or guard, 1 s. Given a key, answers none unsent.
    static QCoro::Task<std::optional<Found>> probe(int port, std::optional<QString> key);
    // The lowest port among the engines this run may use.
    static std::optional<int> choose(const QList<Found>& found, bool testBuild, bool mock);
    // The port a port file holds: decimal digits with white space around, 1024 to 65535.
    static std::optional<int> readPortFile(const QString& path);
    // Starts the engine child with its output appended to "server.out". Throws APIError for a
    // missing key, interpreter or script, ProcessError for a folder, file or launch failure.
    void spawn();
    // A held child that has ended (embedded layout): drop it, its port and its output handle.
    void forgetDeadChild();
    // POST "/api/quit" (3 s) to the engine in use; logs the outcome, never fails.
    QCoro::Task<void> sendQuit();
    // Waits for the own child to end, terminates it after `seconds`, then waits 2 s more.
    QCoro::Task<void> waitForSpawnedExit(double seconds);
    // A child is held and still runs.
    bool childRunning() const;
    // "server.out" in the state folder.
    QString serverOutPath() const;

    static constexpr std::chrono::seconds probeTimeout{1};
    static constexpr std::chrono::seconds quitTimeout{3};
    static constexpr std::chrono::milliseconds exitLookInterval{100};
    static constexpr std::chrono::seconds terminateGrace{2};

private:
    std::unique_ptr<QFile> m_outHandle;
    qint64 m_childPid = 0;   // kept: a process that ended reports no id

public:
};
