#pragma once

#include "core/AppConfig.h"
#include "engine/APIError.h"
#include "engine/EngineAnswer.h"
#include "engine/ServerLayout.h"
#include "engine/TransportError.h"
#include "engine/answers/AccountInfo.h"
#include "engine/answers/BrowserSignInStatus.h"
#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/GuideInfo.h"
#include "engine/answers/HistoryPage.h"
#include "engine/answers/InboxItem.h"
#include "engine/answers/JobResult.h"
#include "engine/answers/KPAssembled.h"
#include "engine/answers/KPSchema.h"
#include "engine/answers/KPStoredValues.h"
#include "engine/answers/OnbPieceResult.h"
#include "engine/answers/OnbSession.h"
#include "engine/answers/SplitPlan.h"
#include "engine/answers/StatusSnapshot.h"
#include "engine/answers/TrainStatus.h"

#include <QCoroTask>
#include <QElapsedTimer>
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
    // Unique among the clients of this process, never reused: a client made where a freed one
    // lived is still told apart from it.
    quint64 serial() const { return m_serial; }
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

    // An answer this large is parsed, and read into its type, off the GUI thread.
    static bool isLarge(const EngineAnswer& answer);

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
    const quint64 m_serial;
    int m_resolvedMockPort = defaultMockPort;
    bool m_refusedSome = false;
    [[maybe_unused]] QSet<int> m_refusedPorts;   // each passed-over port is logged once

public:
    // =========================================================================================
    // Endpoints. Each endpoint file (BackendRewrite.cpp, BackendHistory.cpp, ...) appends its
    // declarations below this line and defines them in its own file.
    // =========================================================================================

    // --- Model and rewrite jobs (BackendRewrite.cpp) ------------------------------------------

    // Any answer counts: whether the model is loaded is learned from the status.
    QCoro::Task<void> load();
    QCoro::Task<void> unload();
    // The answer's "warm"; none on every failure. Never throws.
    QCoro::Task<std::optional<QString>> warmOnOpen(QString lang);
    // Every refusal, and an unreadable plan, is "status_error_generic" with the status.
    QCoro::Task<SplitPlan> plan(qint64 units, QString lang, QString form);
    // Job starts return the id of the job to follow.
    QCoro::Task<QString> rewrite(QString text, QString lang, std::optional<QString> form);
    QCoro::Task<QString> again(QString id);
    QCoro::Task<QString> resume(QString id);
    // `revert` lets the engine drop hand corrections the redo would overwrite.
    QCoro::Task<QString> redo(QString id, std::optional<int> part, bool revert);
    QCoro::Task<void> cancel(QString id);
    // A 200 answer always reads (an unreadable one as state "error").
    QCoro::Task<JobResult> result(QString id);
    QCoro::Task<void> saveOutput(QString id, QString text);
    QCoro::Task<void> setProfile(QString sid);

    // --- History and inbox (BackendHistory.cpp) -----------------------------------------------
    // A refusal is an empty page, false or none; only failures before an answer throw.

    QCoro::Task<HistoryPage> historyPage();
    QCoro::Task<bool> clearHistory();
    // `toKeep`: the application is quitting and keeps the text for its next start, which the
    // engine tells the text's sender.
    QCoro::Task<std::optional<InboxItem>> takeInbox(bool toKeep = false);

    // --- Account (BackendAccount.cpp) ---------------------------------------------------------
    // Sign-in calls send the UI language as "locale".

    QCoro::Task<void> accountBrowserStart();
    QCoro::Task<BrowserSignInStatus> accountBrowserStatus();
    QCoro::Task<void> accountBrowserCancel();
    QCoro::Task<void> accountLogout();
    QCoro::Task<AccountInfo> account();
    QCoro::Task<void> accountSignup(QString email);
    QCoro::Task<void> accountVerify(QString email, QString code);

    // --- Onboarding sessions (BackendOnboarding.cpp) ------------------------------------------

    // The task catalogue as it came; every refusal is "status_error_generic" with the status.
    QCoro::Task<QJsonObject> onbTasks(QString lang);
    QCoro::Task<QString> onbStart(QString lang);
    QCoro::Task<OnbSession> onbSession(QString sid);
    QCoro::Task<void> onbUse(QString sid, QString use);
    QCoro::Task<OnbSession> onbRoute(QString sid, QString route);
    // Always sends all six keys; a missing scene or material goes as JSON null.
    QCoro::Task<OnbPieceResult> onbPiece(QString sid, QString task, std::optional<int> scene,
                                         std::optional<QString> material, QString text, int sec);

    // --- Uploads and masking (BackendUploads.cpp) ---------------------------------------------

    // `paste` goes as "paste" only when given; an import of pasted text sends no paths.
    QCoro::Task<OnbSession> onbImport(QString sid, QStringList paths, std::optional<QString> paste);
    QCoro::Task<OnbSession> onbImportRemove(QString sid, qint64 n);
    // The whole choice of senders, sorted by the caller.
    QCoro::Task<OnbSession> onbImportSenders(QString sid, QStringList pick);
    // How many places of the material hold the word.
    QCoro::Task<qint64> onbMaskFind(QString sid, QString word);
    // "keep", "unkeep", "word_add", "word_remove"; "k" goes only when a kind is given.
    QCoro::Task<OnbSession> onbMask(QString sid, QString op, QString word, std::optional<QString> kind);

    // --- Training and guide (BackendTraining.cpp) ---------------------------------------------

    // Unset flags are left out of the body, never sent as false.
    QCoro::Task<void> train(QString sid, bool useStored, bool retry);
    // 404 is a status of its own with state "none"; only "onb_account_loading" is taken over.
    QCoro::Task<TrainStatus> trainStatus(QString sid);
    // None on every failure; never throws.
    QCoro::Task<std::optional<GuideInfo>> guide(bool refresh);

    // --- File rewriting (BackendFiles.cpp) ----------------------------------------------------

    // "paths" and "lang", and "plan_id" whenever one is given (the empty one too).
    static QJsonObject filesPlanBody(const QStringList& paths, const QString& lang,
                                     const std::optional<QString>& planID);
    QCoro::Task<FilesPlan> filesPlan(QStringList paths, QString lang, std::optional<QString> planID);
    // Returns the HTTP status, whatever it is; throws only when no answer came.
    QCoro::Task<int> filesPlanCancel(QString planID);
    // "paths" and "lang", then "suffix" and "suffix_partial" each only when given.
    static QJsonObject filesStartBody(const QStringList& paths, const QString& lang,
                                      const std::optional<QString>& suffix,
                                      const std::optional<QString>& suffixPartial);
    QCoro::Task<void> filesStart(QStringList paths, QString lang, std::optional<QString> suffix,
                                 std::optional<QString> suffixPartial);
    QCoro::Task<FilesJob> filesJob();
    QCoro::Task<void> filesCancel();
    QCoro::Task<void> filesClear();

    // --- Key points (BackendKeypoints.cpp) ----------------------------------------------------
    // The reads give none on a refusal; only failures before an answer throw.

    QCoro::Task<std::optional<KPSchema>> kpSchema(std::optional<QString> use);
    QCoro::Task<std::optional<KPStoredValues>> kpValuesPage();
    // The HTTP status of the answer, 0 without one. Never throws. "owner" always goes, null
    // when there is none.
    QCoro::Task<int> kpValuesSave(KPValues values, std::optional<QString> owner);
    QCoro::Task<std::optional<KPAssembled>> kpAssemble(std::optional<QString> use, QMap<QString, QString> values);

