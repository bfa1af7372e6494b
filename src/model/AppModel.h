#pragma once

#include "account/SignInPresenter.h"
#include "core/AppConfig.h"
#include "core/Strings.h"
#include "core/TextDiff.h"
#include "engine/answers/HistoryPage.h"
#include "engine/answers/InboxItem.h"
#include "engine/answers/ProfileRef.h"
#include "engine/answers/SplitPlan.h"
#include "model/ResultState.h"
#include "model/RewriteTimings.h"
#include "training/GuideRules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Backend;
class FilesFlow;
class KeepAwakeActivity;
class KeypointFieldsModel;
class Pasteboard;
class Presenter;
struct ProfileRef;
struct StatusSnapshot;
struct UnitsTable;
class TaskHandle;

// The one observable application state. It lives on the GUI thread; `changed()` is emitted after
// any published member changed, and views re-read what they show.
class AppModel : public QObject
{
    Q_OBJECT
public:
    enum class Tab { Rewrite, Onboarding };
    // How the last attempt to connect the AI desktop application ended.
    enum class ClaudeOutcome { Opened, Missing, Failed };
    static QString toText(Tab tab);

    // Made on first use; starts nothing.
    static AppModel& shared();
    ~AppModel() override;

    // --- Start and end -----------------------------------------------------------------------

    // Reads the catalogues and the settings off the GUI thread, then finishes the start here.
    // Returns at once; called once by the normal start.
    void start();
    // The application catalogue of the UI language as the start reads it. Reads files.
    static Strings readCatalogue();
    // Lets go of the keep-awake activities, stops the polls and stops the engine. Never fails.
    QCoro::Task<void> shutdown();
    // The application became active: a stopped job that waits to go on is read again at once.
    void appBecameActive(const QDateTime& now);
    // On a signed-in cloud engine with the rewrite screen showing, asks the engine to warm up;
    // true when it asked.
    bool warmForRewriteScreen(const QString& reason);

    // --- Published state ---------------------------------------------------------------------

    const Strings& strings() const { return m_strings; }
    // The latest engine status; null while none is known.
    const StatusSnapshot* status() const { return m_status.get(); }
    const std::optional<QString>& fatalKey() const { return m_fatalKey; }
    const std::optional<QString>& fatalDetail() const { return m_fatalDetail; }
    bool isMock() const { return m_isMock; }
    // The engine client; null until the settings were read.
    Backend* backend() const { return m_backend.get(); }
    FilesFlow& files() const { return *m_files; }
    KeypointFieldsModel& kp() const { return *m_kp; }

    const QString& input() const { return m_input; }
    // Stores the text, clears the note under the input box and plans a long draft anew.
    void setInput(const QString& text);
    const std::optional<QString>& noteKey() const { return m_noteKey; }

    // A rewrite job runs; its change holds or lets go of the keep-awake activity.
    bool working() const { return m_working; }
    void setWorking(bool value);
    // A rewrite job runs and the engine reported two or more parts for it.
    bool isRunningSplit() const;

    Tab tab() const { return m_tab; }
    void setTab(Tab value);

    // "ja" or "en". The setter stores the choice, logs it and re-reads the status.
    const QString& writingLang() const { return m_writingLang; }
    void setWritingLang(const QString& value);
    // The user's input form, "keypoints" or "draft", or none.
    const std::optional<QString>& chosenInputForm() const { return m_chosenInputForm; }
    void setChosenInputForm(const std::optional<QString>& value);
    const std::optional<QString>& selftestInputForm() const { return m_selftestInputForm; }
    void setSelftestInputForm(const std::optional<QString>& value);
    std::optional<bool> selftestFormSwitch() const { return m_selftestFormSwitch; }
    void setSelftestFormSwitch(std::optional<bool> value);

    // The input form in effect: a valid forced form, else the chosen one while the switch is
    // offered, else the status's form, else "draft".
    QString inputForm() const;
    bool offersInputForm() const;
    // The engine is the cloud kind, or the writing language is not "ja".
    bool offersWritingLanguage() const;

    bool isCloud() const;
    bool isReady() const;
    bool isSignedIn() const;
    // The account behind a status is settled enough to read its data.
    static bool accountIsKnown(const StatusSnapshot& status);

    // The limits in force: the engine's table for the writing language, else the built-in one.
    UnitsTable limits() const;

