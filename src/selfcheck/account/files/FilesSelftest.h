#pragma once

#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/StatusSnapshot.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class FilesFlow;
class FilesStub;
class QMessageBox;

// The file-rewriting checks: the readers of the engine's file answers, when the feature is offered,
// and the file flow's scenarios against the in-process stub of the file endpoints (port 18941).
// Runs only as a step of the account self-check run; GUI thread only.
class FilesSelftest
{
public:
    FilesSelftest() = delete;

    // Runs the tables, restores what it changed, logs
    // "accountselftest: files: <checks> checks, <failures> failed" and returns the failure texts,
    // each beginning "files: ". Never ends the process.
    static QCoro::Task<QStringList> run();

    // Counts one check; a broken rule adds "files: " + text to the failures.
    static void check(bool holds, const QString& text);
    // Looks at the condition at once and after every 20 ms step until it holds or the steps reach
    // `limitMs`, then once more. Answers the last look; never fails a check by itself.
    static QCoro::Task<bool> until(int limitMs, std::function<bool()> condition);
    // A plain pause of the event loop.
    static QCoro::Task<void> sleep(int ms);

    // --- Fixtures -------------------------------------------------------------------------------

    // The four documents the scenarios hand over: "/x/a.docx", "/x/b.pdf", "/x/c.xls", "/x/d.md".
    // None needs to exist.
    static QStringList paths();
    static QList<QUrl> urls(const QStringList& paths);
    // "これは試験のための文です。" six times: enough for a rewrite, far below a split plan.
    static QString sampleText();
    // The status's "files" block that turns the feature on, as JSON text.
    static QString filesBlock();
    // The value of a JSON text; none when the text is not JSON.
    static std::optional<QJsonValue> json(const QString& text);
    // The status fixture read by the application's own reader. `files` is the JSON text of the
    // "files" block (none leaves the key out); styles add "profile" (when not empty) and
    // "profiles".
    static std::optional<StatusSnapshot> status(const std::optional<QString>& files, const QString& state,
                                                bool filesJob, bool styles = false,
                                                const QString& profile = QString());
    // Hands the status fixture to the model as if it had been polled.
    static void feed(AppModel& app, const QString& state, bool filesJob, const std::optional<QString>& files);
    // The plan answer for four documents: row 1 a .docx, row 2 a PDF written as .docx, row 3 an
    // unsupported spreadsheet, row 4 a Markdown file left as it is. Uses the first four paths;
    // with fewer, a plan of the rows it has.
    static QJsonObject planJSON(const QStringList& paths);
    // One row of a job answer as the engine writes it; `out` none gives "out_path": null.
    static QJsonObject jobFile(const QString& path, const QString& state,
                               const std::optional<QString>& out = std::nullopt);

    // The round-five sweep's own statements of two engine-search rules, compared there with the
    // application's: a test build uses any engine but the cloud one without a "file" or "test"
    // token store; a mock port is refused below 1024, above 65500, or within 20 of the first port.
    static bool testBuildAccepts(const std::optional<QString>& engine, const std::optional<QString>& tokenStore);
    static bool mockPortRefused(int port);
    // The one-row plan of "/x/a.docx" (1200 characters, 1 press) and its row running in a job.
    static FilesPlan onePlan();
    static FilesJob::File runningRow();
    // The quit question of a running file job, built and never shown.
    static std::unique_ptr<QMessageBox> filesQuitAlert(AppModel& app);
    // The sign-out question as it would be asked now, built and never shown.
    static std::unique_ptr<QMessageBox> signOutAlert(AppModel& app);

    // --- Tables, in the order the run calls them ------------------------------------------------

    static void parseTable();
    static void gateTable(AppModel& app, FilesFlow& files);
    static QCoro::Task<void> flowTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> refusalTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> stopTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> startRefusedTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> adoptTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static void rewriteStartTable(AppModel& app, FilesFlow& files);
    static QCoro::Task<void> holdTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> lostTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> signOutTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> folderTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> round2FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> round3FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> round4FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub);
    static QCoro::Task<void> round5FlowTable(AppModel& app, FilesFlow& files, FilesStub& stub);

    // Copy keys and the file wording of the real ja and en catalogues; no stub, no engine.
    static void keysTable();
    static void wordsTable(const QHash<QString, QString>& parts, const QHash<QString, QString>& both,
                           const QHash<QString, QString>& summary);
    // Pure rules and answer readers of rounds two to five, with fixed inputs.
    static void round2ParseTable();
    static void round2RulesTable();
    static void round3RulesTable();
    static void round4RulesTable();
    static void round5RulesTable();

private:
    // The sign-out question asked with nothing under way, the plan up, a start on its way and a
    // job running, checked against the model's copy; `topic` opens the failure texts.
    static void signOutQuestions(AppModel& app, FilesFlow& files, const FilesPlan& plan, const QString& topic);
    // A plan reading let go by やめる whose late answer is dropped; answers the stub's plan count.
    static QCoro::Task<int> letOneGo(FilesFlow& files, FilesStub& stub);

    static int s_checks;
    static QStringList s_failures;
};
