#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class AppModel;
class SplitStub;

// The split-rewrite checks: long texts rewritten in parts, stopped jobs, redo by parts and
// revert of hand corrections, against the in-process stub of the rewrite endpoints. Runs only
// as a step of the account self-check run; GUI thread only.
class SplitSelftest
{
public:
    SplitSelftest() = delete;

    struct Outcome
    {
        int checks = 0;
        QStringList failures;
    };

    // Runs the tables, restores what it changed and never ends the process.
    static QCoro::Task<Outcome> run();

    // Counts one check; a broken rule adds "split: " + text to the failures.
    static void check(bool holds, const QString& text);
    // Looks at the condition at once and after every 10 ms step until it holds or the steps
    // reach `limitMs`, then once more; a limit below 1 looks once. Answers the last look.
    static QCoro::Task<bool> until(int limitMs, std::function<bool()> condition);
    // A plain pause of the event loop.
    static QCoro::Task<void> sleep(int ms);

    // Engine answers of the tables.
    static QJsonObject planJSON(int parts, int etaSec, bool confirm);
    static QJsonObject splitDone(const std::optional<QJsonObject>& redo);
    static QJsonObject stoppedJSON(const QJsonObject& extra, const std::optional<QJsonObject>& redo);
    static QJsonObject redoView(const QList<int>& left, const QString& root);
    static QJsonObject editedView(const QString& root);

    // "あ" repeated: that many units in the writing language "ja".
    static QString draft(int units);
    // Empties the panes, sends a 300-unit draft from the window and waits for its done result.
    static QCoro::Task<void> rewriteToDone(AppModel& app);

    static QCoro::Task<void> noteTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> confirmTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> hotkeyBusyTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> stoppedTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> redoPartsTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> redoEditTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> stopKindsTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> historyPartialTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> awakeTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> signOutTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> warnTable(AppModel& app, SplitStub& stub);
    static QCoro::Task<void> warmTable(AppModel& app, SplitStub& stub);
    // The readers of job answers, history rows, redo parts and plans; no engine, no model.
    static void parseTable();

private:
    static Outcome s_outcome;
};