    // The top bar's status line: the first rule that applies gives the text.
    QString statusLine() const;
    // The error key the status line shows: none while an override shows.
    std::optional<QString> statusErrorKey() const;
    // The status line is the way back to a sign-in sheet the user put away.
    bool statusLineReopensSignIn() const;

    // --- Sign-in glue -------------------------------------------------------------------------

    // Whether the sign-in sheet shows; the window follows `shown`.
    const SignInPresenter& signInPresenter() const { return m_signInPresenter; }
    // The browser sign-in succeeded: the sheet closes for the grace time, the window comes
    // forward from behind the browser and the status is read.
    void signInSucceeded();
    // The user put the sheet away (only while it shows).
    void cancelSignIn();
    // The status line brings a put-away sheet back while the engine still asks.
    void reopenSignIn();

    // --- Styles -------------------------------------------------------------------------------

    // The status's styles; empty without a status.
    QList<ProfileRef> profiles() const;
    // The status's active style; none without one.
    std::optional<QString> currentProfileSid() const;
    QString profileMenuTitle(const ProfileRef& profile) const;
    // A status lists more than one style.
    bool showsVavadSwitch() const;
    // No job runs, no file job is busy, an account is signed in (when the engine has accounts),
    // and the status lists more than one style.
    bool canSwitchProfile() const;
    // The style the picker shows: the active one when listed, else the last listed active one,
    // else the first; empty without styles, and while the engine has no account signed in.
    QString vavadRowSelection() const;
    // The picker's and the menu's choice: never sends the style already active.
    void requestProfile(const QString& sid);
    // Asks the engine to switch, then reads the status; a refusal shows on the status line.
    void selectProfile(const QString& sid, bool evenIfCurrent);

    // The input box holds typing that was not sent.
    bool inputIsUnsent() const;

    // --- The rewrite road ---------------------------------------------------------------------

    using Running = ResultState::Running;
    using Done = ResultState::Done;
    using Stopped = ResultState::Stopped;
    using RedoView = ResultState::RedoView;

    // What the result pane shows.
    const ResultState& result() const { return m_result; }
    // The engine id of the current or last job; none until the engine accepted it.
    const std::optional<QString>& jobID() const { return m_jobID; }
    const std::optional<QString>& redoTargetID() const { return m_redoTargetID; }
    // A cancel request was sent for the running job.
    bool canceling() const { return m_canceling; }
    // A start waits for a plan, a question or a resume request; no other start is taken.
    bool startPending() const { return m_startPending; }
    // The form and length of the job that runs or ran last.
    const std::optional<QString>& runForm() const { return m_runForm; }
    qint64 runUnits() const { return m_runUnits; }
    // The output of the last finished job, which the paste shortcut puts back.
    const std::optional<QString>& lastCompletedOutput() const { return m_lastCompletedOutput; }
    bool copied() const { return m_copied; }
    bool showDiff() const { return m_showDiff; }
    bool redoPartsOpen() const { return m_redoPartsOpen; }
    // A hand correction of the output is open in the editor.
    bool isEditing() const { return m_isEditing; }
    const QString& editingText() const { return m_editingText; }
    const std::optional<QString>& editErrorKey() const { return m_editErrorKey; }
    bool editedNoteVisible() const { return m_editedNoteVisible; }
    // The engine's plan for the current draft when it has two or more parts.
    const std::optional<SplitPlan>& splitNotePlan() const { return m_splitNotePlan; }
    // A key shown for a few seconds instead of the status line.
    const std::optional<QString>& statusOverrideKey() const { return m_statusOverrideKey; }
    const std::optional<QString>& lastVavadRowSid() const { return m_lastVavadRowSid; }

    // The count line, the length note and the rewrite button of the input pane.
    QString countText() const;
    // "input_too_long" as "input_too_long_words" when the writing language counts words.
    QString unitKey(const QString& key) const;
    std::optional<QString> lengthHintKey() const;
    bool canRewrite() const;
    // The split note under the input box; none while a job runs or without a plan in parts.
    std::optional<QString> splitNoteText() const;
    // The key-point variant ("_points") of a copy key for a form (none: the form in effect),
    // when the catalogue has it.
    QString formKey(const QString& key, const std::optional<QString>& form = std::nullopt) const;

