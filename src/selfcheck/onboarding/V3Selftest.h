#pragma once

#include "selfcheck/onboarding/SavedSessionPointer.h"
#include "training/OnbTasks.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class Backend;
class Onboarding;
class QMainWindow;
class QWidget;
class Strings;
class TrainingMonitor;

// The onboarding self-check run ("--v3-selftest"): walks style training through the
// application's own models against the engine the application started, checks its rules on the
// way, reports, stops the engine and ends the process with status 0 or 1.
class V3Selftest
{
public:
    V3Selftest() = delete;

    static inline const QString prefix = QStringLiteral("v3selftest: ");
    // The report paragraph of the uploaded file and the masking letter.
    static inline const QString reportParagraph =
        QStringLiteral("新しい記録方法を三週間試した。入力にかかる時間は一件あたり平均で四十秒短くなり、記入漏れも月に十二件から"
                       "五件に減った。一方で、夜間の担当者からは画面の文字が小さいという声が出た。");

    // Begins the run on the event loop and returns at once.
    static void start();

    // --- Shared by every leg --------------------------------------------------------------

    // Looks at once, then after every 0.1 s pause until `seconds` have passed, then once more;
    // answers whether the condition held. The pauses let the event loop run.
    static QCoro::Task<bool> waitFor(double seconds, std::function<bool()> condition);
    // Exactly `n` Unicode scalars of a fixed English sentence, repeated.
    static QString filler(qint64 n);
    // The first editable text view (a QTextEdit or QPlainTextEdit that is not read-only) of the
    // tree, pre-order, leaving hidden widgets out; none for no view.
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
    // An inbox request's answer: the HTTP status (0: no answer) and the body when it is a JSON
    // object (else empty).
    struct InboxAnswer
    {
        int status = 0;
        QJsonObject object;
    };
    // Sends one inbox request to the engine as an AI application does (path, body).
    using InboxPost = std::function<QCoro::Task<InboxAnswer>(QString path, QJsonObject body)>;
    // An answer's "error" as printed, "-" without one.
    static QString errorValue(const InboxAnswer& answer);
    // The inbox request function for an engine port; the key file's key goes along when it
    // holds one.
    static InboxPost inboxPoster(int port, std::optional<QString> keyFile);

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

    static QCoro::Task<QStringList> inboxChecks(AppModel& app);
    static QCoro::Task<QStringList> composingChecks(AppModel& app, InboxPost post);
    static QCoro::Task<QStringList> claudeButtonChecks(AppModel& app);

    // The upload route on a session of its own, with the masking and relaunch legs on it.
    static QCoro::Task<QStringList> uploadRoute(Backend& client, Onboarding& model, const Strings& strings, QString use);
    static QCoro::Task<QStringList> maskLeg(Backend& client, QString sid);
    static QCoro::Task<QStringList> relaunchRetryLeg(Backend& client, Onboarding& model, QString sid);
};
