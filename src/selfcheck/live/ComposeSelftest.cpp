/*
 * Drives the live application through its text boxes in turn: the key-point fields, the free box,
 * the draft box, the hand correction and the onboarding writing box. run brings the application
 * into the state that shows a box, waits for the layout, finds the widget with textView or
 * textField and passes it to check with a reader for the model value behind it. Problems collect
 * in the static failures list. Without an engine, a window, the schema or one of the two key-point
 * fields the run stops early, while a later missing box is only recorded. Each way out of run goes
 * through finish, which reports and ends the process.
 */
#include "selfcheck/live/ComposeSelftest.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "desktop/MainWindow.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "platform/ReopenRequest.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/shared/WaitFor.h"
#include "training/Onboarding.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The interval between two looks at a polled condition. The two values below are fixed waits after
// a change of form or tab, before the widget tree is searched.
constexpr std::chrono::milliseconds look = 200ms;
constexpr std::chrono::milliseconds settle = 800ms;
constexpr std::chrono::milliseconds trainingSettle = 1200ms;
// A spawned engine gets this long to end after it was asked to quit.
constexpr double spawnedExitSeconds = 5.0;

const QString pointsTyped = u"会場は"_s;
const QString partyTyped = u"山田"_s;
const QString draftTyped = u"下書きの"_s;
const QString correctionTyped = u"直した"_s;
const QString writingTyped = u"今日は"_s;
// What the points field must hold after its second check: pointsTyped (会場は) followed by the longer
// composition that check commits (かなを). It has to change together with either of them.
const QString pointsAfter = u"会場はかなを"_s;
const QString doneOutput = u"書き換えた文です。"_s;
constexpr double doneTookSec = 3.2;

// The order matters: the status is dereferenced only after it was found to be there.
bool engineReady(const AppModel& app)
{
    return app.status() && app.isCloud() && app.status()->state == u"ready"_s;
}

bool windowShows()
{
    const QMainWindow* window = MainWindow::window();
    return window && window->isVisible();
}

// Empties the input box; the model drops the note under it and asks for a new split plan.
void clearInput(AppModel& app)
{
    app.setInput(QString());
}

} // namespace

void ComposeSelftest::start()
{
    DetachedTask::start(u"compose self-check"_s, run());
}