    // The window's rewrite button: key points are put together first; a long draft may ask.
    void rewriteFromWindow();
    // Captured text, always sent as a draft. True when a job was started.
    bool startHotkeyRewrite(const QString& text);
    // The one place a new job starts: checks the length, resets the panes and starts the task
    // that loads the engine when idle, sends the draft and follows the job. True when started.
    bool rewrite(const std::optional<QString>& form);
    // One plan request now; none for short drafts, failures, or panes put away meanwhile.
    QCoro::Task<std::optional<SplitPlan>> splitPlan(qint64 units, QString form);
    // The plan of captured text (always as a draft); holds `startPending` while it is asked.
    QCoro::Task<std::optional<SplitPlan>> hotkeySplitPlan(qint64 units);
    // Puts a long captured text into the input box without starting it and brings the window.
    void holdLongText(const QString& text);

    bool canCancel() const;
    void cancelRewrite();
    bool canAgain() const;
    void again();
    bool canResume() const;
    void resumeStopped();

    // --- Redo and revert ------------------------------------------------------------------------

    // What the redo button and the redo-by-parts sheet offer; none without a redo allowance.
    std::optional<RedoView> redoView() const;
    // A job to redo, nothing runs or is corrected by hand, and redos are left.
    bool canRedo() const;
    // The redo button: the sheet for a result in parts, else the whole result (asking first when
    // a hand correction would go).
    void redo();
    // The sheet shows: it was asked for, a redo can start and there are parts.
    bool redoPartsShown() const;
    // The sheet's cancel.
    void setRedoPartsOpen(bool value);
    // The sheet's choice of a part, by its number.
    void redoPart(int i);
    // The redo of part i of the result on screen would be sent now.
    bool redoPartWouldSend(int i) const { return redoPartTarget(i, true).has_value(); }
    // The result pane's lines about redo; none where they do not apply.
    std::optional<QString> redoLeftText() const;
    std::optional<QString> proseNoteText() const;
    std::optional<QString> profileChangedText() const;

    // --- Stopped jobs -------------------------------------------------------------------------

    // Reads a stopped job that waits to go on once, at once (the application came to the front).
    void refreshStoppedNow();
    // The engine's reason for the stop as a line; none without a reason.
    std::optional<QString> stopReasonText(const Stopped& stopped) const;
    // How many parts of how many were written.
    QString stoppedLine(const Stopped& stopped) const;
    // Copies the written text of the stopped result; what the paste shortcut pastes stays.
    void copyStopped();
    // The stopped result of a partial history row: never resumable, never watched.
    static Stopped stopped(const HistoryItem& from);

    // The watch's interval; it never sleeps less than 20 ms.
    double stoppedWatchSeconds = 10.0;
    // Whether the watch may read now; by default, whether the application is in front.
    std::function<bool()> stoppedWatchIsActive;
    // Puts a stopped job's written text on the clipboard.
    std::function<void(const QString&)> writeStoppedCopy;

    // --- Copy, diff and hand correction -------------------------------------------------------

    void copyOutput();
    QString copyButtonText() const;
    bool canShowDiff() const;
    void setShowDiff(bool value);
    // One run list per before/after pair while the comparison shows. Computed once per result
    // off the GUI thread; empty until the runs are there.
    const QList<QList<TextDiff::Run>>& diffPairRuns() const;
    bool canEdit() const;
    void beginEdit();
    void cancelEdit();
    void setEditingText(const QString& text);
    bool savingEdit() const { return m_savingEdit; }
    bool canSaveEdit() const;
    void saveEdit();

    // --- History ------------------------------------------------------------------------------

    // The rows as the engine last sent them, in its order.
    const QList<HistoryItem>& history() const { return m_history; }
    // The engine has said what the history of the present account holds: not before its first
    // answer, nor while it still loads the account, nor for a read made while no account was
    // signed in or before the first status, nor after a read failed or a put-away. Until then an
    // empty list says nothing about the history.
    bool historyKnown() const { return m_historyKnown; }
    // The copy key of a clear the engine did not carry out; the rows stay listed.
    const std::optional<QString>& historyClearErrorKey() const { return m_historyClearErrorKey; }
    // One read of the history.
    QCoro::Task<void> refreshHistory();
    // A row may be put back: no job runs and no start or save is on its way.
    bool canRestore() const;
    void restore(const HistoryItem& item);
    // Asks, then deletes the account's history.
    void clearHistory();

    // Told once when a job started from captured text ends: its output, or the error key.
    std::function<void(const std::optional<QString>& output, const std::optional<QString>& errorKey)>
        onHotkeyJobFinished;
    // The waits of the rewrite road; tests shorten them.
    RewriteTimings rewriteTimings;

