#pragma once

#include "engine/answers/GuideInfo.h"
#include "engine/answers/TrainSelection.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class AppModel;
class QMainWindow;
class QWidget;

// The screenshot run ("--shots"): puts the main window, its sheets and panels into a fixed
// series of named states, writes a PNG of each into "$KIVO_SELFTEST_SHOTS/<lang>/", checks rules
// on the way and ends the process with status 0 or 1. It needs a ready cloud engine and never
// starts or stops one. Everything runs on the GUI thread, in the one task of the run.
class ShotsSelftest
{
public:
    ShotsSelftest() = delete;

    static inline const QString prefix = QStringLiteral("shots: ");
    // A picture of a view; none when there was nothing to draw.
    using Bitmap = std::optional<QPixmap>;

    // Every failure of the run, in the order found.
    static inline QStringList failures;
    // The picture folder, set once before the first picture.
    static inline std::optional<QString> dir;

    // The main window's client area for every window picture but the narrow ones.
    static constexpr QSize shotSize{980, 860};
    // The narrow pictures' client area: the window's minimum.
    static constexpr QSize narrowSize{760, 660};
    // Lets each window picture see the state just set.
    static constexpr std::chrono::milliseconds settleBeforeShot{700};

    // Begins the run on the event loop and returns at once.
    static void start();
    // The whole run; the process ends in `finish`.
    static QCoro::Task<void> run();

    // --- Pictures -----------------------------------------------------------------------------

    // Waits `settleBeforeShot`, then draws the window's content (a main window's central
    // widget, else the window itself) and saves it under the name.
    static QCoro::Task<void> windowShot(QWidget* window, QString name);
    // The same, with the scrolling area under the widget named `showing` scrolled to it first, so
    // the row the picture is taken for is in it; a failure when no such widget shows.
    static QCoro::Task<void> windowShot(QWidget* window, QString name, QString showing);
    // The view's current state over its size, at its device pixel ratio, on its window colour;
    // its buttons measured on the way.
    static Bitmap render(QWidget* view);
    // name + ".png" in the picture folder, or a failure; logs "shots: " + name once written.
    static void save(const Bitmap& bitmap, const QString& name);
    // Logs whether every tab and toggle shown in the window keeps its room beside its label at
    // the picture just taken; a failure when one does not.
    static void checkLabelRoom(QWidget* window, const QString& picture);
    // The least room a framed button kept beside its label in the pictures drawn so far.
    struct ButtonRoom
    {
        int room = 0;
        QString label;
    };
    static inline std::optional<ButtonRoom> tightestButton;
    // Measures every framed push button the view shows (`render` does, for each picture): a
    // failure for one that keeps less than the platform's padding beside its label.
    static void checkButtonRoom(QWidget* view);
    // Logs the least room of the run's buttons; a failure when no picture showed one.
    static void logButtonRoom();
    // The window's editable text box, later children first; key-point fields are skipped.
    static QWidget* draftTextView(QWidget* window);
    // Appends `failure` when given, logs the report and ends the process.
    static QCoro::Task<void> finish(std::optional<QString> failure);

    // --- Reopen ---------------------------------------------------------------------------------

    // Asks this application over the session bus to reopen, as a later launch does; only logs.
    static void sendReopenToSelf();
    // Hides the window as its close button does, reopens, and counts the windows of its title.
    static QCoro::Task<void> reopenKeepsOneWindow(QMainWindow* window);
    // The application's main windows titled `title`; an empty title matches none.
    static QList<QWidget*> windowsTitled(const QString& title);

    // --- Fixtures -------------------------------------------------------------------------------

    // Any JSON value parsed from the text; none when it does not parse.
    static std::optional<QJsonValue> shotsJSON(const QString& text);
    // A signed-in guide answer around the training block `train` (a JSON text).
    static std::optional<GuideInfo> shotsGuide(const QString& train, bool hasVavad);
    // What a finished training took: 40 units in, 31 used, 9100 characters, eight reasons.
    static std::optional<TrainSelection> shotsSelection();
    // The output of every made-up finished result.
    static inline const QString sampleOutput =
        QStringLiteral("サンプルの書き換えです。Sample output for the screenshot only.");

    // --- Picture groups -------------------------------------------------------------------------

    static QCoro::Task<void> resultPaneShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> historyKeypointShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> trainingResultShots();
    // The file-rewriting group: the question, the job list, the drop hint and the counting.
    static QCoro::Task<void> fileShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> fileJobShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> fileDropShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> uploadShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> guideStartShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> guideScreenShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> formSwitchShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> noticeShots(AppModel& app, QMainWindow* window);
    static QCoro::Task<void> aiConnectShots(AppModel& app, QMainWindow* window);
    // Both file choosers at their opening size ("c1-…", "c2-…"), their columns and folder box
    // checked whole.
    static QCoro::Task<void> chooserShots(AppModel& app, QMainWindow* window);
    // "guide-menu.txt" in the picture folder: the lines LF-joined with a final LF, UTF-8,
    // written whole or not at all; a failure is recorded. Nothing without a folder.
    static void writeGuideMenu(const QStringList& lines);

    // The writing tasks of "ja" and "en" on the writing screen ("44-warmup-…", "45-task-…").
    static QCoro::Task<void> taskShots(QMainWindow* window);
    // The key-point field pictures of the rewrite tab ("40-kp-…" to "45-kp-…").
    static QCoro::Task<void> keypointFieldShots(AppModel& app, QMainWindow* window);
    // The style switch pictures ("54-style-switch-two" onward) and their listing file.
    static QCoro::Task<void> vavadSwitchShots(AppModel& app, QMainWindow* window);
    // The masked-words sheet over the shared style-training model, drawn off screen.
    static QCoro::Task<Bitmap> maskedSheetShot();
    // The AI-app connection sheet over the shared application model, drawn off screen.
    static QCoro::Task<Bitmap> aiConnectShot();
    // The style-training tab's training screen for the current training state, drawn off screen.
    static QCoro::Task<Bitmap> cardShot();
};
