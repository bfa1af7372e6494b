#pragma once

#include "core/Strings.h"
#include "core/TaskHandle.h"
#include "core/UnitsTable.h"
#include "engine/answers/GuideInfo.h"
#include "engine/answers/OnbSession.h"
#include "engine/answers/OnbUpload.h"
#include "training/GuideRules.h"
#include "training/OnbTasks.h"
#include "training/TrainingHost.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TrainingMonitor;
template <typename T>
struct CallEnd;

// The state of the style-training tab: the one engine onboarding session it shows, the phase it
// is in, and what its screens show and bind to. One shared instance on the GUI thread; `changed()`
// follows every change of a published member.
//
// The engine owns the session; the model holds a copy of its last answer for the session plus
// the user's unsent input. `epoch` counts the sessions put away (sign-out, self-check reset):
// every flow notes it before its first engine call and stops without touching the state when it
// changed after an await.
class Onboarding : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Connecting, Unreachable, Intro, Route, Write, Upload, Done };
    static QString toText(Phase phase);

    // What the way-back row offers.
    enum class WayBack { Back, StartOver };

    // How often the connect and the clock look; tests shorten them.
    struct Timings
    {
        std::chrono::milliseconds portLook;
        std::chrono::milliseconds accountLook;
        std::chrono::milliseconds retryAfterFailure;
        std::chrono::milliseconds clock;
        std::chrono::milliseconds guideFresh;
        // Drafts are stored once the typing has paused this long.
        std::chrono::milliseconds draftPause;
        static Timings standard();
    };

    static Onboarding& shared();
    ~Onboarding() override;

    // How many times a connect waits for the engine to load the signed-in account.
    static inline int accountLoadingTries = 120;

    // What the model asks of the application; installed at start-up.
    TrainingHost host;
    Timings timings = Timings::standard();
    // The clock behind `minutes` and `pieceStarted`.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    // --- Replaceable questions ---------------------------------------------------------------

    // Asked with the question's text before a new session replaces work in progress / before a
    // topic swap once enough is written; true goes on. The application asks through its
    // presenter; the answer is awaited, and what was asked about is looked at again after it.
    using Question = std::function<QCoro::Task<bool>(QString text)>;
    Question confirmNewSession;
    Question confirmSwap;

    // --- Published state ---------------------------------------------------------------------

    Phase phase() const { return m_phase; }
    const Strings& copy() const { return m_copy; }
    const std::optional<QString>& sid() const { return m_sid; }
    const QString& lang() const { return m_lang; }
    const QString& use() const { return m_use; }
    qint64 pieces() const { return m_pieces; }
    qint64 chars() const { return m_chars; }
    qint64 target() const { return m_target; }
    double started() const { return m_started; }
    const QString& text() const { return m_text; }
    void setText(const QString& value);
    const QMap<qint64, qint64>& variants() const { return m_variants; }
    const std::optional<QString>& resumeNotice() const { return m_resumeNotice; }
    const std::optional<QString>& refusalKey() const { return m_refusalKey; }
    // "onb_account_loading" reads as "status_error_generic": the screens never show it.
    void setRefusalKey(const std::optional<QString>& key);
    bool sending() const { return m_sending; }
    qint64 tick() const { return m_tick; }
    const std::optional<QString>& route() const { return m_route; }
    const OnbUpload& upload() const { return m_upload; }
    bool useStored() const { return m_useStored; }
    qint64 minAny() const { return m_minAny; }
    bool importing() const { return m_importing; }
    const QString& pasteText() const { return m_pasteText; }
    void setPasteText(const QString& value);
    bool maskSheetOpen() const { return m_maskSheetOpen; }
    bool maskBusy() const { return m_maskBusy; }
    const std::optional<GuideInfo>& guide() const { return m_guide; }
    bool guideChecking() const { return m_guideChecking; }
    // The cloud engine's guide was asked for and has never answered: whether training can start
    // is not known, which the start card says. A local engine has no guide to ask.
    bool guideUnanswered() const;
    const std::optional<QString>& shotsSource() const { return m_shotsSource; }
    bool consentRefused() const { return m_consentRefused; }
    // The upload screen's stored-texts toggle.
    void setUseStored(bool value);
    // The masked row opens the sheet; its close button closes it.
    void setMaskSheetOpen(bool value);

    // --- Unpublished state -------------------------------------------------------------------

    int epoch() const { return m_epoch; }
    const QJsonObject& data() const { return m_data; }
    const std::optional<QString>& dataLang() const { return m_dataLang; }
    const QDateTime& pieceStarted() const { return m_pieceStarted; }
    bool connecting() const { return m_connectTask != nullptr; }
    bool clockRuns() const { return m_clockTask != nullptr; }

    // --- Session (OnboardingSession.cpp) -----------------------------------------------------

    // The main window left the style-training tab (or its close button hid the window): stops
    // the clock and saves the unsent input. The session stays.
    void leftTab();
    // Saves the unsent input (piece or paste draft) at once, without the 0.3 s wait: on leaving
    // the tab, a sign-out and the quit.
    void saveDraftNow();
    // Sign-out: saves the unsent input and puts the session on screen away.
    void forgetSession();
    // Self-check runs: puts the session and the guide answer away without saving.
    void forgetForSelftest();
    // Drops a session of another writing language; connects again while the tab shows.
    void writingLanguageChanged(const QString& code);
    // Installs the onboarding catalogue and logs its state.
    void apply(const Strings& copy);
    // The screenshot run's made-up write-phase session.
    void showWriteForSelftest(const QString& use, qint64 chars, qint64 pieces, const std::optional<QString>& lang);
    // Forgets the tasks answer read last, so the next connect reads the units afresh.
    void forgetTasksForSelftest();

    // --- Screenshot run's screens (OnboardingShots.cpp) --------------------------------------
    // Each but the task loader stops connecting and writes a made-up state of session "shots"
    // straight into the published fields; only the fields named are written.

    // The upload screen of work_mail with 46 units / 9400 characters from one file; with
    // `masked`, four found names plus `maskedMany` numbered ones and two words added by hand.
    void showUploadForSelftest(bool stored, bool checked, bool masked, int maskedMany,
                               const std::optional<QString>& source);
    // Loads the tasks of `lang` (none: the writing language); a failure is only logged.
    QCoro::Task<void> loadTasksForSelftest(std::optional<QString> lang);
    // The use list with this guide; no guide shows as one asked for and never answered.
    void showIntroForSelftest(const std::optional<GuideInfo>& guide);
    void showRouteForSelftest(const QString& use);
    // The training screen of a handed-over work_mail session.
    void showDoneForSelftest(const std::optional<QString>& route, const std::optional<GuideInfo>& guide,
                             bool answered);
    void showUnreachableForSelftest();
    const std::optional<QDateTime>& guideReadAt() const { return m_guideReadAt; }
    const std::optional<QDateTime>& guideAnsweredAt() const { return m_guideAnsweredAt; }

    // --- Connection and resume (OnbConnect.cpp) ----------------------------------------------

    // The tab is showing: starts the clock and, without a session or a running connect, a
    // connect that resumes the newest stored session of the writing language or starts one.
    void open();
    // The sign-in gate: on the cloud engine with a status that says nobody is signed in, the
    // screen waits and asks the application to open it after the next sign-in. Logs nothing.
    bool waitsForSignIn();
    // The tab has no session and the cloud engine's status says nobody is signed in: it waits
    // for a sign-in, which the screen asks for in place of a spinner. The status is the
    // application's: its screens follow the application model's changes too.
    bool signInNeeded() const;

    // --- Route (OnboardingRoute.cpp) ---------------------------------------------------------

    // Chooses the use of the session in the intro phase.
    void pick(const QString& use);
    // Chooses "write" or "upload" in the route phase; `automatic` marks the model's own choice,
    // which does not wait for another call to end.
    void chooseRoute(const QString& route, bool automatic);

    // --- Write route (OnboardingWrite.cpp) ---------------------------------------------------

    // Next: sends the piece on screen once it counts the task's minimum.
    void submit();
    bool canGoNext() const;
    // Moves the task on screen to its next topic variant; the written text stays.
    void swapTopic();
    // The editor's text changed: its draft is stored once the typing pauses.
    void textChanged();
    // A new session would drop work on screen.
    bool hasWorkInProgress() const;
    std::optional<WayBack> wayBack() const;
    // One step back when the way-back row offers `back`; sends nothing.
    void goBack();

    // --- Guide (OnboardingGuide.cpp) ---------------------------------------------------------

    // Reads the account's guide, at most once per `guideFresh` unless forced; `then` runs after
    // the next answer (at once when the stored answer is fresh enough).
    void refreshGuide(bool force, std::function<void()> then);
    // A guide read elsewhere; taken only when it says signed in.
    void noteGuide(const GuideInfo& guide);
    // Sign-out: the guide answer is forgotten.
    void forgetGuide();
    // The account keeps one style per use.
    static bool perUse(const std::optional<GuideInfo>& guide);
    // The badge of a use whose style the account already holds in the session's language.
    std::optional<QString> heldBadge(const OnbUse& use) const;
    std::optional<GuideRules::Band> band(bool trainingDone, bool trainingFailed) const;
    // The band rule itself, for any phase and guide answer; the route does not change it.
    static std::optional<GuideRules::Band> band(Phase phase, const std::optional<GuideInfo>& guide,
                                                bool trainingDone, bool trainingFailed);
    std::optional<QString> bandProgressLine() const;
    // Only writing and handing over show a progress line under the band.
    static bool hasBandProgressLine(Phase phase);
    // The written amount against the target.
    QString statusChars() const;
    // Training another use is offered: a guide answered at or after `after` allows it.
    bool offersAnotherUse(const std::optional<QDateTime>& after) const;

    // --- New sessions (OnboardingNewSession.cpp) ---------------------------------------------

    // A send, import or masking call is under way.
    bool wayBackBusy() const;
    bool canStartOver() const;
    // Trains a style for another use: a fresh session replaces the one on screen.
    void startNewSession();
    void startOver();

    // --- Training start, failure and consent (OnboardingTraining.cpp) ------------------------

    bool canAddWriting() const;
    // Back to the upload phase to add writing after a failed run.
    void addWritingAfterFailure();
    bool canRetryTraining() const;
    void reallyRetryTraining();
    // After the user agreed to the terms: a forced guide read, then the refused run again.
    void recheckConsent();
    // A forced guide read, then the refused run again once a start is allowed.
    void recheckRefusal();

    // --- Upload route (OnboardingUpload.cpp) -------------------------------------------------

    // Imports the file URLs (folders too); anything else is left out, and so is a path this
    // session's engine took before while a row of that name is still listed.
    void addFiles(const QList<QUrl>& urls);
    // Imports the trimmed paste box; the box and its draft are emptied once it is taken.
    void addPaste();
    void removeFile(qint64 n);
    // Picks or unpicks one mail sender; the whole picked list is sent.
    void setSender(const QString& addr, bool on);
    // The paste box changed: its draft is stored once the typing pauses.
    void pasteChanged();
    bool canStartUpload() const;
    // The last run failed for too little writing and nothing was added since.
    bool needsMoreThanLastRun() const;
    bool offersUseStored() const;
    void reallyStartUpload();
    // Self-check runs: the upload on screen holds stored texts, as an account with some shows.
    void markStoredTextsForSelftest();

    // --- Masking (OnboardingMask.cpp) --------------------------------------------------------

    // Lets a found name through unmasked (keep) or hides it again.
    void keepMasked(const OnbMaskedItem& item, bool keep);
    // `done` runs only after the engine took the word.
    void addMaskWord(const QString& word, const QString& kind, std::function<void()> done);
    void removeMaskWord(const OnbMaskWord& word);
    // In how many places the word still occurs; none without a session, outside the upload
    // phase or on any failure.
    QCoro::Task<std::optional<qint64>> maskedLeft(QString word);

    // --- Tasks answer (OnboardingTasks.cpp) --------------------------------------------------

    QList<OnbUse> uses() const;
    std::optional<OnbUse> useRecord() const;
    QStringList scenes() const;
    qint64 variant(qint64 index) const;
    OnbTask task(qint64 index) const;
    OnbTask currentTask() const;
    // The least a piece must count before it can be sent, in the session's unit.
    qint64 minimum(const OnbTask& task) const;
    // The figure a task's lead names; it gates nothing.
    qint64 goal(const OnbTask& task) const;
    // 0 to 1 in steps of 0.05: the piece being written against its minimum.
    double progress() const;
    UnitsTable units() const;
    // The failed or refused run of the session on screen shows in the done phase.
    bool trainingStopped() const;

    // --- Texts (OnboardingTexts.cpp) ---------------------------------------------------------

    QString copyOr(const QString& key, const QString& fallback) const;
    std::optional<QString> useLine() const;
    std::optional<QString> swapButtonTitle() const;
    std::optional<QString> swapNote() const;
    QString headingText() const;
    QString leadText() const;
    QString hintLine() const;
    QString countLine() const;
    std::optional<QString> sceneChip() const;
    std::optional<QString> milestoneLine() const;
    QString statusPieces() const;
    QString statusMinutes() const;
    QString elapsedLine(double seconds) const;
    // Whole minutes since the session's start.
    qint64 minutes() const;
    QString floorLine(const QString& key, const QHash<QString, QString>& values) const;
    QString errorLine(const QString& key) const;