    // The status poll runs (it stops for good after a fatal engine failure).
    bool polling() const;
    // The model holds its keep-awake activity.
    bool keepingAwake() const;

    // The windows and desktop the model asks questions of; none shows nothing, and every
    // question is answered no.
    void setPresenter(Presenter* presenter) { m_presenter = presenter; }
    Presenter* presenter() const { return m_presenter; }
    // The clipboard the copy buttons write to; none copies nothing.
    void setPasteboard(Pasteboard* board) { m_pasteboard = board; }

    // Self-check hook: while set, status reads do not replace `status()`.
    bool statusPinnedForSelftest = false;
    // The style-training tab waits for the next sign-in to open its session.
    bool reopenWritingScreenPending = false;
    // What a signed-in account's first settled status does with that wait: it is taken once, and
    // the style training opens when its tab is in front.
    void takeReopening();

    // --- Quit questions and outside hooks ------------------------------------------------------

    // The texts of a quit question while long work runs: keep comes first, quit second.
    struct QuitQuestion
    {
        QString title;
        QString body;
        QString keep;
        QString quit;
    };
    QuitQuestion quitQuestion(const QString& titleKey, const QString& bodyKey) const;
    // The one asked while a file job runs.
    QuitQuestion filesQuitQuestion() const;
    // The one question a quit asks now: a running file job goes before a long rewrite.
    enum class QuitAsks
    {
        AboutFiles,
        AboutLongRewrite,
        Usual,
    };
    QuitAsks quitAsks() const;
    // Asked on quit while a file job runs / while a rewrite in parts runs; true means quit.
    QCoro::Task<bool> askFilesQuit();
    QCoro::Task<bool> askSplitQuit();
    // Whether the rewrite screen is on screen now.
    std::function<bool()> rewriteScreenShowing;
    // Opens an address in the default browser.
    std::function<void(const QUrl& address)> openURL;
    // Connects the AI desktop application (description, UI language); the application installs
    // it. Without it nothing can be connected.
    std::function<QCoro::Task<ClaudeOutcome>(QString description, QString language)> claudeConnector;

    // --- Menu and window commands ------------------------------------------------------------

    void openOnboarding();
    void openAnotherUse();
    void openAIConnect();
    void unload();
    void openAccountPage();
    void signOut();
    // The put-away at a signed-out status: the account's screens, history, key points, panes and
    // files go, so nothing of it reaches the next account.
    void seenSignedOut();
    // The sign-out question's message and detail, as the default question shows them.
    std::pair<QString, std::optional<QString>> signOutQuestion() const;
    void openConsentPage();
    void openSupportPage();

    // --- Style training, AI app and inbox -----------------------------------------------------

    // How the training of a style for another use is offered.
    GuideRules::AnotherUse anotherUse() const;
    // The tray's menu or the window's application menu is about to open: both offer another use
    // from the same guide, read again for their next openings.
    void menuOpening();
    // The AI-app connection sheet, its advanced part, the last outcome and a running attempt.
    bool aiConnectShown() const { return m_aiConnectShown; }
    void setAIConnectShown(bool value);
    bool aiConnectAdvanced() const { return m_aiConnectAdvanced; }
    void setAIConnectAdvanced(bool value);
    const std::optional<ClaudeOutcome>& claudeConnect() const { return m_claudeConnect; }
    bool claudeConnectBusy() const { return m_claudeConnectBusy; }
    QCoro::Task<void> connectClaude();
    // Forgets the recorded outcome, so the sheet shows none (self-check runs after their press).
    void clearClaudeConnect();
    // The outcome line the connection sheet shows, set without an attempt (screenshot run).
    void setClaudeConnectForSelftest(const std::optional<ClaudeOutcome>& outcome);
    // Puts a text an AI application sent through the engine's inbox into the input box.
    void applyInbox(const QString& text, const QString& form);
    // A text from an AI app waits and does not come into the box by itself: a job runs, or the
    // box holds the user's own text, which it may replace only when they say so.
    bool inboxWaits() const;
    // The waiting text can be put into the box now: nothing runs that the box belongs to.
    bool canTakeInbox() const;
    // The user puts the waiting text into the box, in place of what it holds.
    void takeInbox();
    // Takes up an inbox text that a quit left kept in the support folder.
    void restoreHeldInbox();
    // A copy text with {minutes} filled from seconds, halves rounded away from zero.
    QString fillTraining(const QString& key, double seconds) const;

