#pragma once

#include "selfcheck/SavedSessionPointer.h"
#include "training/OnbTasks.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class Onboarding;
class QMainWindow;
class QWidget;
class TrainingMonitor;

// The onboarding self-check run ("--v3-selftest"): walks style training through the
// application's own models against the engine the application started, checks its rules on the
// way, reports, stops the engine and ends the process with status 0 or 1.
class V3Selftest
{
public:
    V3Selftest() = delete;

    static inline const QString prefix = QStringLiteral("v3selftest: ");

    // Begins the run on the event loop and returns at once.
    static void start();

    // --- Shared by every leg --------------------------------------------------------------

    // Looks at once, then after every 0.1 s pause until `seconds` have passed, then once more;
    // answers whether the condition held. The pauses let the event loop run.
    static QCoro::Task<bool> waitFor(double seconds, std::function<bool()> condition);
    // Exactly `n` Unicode scalars of a fixed English sentence, repeated.
    static QString filler(qint64 n);
    // The first editable text view (a QTextEdit or QPlainTextEdit that is not read-only) of the
    // tree, pre-order; none for no view.
    static QWidget* firstTextView(QWidget* view);
    // A PNG of the first content window's central widget into "KIVO_SELFTEST_SHOTS"; nothing
    // without that folder or a window. `bottom` first scrolls the tallest scrolled content to
    // its end. Never fails.
    static QCoro::Task<void> shot(QString name, bool bottom);
    // The visible top-level main windows, not tool windows, in the application's order.
    static QList<QMainWindow*> contentWindows();
    // The application catalogue's missing keys that count (not pending).
    static QStringList countedMissing(const QStringList& missing);

    // The lost-training retry leg on the walked session; answers its failures.
    static QCoro::Task<QStringList> retryLeg(Onboarding& model, TrainingMonitor& training, QString sid);

    // The state of one run, shared by its legs.
    struct Run
    {
        Run(AppModel& app, Onboarding& model, TrainingMonitor& training)
            : app(app)
            , model(model)
            , training(training)
        {
        }

        AppModel& app;
        Onboarding& model;
        TrainingMonitor& training;
        QStringList failures;
        std::optional<QString> sid;
        std::optional<OnbUse> use;
        // The texts the replaced swap question was asked with.
        std::shared_ptr<QStringList> swapQuestions = std::make_shared<QStringList>();
        QString settledState = QStringLiteral("-");
        // The "ja" pointer of the user's own defaults, put back at the end.
        std::optional<SavedSessionPointer> userPointer;
        qint64 finalPieces = 0;

        QString sidOrEmpty() const { return sid.value_or(QString()); }
        void check(bool holds, const QString& text)
        {
            if (!holds)
                failures.append(text);
        }
    };
    // A leg that ends the run answers its fatal failure; an empty text ends it on the failures
    // already recorded.
    using Fatal = std::optional<QString>;

private:
    static QCoro::Task<void> run();
    // Reports, stops the engine, puts back `userPointer` and ends the process, from a task of
    // its own; returns at once.
    static void finish(QStringList failures, std::optional<SavedSessionPointer> userPointer = std::nullopt);

    static void checkCopy(Run& run);
    static QCoro::Task<Fatal> walkOpen(Run& run);
    static QCoro::Task<Fatal> walkTask1(Run& run);
    static QCoro::Task<Fatal> walkToTarget(Run& run);
    static QCoro::Task<void> watchTraining(Run& run);
    static void readResultScreens(Run& run);
    static QCoro::Task<void> declineStartOver(Run& run);
    static QCoro::Task<void> sendShortPiece(Run& run);

    // Legs not in this build: each answers one failure.
    static QCoro::Task<QStringList> inboxChecks(AppModel& app);
    static QCoro::Task<QStringList> uploadRoute(Run& run);
};