signals:
    void changed();

private:
    friend struct OnboardingTestAccess;
    explicit Onboarding(TrainingMonitor& monitor);

    // OnboardingSession.cpp
    void adopt(const OnbSession& session);
    void clearSession();
    void setPhase(Phase phase);
    void cancelConnect();
    // The screen hooks' start: no connect left, and answers of flows already under way dropped.
    void stopConnectingForSelftest();

    // OnbConnect.cpp
    QCoro::Task<void> runConnect(std::shared_ptr<TaskHandle> token, int epoch, QString lang);
    QCoro::Task<void> connect(std::shared_ptr<TaskHandle> token, int epoch, QString lang);
    QCoro::Task<void> resumeOrStart(QPointer<Backend> client, int epoch, QString lang,
                                    std::shared_ptr<TaskHandle> token);
    QCoro::Task<bool> startFresh(QPointer<Backend> client, int epoch, QString lang, std::shared_ptr<TaskHandle> token);
    QCoro::Task<void> loadTasks(QPointer<Backend> client, QString lang);
    void decideResume(const OnbSession& session, const TrainStatus& status);
    void giveUp(int epoch, const QString& reason);
    void startClock();
    QCoro::Task<void> runClock(std::shared_ptr<TaskHandle> token);
    // The flow's session was put away, or its connect was cancelled, while it waited.
    bool superseded(int epoch, const std::shared_ptr<TaskHandle>& token) const;

    // Busy flags. Each call that sets one holds a ticket; an outcome releases the flag only
    // while it still holds it, so a late answer never opens controls another call closed.
    enum class Busy { Sending, Importing, Masking };
    int markBusy(Busy which);
    void releaseBusy(Busy which, int ticket);

    // OnboardingRoute.cpp
    QCoro::Task<void> sendUse(QString use, int epoch, QString sid, int ticket);
    QCoro::Task<void> sendRoute(QString route, int epoch, QString sid, int ticket);
    // The answer rule: true when the session it was sent for is still on screen; logs the drop.
    bool answerStillWanted(int epoch, const QString& sid) const;
    // The answer rule of a call holding a busy flag: a dropped answer gives the flag back
    // while it still holds it.
    bool keepAnswer(int epoch, const QString& sid, Busy which, int ticket);
    // The failure rule of a session action: the refusal's key, else "status_error_generic".
    template <typename T>
    void showFailure(const CallEnd<T>& end, const QString& refusedLine, const QString& failedLine);

    // OnboardingWrite.cpp
    void sendPiece();
    QCoro::Task<void> postPiece(OnbTask task, QString piece, qint64 idx, int sec, int epoch, QString sid, int ticket);
    QCoro::Task<void> saveDraftLater(std::shared_ptr<TaskHandle> token, QString sid, qint64 idx, QString text);

    // OnboardingGuide.cpp
    QCoro::Task<void> readGuide(int epoch);
    // OnboardingWrite.cpp
    QCoro::Task<void> swapAfterQuestion(qint64 idx);
    void swapVariant(qint64 idx);
    void runGuideThen();

    // OnboardingNewSession.cpp
    bool newSessionReady() const;
    void beginNewSession(const QString& reason);
    static QCoro::Task<bool> ask(Question question, QString text);
    // Asks before `reason` ("another use", "start over") replaces work; goes on if still on offer.
    QCoro::Task<void> newSessionAfterQuestion(QString reason);
    QCoro::Task<void> runNewSession(QString reason, std::optional<QString> oldSid, qint64 oldPieces, int epoch,
                                    int ticket);

    // OnboardingTraining.cpp
    void startedTraining(const QString& sid);
    QCoro::Task<void> sendRetry(QString sid, int epoch, int ticket);
    void startRefusedTraining(const QString& sid);
    QCoro::Task<void> sendRefusedStart(QString sid, int epoch, int ticket);

    // OnboardingUpload.cpp, OnboardingMask.cpp
    using SessionChange = std::function<QCoro::Task<OnbSession>(Backend& client, QString sid)>;
    void runImport(const QString& label, SessionChange call, std::function<void()> done);
    void runMask(const QString& label, SessionChange call, std::function<void()> done);
    // The common runner of imports and masking calls; `logLabel` begins each log line.
    QCoro::Task<void> sendChange(Busy which, QString logLabel, SessionChange call, std::function<void()> done,
                                 int epoch, QString sid, int ticket);
    QCoro::Task<void> sendUploadStart(QString sid, bool useStored, int epoch, int ticket);
    QCoro::Task<void> savePasteLater(std::shared_ptr<TaskHandle> token, QString sid, QString text);

    // OnboardingTexts.cpp
    QString unitKey(const QString& key) const;
    static QString grouped(qint64 n);

    TrainingMonitor& m_monitor;

    Phase m_phase = Phase::Connecting;
    Strings m_copy;
    std::optional<QString> m_sid;
    QString m_lang = QStringLiteral("ja");
    QString m_use;
    qint64 m_pieces = 0;
    qint64 m_chars = 0;
    qint64 m_target = 2000;
    double m_started = 0;
    QString m_text;
    QMap<qint64, qint64> m_variants;
    std::optional<QString> m_resumeNotice;
    std::optional<QString> m_refusalKey;
    bool m_sending = false;
    qint64 m_tick = 0;
    std::optional<QString> m_route;
    OnbUpload m_upload;
    bool m_useStored = false;
    qint64 m_minAny = 8000;
    bool m_importing = false;
    // The paths each session's engine took, by session id: an entry already listed is not sent again.
    QHash<QString, QStringList> m_takenPaths;
    QString m_pasteText;
    bool m_maskSheetOpen = false;
    bool m_maskBusy = false;
    std::optional<GuideInfo> m_guide;
    bool m_guideChecking = false;
    std::optional<QDateTime> m_guideReadAt;
    std::optional<QDateTime> m_guideAnsweredAt;
    bool m_guideAgain = false;
    std::optional<QString> m_shotsSource;
    QList<std::function<void()>> m_guideThen;
    int m_epoch = 0;
    QJsonObject m_data;
    QDateTime m_pieceStarted;
    std::shared_ptr<TaskHandle> m_draftTask;
    std::shared_ptr<TaskHandle> m_pasteTask;
    std::shared_ptr<TaskHandle> m_clockTask;
    std::shared_ptr<TaskHandle> m_connectTask;
    bool m_consentRefused = false;
    std::optional<QString> m_dataLang;
    // The writing language the running connect was started for.
    QString m_connectLang;
    int m_busySerial = 0;
    int m_sendingTicket = 0;
    int m_importingTicket = 0;
    int m_maskTicket = 0;
};