    // --- Self-check entry points ----------------------------------------------------------------

    // Stands in for a polled status: stores it and runs the status observers, nothing else.
    void ingestStatusForSelftest(const std::optional<StatusSnapshot>& status);
    // Puts a catalogue of the self-check's own into the model in place of the one it holds.
    void setStringsForSelftest(Strings strings);
    // Puts a client of the self-check's own into the model (none takes it away); the one held
    // before is dropped.
    void setBackendForSelftest(std::unique_ptr<Backend> backend);
    void showRedoingForSelftest();
    void showEmptyForSelftest();
    // A finished job of the self-check's own ("selftest") with `output`, nothing running.
    void showDoneForSelftest(const QString& output, double tookSec);
    // A rewrite in parts stopped after one of three parts, with part 1 open to a redo.
    void showStoppedForSelftest();
    // A finished result on screen with the given job, nothing running and no redo target.
    void showDoneForSelftest(const Done& done, const std::optional<QString>& jobID);
    // A hand correction of the shown output open in the editor with this text.
    void showEditingForSelftest(const QString& text);
    // A finished rewrite of this session with two redos left, nothing running.
    void showDoneForSelftest();
    // How long the quit waits for a spawned engine: longer while a file job may still be writing.
    static double quitWait(bool filesBusy, bool signOutStoppedRun);
    // As if a signed-in status had been seen, so the next signed-out one puts the panes away.
    void setSignedInSeenForSelftest(bool value) { m_signedInSeen = value; }
    bool signedInSeen() const { return m_signedInSeen; }
    // A training the next account may have running is looked for once it has signed in.
    bool restoreWatchPending() const { return m_restoreWatchPending; }
    // The history of the current sign-in was read / a re-read waits while the account loads.
    bool historyReadForAccount() const { return m_historyReadForAccount; }
    bool historyRereadPending() const { return m_historyLoadingTask != nullptr; }
    // The status poll's history step for a status, without taking the status in.
    QCoro::Task<void> historyStepForSelftest(StatusSnapshot status);
    // The history was cleared: the restored row's redo goes with it.
    void forgetHistoryRedoForSelftest() { forgetHistoryRedo(); }
    // Lets go of a keep-awake activity that a failed check left held, whatever the working flag.
    void letGoKeepAwakeForSelftest();

    // One status read outside the poll; failures are ignored.
    QCoro::Task<void> refreshStatusOnce();

signals:
    void changed();

private:
    friend struct AppModelTestAccess;
    friend struct StatusLineTestAccess;
    AppModel();

    // Installs the style-training models' questions to this model (AppModelTraining.cpp).
    void wireTraining();
    // The GUI-thread half of the start.
    void finishStart(Strings strings, Strings onbStrings, ConfigResult config);
    void presentStartupProblemIfNeeded();

    QCoro::Task<void> connectThenPoll(Backend* backend);
    void startPolling(Backend* backend);
    void runPollPass(QPointer<Backend> backend, std::shared_ptr<TaskHandle> handle);
    QCoro::Task<void> pollOnce(Backend* backend, std::shared_ptr<TaskHandle> handle);
    // Reads the status for the writing language; none when the read failed or a newer read, or
    // another writing language, has overtaken it.
    QCoro::Task<std::optional<StatusSnapshot>> readStatus(Backend* backend, bool* failed);
    // Shows the read (observers run after every read); answers whether anything shown changed.
    bool applyStatus(StatusSnapshot next);
    void stopPolling();
    void cancelPoll();
    void runStatusObservers();
    // Feeds the sign-in presenter from the latest status; publishes only a changed presenter.
    void observeAccount();
    QString stateLine() const;
    // Whether the read tells another state, stage, engine or account than the status taken in:
    // the state line is logged for such a read, whichever read takes it in.
    bool changesStateLine(const StatusSnapshot& next) const;
    // The status line's text for the fatal key.
    QString fatalText() const;
    void setFatal(const QString& key);
    QCoro::Task<void> decideGuide(StatusSnapshot status, Backend* backend);
    // The signed-in account's guide as read now: `current` when the account is still the one
    // asked for, `loading` when the engine still loads it. A guide of the account is noted for
    // the offers of another use.
    struct AccountGuide
    {
        bool current = false;
        bool loading = false;
        std::optional<GuideInfo> guide;
    };
    QCoro::Task<AccountGuide> readAccountGuide(Backend* backend);
    QCoro::Task<void> receiveInbox(Backend* backend);
    // Puts the held text, else the engine's, into the box; `asked` by the user, it replaces
    // unsent typing too.
    QCoro::Task<void> bringInboxIn(Backend* backend, bool asked);
    // The engine's text cannot come in now; the window says so from here on.
    void noteInboxWaited();
    // At quit: a text still in the engine's inbox is taken and kept for the next start.
    QCoro::Task<void> keepInboxAtQuit(Backend* backend);
    // Keeps an inbox text in the model and the support folder until the box takes it.
    void holdInbox(const InboxItem& item, const QString& why);
    // The input box holds nothing, and no conversion is open.
    bool inputIsEmpty() const;
    // Warms the signed-in engine that reads idle while the rewrite screen shows, once for the
    // account on this engine.
    void warmIdleEngine(const StatusSnapshot& status);

