// The result pane's pictures (finished results, redo states, a redo under way), a history row
// put back, the input-form switch rule and the key-point input.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "engine/answers/HistoryItem.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"

#include <QJsonObject>
#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace {

const QString selftestJob = u"selftest"_s;
const QString notWritingLang = u"input_not_writing_lang"_s;
constexpr double tookSec = 3.2;

// One finished result of the table: what differs between the pictures.
struct Finished
{
    QString name;
    QStringList warns;
    std::optional<int> redoLeft;
    bool profileChanged = false;
    std::optional<QString> jobID = selftestJob;
    bool keypoints = false;
};

AppModel::Done sampleDone(const Finished& row, const AppModel& app)
{
    AppModel::Done done;
    done.output = ShotsSelftest::sampleOutput;
    done.warns = row.warns;
    done.tookSec = tookSec;
    done.redoLeft = row.redoLeft;
    done.profileChanged = row.profileChanged;
    done.form = row.keypoints ? u"keypoints"_s : app.inputForm();
    done.inputProse = row.keypoints;
    return done;
}

// The refusal for text in another writing language, in the form variant in effect.
AppModel::Done refusalDone(const AppModel& app)
{
    AppModel::Done done;
    done.output = app.strings().t(app.formKey(notWritingLang));
    done.isError = true;
    done.errorKey = notWritingLang;
    done.form = app.inputForm();
    return done;
}

QCoro::Task<void> showFinished(AppModel& app, QMainWindow* window, Finished row)
{
    app.showDoneForSelftest(sampleDone(row, app), row.jobID);
    co_await ShotsSelftest::windowShot(window, row.name);
}

QCoro::Task<void> showRefusal(AppModel& app, QMainWindow* window, QString name)
{
    app.showDoneForSelftest(refusalDone(app), std::nullopt);
    co_await ShotsSelftest::windowShot(window, name);
}

std::optional<HistoryItem> row(const QString& id, const std::optional<QString>& form, bool redo)
{
    const QString& sample = ShotsSelftest::sampleOutput;
    QJsonObject json{{u"id"_s, id}, {u"input"_s, sample}, {u"output"_s, sample}, {u"lang"_s, u"ja"_s}};
    if (form)
        json.insert(u"form"_s, *form);
    if (redo)
        json.insert(u"redo"_s, QJsonObject{{u"root"_s, selftestJob}, {u"left"_s, 1}});
    return HistoryItem::fromJson(json);
}

// Putting a history row back never moves the input-form switch. Only logged: the rule's line
// ends in " FAILED" when broken, and the run's outcome does not change.
void formSwitchCheck(AppModel& app)
{
    const std::optional<HistoryItem> keypointRow = row(u"selftest-kp"_s, u"keypoints"_s, false);
    const std::optional<HistoryItem> draftRow = row(u"selftest-dr"_s, std::nullopt, false);
    if (!keypointRow || !draftRow)
        return;
    app.setChosenInputForm(u"draft"_s);
    app.restore(*keypointRow);
    const bool stayedDraft = app.inputForm() == u"draft"_s && app.chosenInputForm() == u"draft"_s;
    app.setChosenInputForm(u"keypoints"_s);
    app.restore(*draftRow);
    const bool stayedPoints = app.inputForm() == u"keypoints"_s && app.chosenInputForm() == u"keypoints"_s;
    NativeLog::write(ShotsSelftest::prefix + u"restoring a key-point row left the switch on the draft: "_s
                     + (stayedDraft ? u"true"_s : u"false"_s) + u"; a draft row left it on key points: "_s
                     + (stayedPoints ? u"true"_s : u"false"_s) + (stayedDraft && stayedPoints ? u""_s : u" FAILED"_s));
    app.setChosenInputForm(std::nullopt);
}

} // namespace

QCoro::Task<void> ShotsSelftest::resultPaneShots(AppModel& app, QMainWindow* window)
{
    // Each row a named local: a brace-built argument inside an awaiting statement is not safe
    // with this compiler.
    const Finished warnings{u"06-result-warnings"_s,
                            {u"entity_new"_s, u"entity_lost"_s, u"keitai"_s, u"train_copy"_s},
                            std::nullopt,
                            false,
                            std::nullopt};
    const Finished redo{u"18-result-redo"_s, {}, 2};
    const Finished redoUsed{u"19-result-redo-used"_s, {}, 0};
    const Finished noRedo{u"22-result-no-redo"_s, {}, std::nullopt};
    const Finished styleChanged{u"23-result-redo-style-changed"_s, {}, 1, true};

    co_await showFinished(app, window, warnings);
    co_await showRefusal(app, window, u"16-result-not-japanese"_s);
    co_await showFinished(app, window, redo);
    window->resize(narrowSize);
    co_await windowShot(window, u"38-result-buttons-narrow"_s);
    checkLabelRoom(window, u"38-result-buttons-narrow"_s);
    window->resize(shotSize);
    co_await windowShot(window, u"39-result-buttons-wide"_s);
    co_await showFinished(app, window, redoUsed);
    app.showRedoingForSelftest();
    co_await windowShot(window, u"20-redoing"_s);
    co_await showFinished(app, window, noRedo);
    co_await showFinished(app, window, styleChanged);
}

QCoro::Task<void> ShotsSelftest::historyKeypointShots(AppModel& app, QMainWindow* window)
{
    // A row the history reader refuses skips its picture silently.
    const std::optional<HistoryItem> redoRow = row(selftestJob, std::nullopt, true);
    if (redoRow) {
        app.restore(*redoRow);
        co_await windowShot(window, u"24-history-redo"_s);
    }
    formSwitchCheck(app);

    // The forced form stays for the rest of the run, until a later group changes it.
    app.setSelftestInputForm(u"keypoints"_s);
    app.kp().setSelftestMode(KeypointFieldsModel::Mode::Free);
    app.setInput(QString());
    app.showEmptyForSelftest();
    co_await windowShot(window, u"25-keypoints-input"_s);
    const Finished keypoints{u"26-keypoints-result"_s,
                             {u"entity_new"_s, u"points_missing"_s, u"not_in_points"_s},
                             1,
                             false,
                             selftestJob,
                             true};
    co_await showFinished(app, window, keypoints);
    co_await showRefusal(app, window, u"27-keypoints-not-japanese"_s);
}