private:
    // A POST whose 200 answer is a whole session (route, import and masking calls).
    QCoro::Task<OnbSession> onbSessionPost(QString path, QJsonObject body, std::chrono::milliseconds timeout);

    // A 200 answer that the reader accepts, as its value; anything else is the answer's refusal
    // (code 200 when the reader refused it).
    template <typename T>
    static T accepted(const EngineAnswer& answer, std::optional<T> (*read)(const QJsonValue&))
    {
        if (answer.ok()) {
            if (std::optional<T> value = read(answer.json.value_or(QJsonValue())))
                return std::move(*value);
        }
        throw refusal(answer);
    }

public:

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
    // A `stop` object that goes ends the probe at once, unanswered.
    static QCoro::Task<std::optional<Found>> probe(int port, std::optional<QString> key, QObject* stop = nullptr);
    // Ends a search that is on its way at once: its probes end unanswered and it finds nothing.
    // The quit calls it, so that no probe is left waiting when the event loop stops.
    void cancelSearch();
    // The lowest port among the engines this run may use.
    static std::optional<int> choose(const QList<Found>& found, bool testBuild, bool mock);
    // The port a port file holds: decimal digits with white space around, 1024 to 65535.
    static std::optional<int> readPortFile(const QString& path);
    // Removes the other port files beside `ownPortFile` ("server-<pid>.port") whose port is not
    // held by the process they are named after or a child of it, as an application and its
    // engine that ended together (a killed session, a power cut) leave theirs; the names removed.
    static QStringList removeStalePortFiles(const QString& ownPortFile);
    // Starts the engine child with its output appended to "server.out". Throws APIError for a
    // missing key, interpreter or script, ProcessError for a folder, file or launch failure.
    // The event loop runs while the child starts (at most `spawnStartLimit`).
    QCoro::Task<void> spawn();
    // A held child that has ended (embedded layout): drop it, its port and its output handle.
    void forgetDeadChild();
    // POST "/api/quit" (3 s) to the engine in use; logs the outcome, never fails.
    QCoro::Task<void> sendQuit();
    // Waits for the own child to end, terminates it after `seconds`, then waits 2 s more.
    QCoro::Task<void> waitForSpawnedExit(double seconds);
    // A child is held and still runs.
    bool childRunning() const;
    // A child that still runs, has named no port and was started longer ago than
    // `firstPortLimit`: it may wait for good on something at its start.
    bool childOverdue() const;
    // Kills the child (a child waiting in a system call may never see a request to end); the
    // poll then finds it ended.
    void killChild();
    // "server.out" in the state folder.
    QString serverOutPath() const;

    static constexpr std::chrono::seconds defaultFirstPortLimit{30};
    // How long a spawned child may take to name its port; tests shorten it.
    std::chrono::milliseconds firstPortLimit = defaultFirstPortLimit;

    static constexpr std::chrono::seconds probeTimeout{1};
    static constexpr std::chrono::seconds quitTimeout{3};
    static constexpr std::chrono::milliseconds exitLookInterval{100};
    static constexpr std::chrono::seconds terminateGrace{2};
    static constexpr std::chrono::seconds spawnStartLimit{30};

private:
    // The probes of a search end when this goes: a child, so it goes after every QPointer to
    // this client is cleared, and a resumed search sees the client gone.
    QObject* m_searchStop = new QObject(this);
    quint64 m_searchGeneration = 0;
    std::unique_ptr<QFile> m_outHandle;
    qint64 m_childPid = 0;   // kept: a process that ended reports no id
    QElapsedTimer m_childStarted;

public:
};