    // The panes and the run a task was started for; a task whose ticket is no longer current
    // (the panes were put away, or a newer job began) changes nothing.
    struct RunTicket
    {
        int panes = 0;
        quint64 run = 0;
    };
    RunTicket ticket() const { return RunTicket{m_panesEpoch, m_runGeneration}; }
    bool isCurrent(const RunTicket& ticket) const
    {
        return ticket.panes == m_panesEpoch && ticket.run == m_runGeneration;
    }

    // Installs the key-point model's ways into this model.
    void wireKeypoints();
    // Gives the file flow its view of this model (AppModelFiles.cpp).
    void wireFiles();
    bool keypointFieldsInUse() const;
    std::optional<QString> fieldsVerdict() const;
    void startWindowRewrite();
    QCoro::Task<void> windowLongStart(qint64 units, QString form);
    QCoro::Task<void> runStart(QString text, QString lang, std::optional<QString> form, RunTicket ticket);
    QCoro::Task<void> rewriteFromFields();
    void beginRun();
    // Hides the diff and the edited note and drops an open hand correction.
    void closeEditor();
    // Awaits a job start; installs the job and starts its poll, or shows the refusal.
    QCoro::Task<void> submitJob(QCoro::Task<QString> request, RunTicket ticket);
    std::optional<QString> cloudRefusalKey() const;
    QCoro::Task<bool> waitForReady(RunTicket ticket);
    void finishWithError(const QString& key);
    void startResultPolling(const QString& id);
    QCoro::Task<void> followResult(QString id, std::shared_ptr<TaskHandle> handle, RunTicket ticket);
    void finishStopped(const Stopped& stopped);
    void handleSubmitError(const std::exception& error);
    void reportHotkeyJob(const std::optional<QString>& output, const std::optional<QString>& errorKey);
    QCoro::Task<void> runCancel(QString id, RunTicket ticket);
    QCoro::Task<void> againAfterQuestion(qint64 units, QString form, QString id);
    QCoro::Task<void> runResume(Stopped stopped, RunTicket ticket);
    void showOverride(const QString& key, std::chrono::milliseconds time);
    QCoro::Task<bool> confirmLongStart(qint64 units, QString form);
    // The same while `startPending` holds; none when the panes were put away meanwhile.
    QCoro::Task<std::optional<bool>> confirmWhilePending(qint64 units, QString form);
    void scheduleSplitPlan();
    QCoro::Task<void> runSplitNotePlan(qint64 units, QString lang, QString form, int epoch,
                                       std::shared_ptr<TaskHandle> handle);
    void setSplitNotePlan(const std::optional<SplitPlan>& plan);
    // Empties the writing panes so nothing of them reaches the next account.
    void forgetWritingPanes();
    void startStoppedWatch(const QString& id);
    void stopStoppedWatch();
    QCoro::Task<void> runStoppedWatch(QString id, std::shared_ptr<TaskHandle> handle, RunTicket ticket);
    QCoro::Task<void> refreshStopped(QString id, RunTicket ticket);
    void writeCopy(const QString& text);
    void markCopied();
    void showEditedNote();
    void hideEditedNote();
    QCoro::Task<void> runSaveEdit(QString id, QString text, Done kept, RunTicket ticket);
    void takeRedoViewFromHistory(const QString& id);
    QCoro::Task<void> computeDiffRuns(QList<DiffPair> pairs);
    // Runs `then` after `time` unless a newer call on the same slot came meanwhile.
    void later(std::shared_ptr<TaskHandle>& slot, std::chrono::milliseconds time, std::function<void()> then);
    static QCoro::Task<void> runLater(std::shared_ptr<TaskHandle> handle, std::chrono::milliseconds time,
                                      std::function<void()> then);
    // Takes a history row's redo allowance into the finished result on screen.
    void takeRedoFromRow(const HistoryItem& row);
    void scheduleHistoryRead();
    // Marks the history of this sign-in as read when it is due: not read yet and the account
    // known. True when the caller is to read it now.
    bool takeHistoryRead(const StatusSnapshot& status);
    void forgetHistoryRedo();
    // Puts the history away so nothing of it reaches the next account.
    void forgetHistory();
    QCoro::Task<void> runClearHistory();
    void refreshRestoredRow(const HistoryPage& page);
    void rememberVavadRow();
    // The engine has accounts and none is signed in: the style it names is the last account's.
    bool stylesOfNobody() const;
    // Asked before a long job starts when the engine's plan says so; true means start.
    QCoro::Task<bool> askSplitQuestion(QString title, QString body, QString start, QString cancel);

