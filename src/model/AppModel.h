#pragma once

#include "app/AppConfig.h"
#include "app/Strings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Backend;
class FilesFlow;
class KeepAwakeActivity;
class KeypointFieldsModel;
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
    static QString toText(Tab tab);

    // Made on first use; starts nothing.
    static AppModel& shared();
    ~AppModel() override;

    // --- Start and end -----------------------------------------------------------------------

    // Reads the catalogues and the settings off the GUI thread, then finishes the start here.
    // Returns at once; called once by the normal start.
    void start();
    // Lets go of the keep-awake activities, stops the polls and stops the engine. Never fails.
    QCoro::Task<void> shutdown();
    // The application became active: a stopped job that waits to go on is read again at once.
    void appBecameActive(const QDateTime& now);
    // On a signed-in cloud engine with the rewrite screen showing, asks the engine to warm up.
    void warmForRewriteScreen(const QString& reason);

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
    // Stores the text and clears the note under the input box.
    void setInput(const QString& text);
    const std::optional<QString>& noteKey() const { return m_noteKey; }

    // A rewrite job runs; its change holds or lets go of the keep-awake activity.
    bool working() const { return m_working; }
    void setWorking(bool value);
    // A rewrite job runs and it has two or more parts.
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

    // The top bar's status line.
    QString statusLine() const;

    // The input box holds typing that was not sent.
    bool inputIsUnsent() const;

    // The status poll runs (it stops for good after a fatal engine failure).
    bool polling() const;
    // The model holds its keep-awake activity.
    bool keepingAwake() const;

    // Self-check hook: while set, status reads do not replace `status()`.
    bool statusPinnedForSelftest = false;
    // The style-training tab waits for the next sign-in to open its session.
    bool reopenWritingScreenPending = false;

    // --- Replaceable questions ---------------------------------------------------------------

    // Asked on quit while a file job runs / while a rewrite in parts runs; true means quit.
    std::function<bool()> askFilesQuit;
    std::function<bool()> askSplitQuit;
    // Whether the rewrite screen is on screen now.
    std::function<bool()> rewriteScreenShowing;

    // --- Menu and window commands ------------------------------------------------------------

    void openOnboarding();
    void openAnotherUse();
    void openAIConnect();
    void unload();
    void openAccountPage();
    void signOut();

    // One status read outside the poll; failures are ignored.
    QCoro::Task<void> refreshStatusOnce();

signals:
    void changed();

private:
    friend struct AppModelTestAccess;
    AppModel();

    // Installs the style-training models' questions to this model (AppModelTraining.cpp).
    void wireTraining();
    // The GUI-thread half of the start.
    void finishStart(Strings strings, Strings onbStrings, ConfigResult config);
    void presentStartupProblemIfNeeded();

    QCoro::Task<void> connectThenPoll(Backend* backend);
    void startPolling(Backend* backend);
    void runPollPass(QPointer<Backend> backend, std::shared_ptr<TaskHandle> handle);
    QCoro::Task<void> pollOnce(Backend* backend);
    void stopPolling();
    void cancelPoll();
    void runStatusObservers();
    QString stateLine() const;
    void setFatal(const QString& key);
    QCoro::Task<void> refreshHistory();
    QCoro::Task<void> decideGuide(StatusSnapshot status, Backend* backend);
    QCoro::Task<void> receiveInbox(Backend* backend);

    void updateKeepAwake();
    bool rewriteScreenShowingNow() const;
    bool askQuitQuestion(const QString& titleKey, const QString& bodyKey);

    std::unique_ptr<KeypointFieldsModel> m_kp;
    std::unique_ptr<FilesFlow> m_files;
    Strings m_strings;
    bool m_isMock = false;
    std::unique_ptr<StatusSnapshot> m_status;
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
    int m_runningChunks = 0;   // parts of the running job, as the result poll reports them
    Tab m_tab = Tab::Rewrite;
    std::unique_ptr<Backend> m_backend;
    std::shared_ptr<TaskHandle> m_pollTask;
    int m_failStreak = 0;
    int m_respawns = 0;
    bool m_restoreWatchPending = false;
    bool m_historyReadForAccount = false;
    std::unique_ptr<KeepAwakeActivity> m_keepAwakeActivity;

    // Self-check runs ask no question and show no alert; fixed from the switches, tests set it.
    bool m_selftest = false;
    // Shows the start-up problem (message, one problem per line) and waits for it to go.
    std::function<void(const QString& message, const QString& problems)> m_showStartupAlert;
};