QCoro::Task<void> ComposeSelftest::run()
{
    AppModel& app = AppModel::shared();
    KeypointFieldsModel& kp = app.kp();

    const std::function<bool()> ready = [&app] { return engineReady(app); };
    const bool engineUp = co_await pollFor(ready, 60s, look);
    if (!engineUp) {
        co_await finish(u"no cloud engine answers on the port (start the reference engine: "
                        u"refengine/server.py --mock --port N, then run with --port N)"_s);
        co_return;
    }
    NativeLog::write(prefix + u"begin lang="_s + app.strings().language());

    app.setTab(AppModel::Tab::Rewrite);
    const std::function<bool()> shows = [] { return windowShows(); };
    bool shown = co_await pollFor(shows, 3s, look);
    // When no window shows within 3 seconds, the application is asked to reopen it and gets 10
    // more. The reply to the request is ignored, since only a visible window counts.
    if (!shown) {
        ReopenRequest::send(MainWindow::reopenServiceName(), [](const QString&) {});
        shown = co_await pollFor(shows, 10s, look);
    }
    // The run is suspended many times below, and the window may be destroyed meanwhile. The
    // QPointer then turns null, the searches find nothing, and the run records a missing box
    // instead of following a dangling pointer.
    QPointer<QMainWindow> window = MainWindow::window();
    if (!shown || !window) {
        co_await finish(u"the window never came"_s);
        co_return;
    }
    window->raise();
    window->activateWindow();

    // Sets a known starting state, so that neither the form last used nor text left in it decides
    // which boxes are on screen.
    app.setSelftestFormSwitch(true);
    app.setSelftestInputForm(u"keypoints"_s);
    kp.clearForSelftest();
    kp.setSelftestMode(KeypointFieldsModel::Mode::Fields);
    clearInput(app);
    app.showEmptyForSelftest();

    const bool schema = co_await kp.waitForSchema(10);
    if (!schema) {
        co_await finish(u"the fields' schema never came"_s);
        co_return;
    }
    co_await QCoro::sleepFor(settle);

    // Read once, after the schema has come, and copied into the reader. The reader therefore keeps
    // looking at the same use for the whole fields part.
    const QString use = kp.shownUse();
    const FieldReader stored = [&kp, use](const QString& fieldID) {
        return kp.valuesByUse().value(use).value(fieldID);
    };
    const Reader pointsValue = [stored] { return stored(u"points"_s); };
    const Reader partyValue = [stored] { return stored(u"party"_s); };
    const Reader inputValue = [&app] { return app.input(); };

    QWidget* points = textView(window, u"kp-field-points"_s, std::nullopt);
    if (!points) {
        co_await finish(u"no text view for the field points ("_s + describe(window) + u")"_s);
        co_return;
    }
    co_await check(u"points (empty)"_s, window, points, QString(), pointsValue);
    // The check before this one left its committed かなを in the box. That does no harm, because
    // check empties the box before it types.
    co_await check(u"points (after typed text)"_s, window, points, pointsTyped, pointsValue);

    QLineEdit* party = textField(window, u"kp-field-party"_s);
    if (!party) {
        co_await finish(u"no text field for the field party ("_s + describe(window) + u")"_s);
        co_return;
    }
    co_await check(u"party (empty)"_s, window, party, QString(), partyValue);
    co_await check(u"party (after typed text)"_s, window, party, partyTyped, partyValue);

    // Looks at points again after the keyboard has moved on to party: leaving a field must not
    // lose or change its text. The right value has 6 characters, but the text itself is compared,
    // not its length.
    const QString pointsLeft = stored(u"points"_s);
    if (pointsLeft != pointsAfter)
        failures.append(u"points: "_s + QString::number(CheckText::graphemes(pointsLeft)) + u" chars after leaving it"_s);

    co_await outsideChecks(app, points, stored);

    kp.clearForSelftest();
    clearInput(app);
    kp.setSelftestMode(KeypointFieldsModel::Mode::Free);
    co_await QCoro::sleepFor(settle);
    // No name is asked for, so this takes the first editable text view shown. In this mode the
    // text belongs to the application's input, hence the other reader.
    if (QWidget* freeBox = textView(window, std::nullopt, std::nullopt)) {
        co_await check(u"free box (key points)"_s, window, freeBox, QString(), inputValue);
        co_await check(u"free box (key points, after typed text)"_s, window, freeBox, pointsTyped, inputValue);
    } else {
        failures.append(u"no free box under 自由に書く ("_s + describe(window) + u")"_s);
    }

    clearInput(app);
    app.setSelftestInputForm(u"draft"_s);
    co_await QCoro::sleepFor(settle);
    if (QWidget* draft = textView(window, std::nullopt, std::nullopt)) {
        co_await check(u"draft box"_s, window, draft, QString(), inputValue);
        co_await check(u"draft box (after typed text)"_s, window, draft, draftTyped, inputValue);
    } else {
        failures.append(u"no draft box ("_s + describe(window) + u")"_s);
    }

    clearInput(app);
    app.showDoneForSelftest(doneOutput, doneTookSec);
    app.beginEdit();
    co_await QCoro::sleepFor(settle);
    // Other text views may be on screen as well, so the editor is recognized by its content, which
    // must still be exactly doneOutput. When editing did not begin, no search is made and the
    // failure text shows editing as false.
    QWidget* editor = app.isEditing() ? textView(window, std::nullopt, doneOutput) : nullptr;
    if (editor) {
        const Reader editingValue = [&app] { return app.editingText(); };
        co_await check(u"hand correction"_s, window, editor, correctionTyped, editingValue);
    } else {
        failures.append(u"no hand-correction editor (editing="_s + CheckText::flag(app.isEditing()) + u", "_s
                        + describe(window) + u")"_s);
    }

    app.cancelEdit();
    app.showEmptyForSelftest();
    app.setTab(AppModel::Tab::Onboarding);
    Onboarding& training = Onboarding::shared();
    training.showWriteForSelftest(u"work_mail"_s, 0, 0, std::nullopt);
    co_await QCoro::sleepFor(trainingSettle);
    if (QWidget* writing = textView(window, std::nullopt, std::nullopt)) {
        const Reader writingValue = [&training] { return training.text(); };
        co_await check(u"onboarding writing box"_s, window, writing, writingTyped, writingValue);
    } else {
        failures.append(u"no writing box in the onboarding ("_s + describe(window) + u")"_s);
    }

    // The checks leave their committed text behind, here 今日はかなを, so the onboarding text, the input
    // and the fields are emptied before the run ends.
    training.setText(QString());
    app.setTab(AppModel::Tab::Rewrite);
    clearInput(app);
    kp.clearForSelftest();
    co_await finish(std::nullopt);
}

QCoro::Task<void> ComposeSelftest::finish(std::optional<QString> fatal)
{
    if (fatal)
        failures.append(*fatal);
    RunReport::Ending ending;
    // A child this process spawned would outlive the run holding its port; an engine the
    // application only attached to is someone else's and stays.
    ending.stopEngine = []() -> QCoro::Task<void> {
        Backend* backend = AppModel::shared().backend();
        // No process object means that the engine was not spawned here. One that has already ended
        // needs no quit request, and waiting for its exit would be pointless.
        if (!backend || !backend->process() || backend->process()->state() == QProcess::NotRunning)
            co_return;
        co_await backend->sendQuit();
        co_await backend->waitForSpawnedExit(spawnedExitSeconds);
    };
    ending.exit = [](int status) {
        // Blocks the thread for half a second before the event loop is told to end with the
        // status.
        QThread::msleep(500);
        QCoreApplication::exit(status);
    };
    co_await RunReport::finish(prefix, failures, std::move(ending));
}