    void updateKeepAwake();
    // Ends the keep-awake activity when one is held, and says so in the log.
    void letGoKeepAwake();
    bool rewriteScreenShowingNow() const;
    QCoro::Task<bool> askQuitQuestion(QuitQuestion question);

    // --- Redo (AppModelRedo.cpp) ---
    // The panes as they were before a redo began; a refused redo puts them back.
    struct RedoSnapshot
    {
        ResultState result;
        std::optional<QString> jobID;
        std::optional<QString> redoTargetID;
        std::optional<QString> restoredRowID;
        int panes = 0;
    };
    struct RedoTarget
    {
        QString id;
        RedoPart part;
    };
    // The job a redo is sent for: the job on screen, else the restored history row's.
    std::optional<QString> redoJobID() const;
    std::optional<RedoTarget> redoPartTarget(int i, bool shown) const;
    // Shows a result of the given job, nothing running and nothing else open.
    void showSettledForSelftest(ResultState result, std::optional<QString> jobID);
    // Asked before a redo takes a hand correction away; true only for the confirm button,
    // which comes second.
    QCoro::Task<bool> confirmRevert(std::optional<int> part, std::optional<RedoRange> reverts);
    QCoro::Task<void> redoAfterQuestion(QString id);
    QCoro::Task<void> redoPartAfterQuestion(int i, std::optional<RedoRange> reverts);
    RedoSnapshot redoSnapshot() const;
    // Takes the snapshot, begins the run and sends the redo.
    void startRedo(const QString& id, std::optional<int> part, bool revert);
    QCoro::Task<void> sendRedo(QString id, std::optional<int> part, bool revert, RedoSnapshot snapshot,
                               RunTicket ticket);
    void putBack(const RedoSnapshot& snapshot);

    // --- Sign-out, guide and inbox ---
    // The sign-out question (message, optional detail); true for the first button, "OK".
    QCoro::Task<bool> askSignOutQuestion(QString message, std::optional<QString> detail);
    QCoro::Task<void> signOutAfterQuestion();
    // The question's detail: a running file job stops, else a running rewrite in parts stops.
    std::optional<QString> signOutDetail(const std::function<bool(const QString&)>& has) const;
    QCoro::Task<void> runSignOut(int account);
    bool signInSheetShown() const;
    bool composing() const;
    void bringWindowForward();
    void watchAnotherUse();
    // Passes a change of the another-use offer on to the menus.
    void followAnotherUse();
    void openPage(const QString& area, const QUrl& address);

    std::unique_ptr<KeypointFieldsModel> m_kp;
    std::unique_ptr<FilesFlow> m_files;
    Strings m_strings;
    bool m_isMock = false;
    std::unique_ptr<StatusSnapshot> m_status;
    SignInPresenter m_signInPresenter;
    std::optional<QString> m_fatalKey;
    std::optional<QString> m_fatalDetail;
    QString m_input;
    std::optional<QString> m_noteKey;
    QString m_writingLang;
    std::optional<bool> m_selftestFormSwitch;
    std::optional<QString> m_chosenInputForm;
    std::optional<QString> m_selftestInputForm;
    QString m_inputBaseline;
    bool m_working = false;
    std::optional<QString> m_runForm;
    qint64 m_runUnits = 0;
    ResultState m_result;
    bool m_copied = false;
    std::optional<QString> m_jobID;
    std::optional<QString> m_redoTargetID;
    std::optional<QString> m_restoredRowID;
    std::optional<QString> m_statusOverrideKey;
    bool m_canceling = false;
    bool m_showDiff = false;
    bool m_isEditing = false;
    QString m_editingText;
    bool m_savingEdit = false;
    std::optional<QString> m_editErrorKey;
    bool m_editedNoteVisible = false;
    std::shared_ptr<TaskHandle> m_editedNoteTask;
    std::optional<QString> m_lastCompletedOutput;
    bool m_hotkeyJobActive = false;
    std::shared_ptr<TaskHandle> m_resultTask;
    // The wait of a start for the engine it asked to load; the quit ends it.
    std::shared_ptr<TaskHandle> m_readyWait;
    std::shared_ptr<TaskHandle> m_overrideTask;
    bool m_startPending = false;
    int m_panesEpoch = 0;
    quint64 m_runGeneration = 0;   // grows with every job the panes begin
    std::optional<SplitPlan> m_splitNotePlan;
    std::shared_ptr<TaskHandle> m_splitPlanTask;
    QString m_splitPlanKey;
    bool m_redoPartsOpen = false;
    std::optional<QString> m_lastVavadRowSid;
    Tab m_tab = Tab::Rewrite;
    std::unique_ptr<Backend> m_backend;
    std::shared_ptr<TaskHandle> m_pollTask;
    // Set by the quit: no engine is attached or started any more.
    bool m_shuttingDown = false;
    int m_failStreak = 0;
    // Status reads issued and the newest one applied; an older answer never replaces a newer.
    quint64 m_statusReadsIssued = 0;
    quint64 m_statusReadApplied = 0;
    int m_respawns = 0;
    bool m_restoreWatchPending = false;
    bool m_historyReadForAccount = false;
    QList<HistoryItem> m_history;
    bool m_historyKnown = false;
    int m_historyEpoch = 0;
    bool m_historyTimePrepared = false;
    // History answers shown so far; one that waited for the date formatter gives way to a later.
    int m_historyAnswersTaken = 0;
    std::shared_ptr<TaskHandle> m_historyLoadingTask;
    int m_historyLoadingRetries = 0;
    int m_historyRetries = 0;
    std::optional<QString> m_historyClearErrorKey;
    std::shared_ptr<TaskHandle> m_stoppedWatchTask;
    std::shared_ptr<TaskHandle> m_copiedTask;
    // The runs of the pairs they were made for; a result with other pairs makes them anew.
    QList<DiffPair> m_diffPairs;
    QList<QList<TextDiff::Run>> m_diffRuns;
    bool m_diffReady = false;
    Pasteboard* m_pasteboard = nullptr;
    std::unique_ptr<KeepAwakeActivity> m_keepAwakeActivity;
    Presenter* m_presenter = nullptr;
    // The guide was read for the signed-in account; a signed-in status was seen since the last
    // put-away.
    bool m_guideDecided = false;
    bool m_signedInSeen = false;
    // The signed-in account's engine was asked to warm up, or was seen loaded or loading by
    // itself: an idle one after that was unloaded on purpose and stays so.
    bool m_engineWarmed = false;
    // Raised at every signed-out status: answers asked for under the old account are dropped.
    int m_accountEpoch = 0;
    bool m_takingInbox = false;
    // Why an inbox text waits for the box, as last logged: said once per wait and reason.
    QString m_inboxWaitLine;
    // The engine's inbox text could not come in when it was first seen: it waits for an empty box.
    bool m_inboxWaited = false;
    // An item taken while the user began typing; applied once the box is free.
    std::optional<InboxItem> m_heldInbox;
    bool m_aiConnectShown = false;
    bool m_aiConnectAdvanced = false;
    std::optional<ClaudeOutcome> m_claudeConnect;
    bool m_claudeConnectBusy = false;
    GuideRules::AnotherUse m_anotherUseShown = GuideRules::AnotherUse::Hidden;
    // A sign-in was accepted in this run and the account has not signed out since: until the
    // engine has read its guide, the menus hold the another-use entry greyed.
    bool m_signedInHere = false;

    // Under the self-check switches: no start-up alert, no inbox read; their questions are
    // answered by the run's presenter. Fixed from the switches, tests set it.
    bool m_selftest = false;
};
