/*
 * Posts texts to the application's inbox over HTTP and checks what reaches the input box. The run
 * is one ordered script: a draft goes into an empty box, key points are refused, typing blocks a
 * second draft, the emptied box takes it, and a third draft replaces it. Each stage starts from
 * the box as the stage before left it, with waits between them so that the status poll can catch
 * up. Failures are gathered as texts and the run goes on, except that a missing port ends it at
 * once. The AI connect sheet and the Claude button checks come last.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "desktop/MainWindow.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/onboarding/V3Text.h"

#include <QCoroTimer>
#include <QDialog>
#include <QMainWindow>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString inboxPath = u"/api/inbox"_s;
// Sent with CRLF but expected in the box with a bare LF, so the arrival check passes only if the
// line end was converted on the way.
const QString firstDraftSent = u"来週の定例の件です。\r\n13時を15時に変えたいです。"_s;
const QString firstDraftShown = u"来週の定例の件です。\n13時を15時に変えたいです。"_s;
const QString keyPoints = u"・会議を来週火曜に変更"_s;
const QString typedText = u"書きかけの文章です"_s;
const QString secondDraft = u"別の文章です。"_s;
const QString thirdDraft = u"さらに別の文章です。"_s;

// Long enough for the status poll (every 1 s) to report the box as it now is before the next
// request.
constexpr auto pollPause = 2500ms;
// Upper bounds for waitFor, which returns as soon as its condition holds; a larger value costs
// time only when a check is about to fail.
constexpr double arrivalSeconds = 15;
constexpr double takenSeconds = 5;
constexpr double sheetSeconds = 5;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QJsonObject inboxBody(const QString& text, const QString& form)
{
    return QJsonObject{{u"text"_s, text}, {u"form"_s, form}};
}

// The window-modal dialog shown over the main window, as a sheet is attached to it.
QDialog* attachedSheet(QMainWindow* window)
{
    const QList<QDialog*> dialogs = window->findChildren<QDialog*>();
    for (QDialog* dialog : dialogs) {
        // findChildren searches the whole tree, so a dialog opened from another dialog turns up
        // too; comparing the parent's window with this one leaves it out. A closed dialog may
        // still exist as a child, hence the visibility test.
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal && dialog->parentWidget()
            && dialog->parentWidget()->window() == window)
            return dialog;
    }
    return nullptr;
}

bool refusedWith(const V3Selftest::InboxAnswer& answer, const QString& key)
{
    // toString() gives an empty string for a value that is not a string, so the type is tested as
    // well as the text.
    return answer.status == 409 && answer.object.value("error"_L1).toString() == key
        && answer.object.value("error"_L1).isString();
}

} // namespace

QCoro::Task<QStringList> V3Selftest::inboxChecks(AppModel& app)
{
    QStringList failures;
    // The first argument is what should be true; the text is recorded only when it is not.
    const auto fail = [&failures](bool holds, const QString& text) {
        if (!holds)
            failures.append(text);
    };

    const std::optional<int> port = app.status() ? app.status()->port : std::nullopt;
    if (!port)
        co_return QStringList{u"inbox: the app knows no port"_s};
    // Without a backend there is no key file, and the requests then go out without the key header.
    const std::optional<QString> keyFile = app.backend() ? app.backend()->layout().authFile : std::nullopt;
    const InboxPost post = inboxPoster(*port, keyFile);

    // A draft reaches the box with its line end as the engine hands it over.
    app.setInput(QString());
    const QJsonObject firstBody = inboxBody(firstDraftSent, u"draft"_s);
    const QJsonObject pointsBody = inboxBody(keyPoints, u"keypoints"_s);
    const QJsonObject secondBody = inboxBody(secondDraft, u"draft"_s);
    const QJsonObject thirdBody = inboxBody(thirdDraft, u"draft"_s);
    const InboxAnswer first = co_await post(inboxPath, firstBody);
    fail(first.status == 200, u"inbox: the server answered "_s + QString::number(first.status) + u", not 200"_s);
    // A 200 shows only that the server answered; the text reaching the model is a separate step
    // and is waited for here.
    const std::function<bool()> firstArrived = [&app] { return app.input() == firstDraftShown; };
    const bool took = co_await waitFor(arrivalSeconds, firstArrived);
    // Nothing suspends between this lookup and the last use of the pointer in this stage, so it
    // cannot go stale in between.
    QMainWindow* window = MainWindow::window();
    const bool shown = window && window->isVisible();
    NativeLog::write(prefix + u"inbox draft took="_s + flag(took) + u" input="_s + V3Text::clusters(app.input())
                     + u" chars tab="_s + AppModel::toText(app.tab()) + u" window="_s + flag(shown));
    fail(took, u"inbox: the text never reached the input box ("_s + V3Text::clusters(app.input()) + u" chars)"_s);
    fail(app.tab() == AppModel::Tab::Rewrite,
         u"inbox: the app is not on the rewrite tab ("_s + AppModel::toText(app.tab()) + u")"_s);
    // A run with no main window at all passes; only a window that exists but is hidden fails.
    fail(!window || window->isVisible(), u"inbox: the window was not shown"_s);

    // A missing status counts as not yet taken. The wait keeps the next request from meeting a
    // text that is still waiting.
    const std::function<bool()> taken = [&app] { return app.status() && !app.status()->inbox; };
    const bool takenInTime = co_await waitFor(takenSeconds, taken);
    fail(takenInTime, u"inbox: the server still reports a waiting text"_s);

    const InboxAnswer points = co_await post(inboxPath, pointsBody);
    fail(refusedWith(points, u"form_unavailable"_s), u"inbox: key points answered "_s + QString::number(points.status)
                                                          + u" "_s + errorValue(points) + u", not 409 form_unavailable"_s);
    // Gives a text that was let through despite the refusal time to arrive; compared at once, the
    // box would look unchanged either way.
    co_await QCoro::sleepFor(pollPause);
    fail(app.input() == firstDraftShown, u"inbox: a refused text changed the input box"_s);

    // Typing in the box is reported with the next status poll; the engine then refuses.
    app.setInput(QString());
    app.setInput(typedText);
    co_await QCoro::sleepFor(pollPause);
    const InboxAnswer typing = co_await post(inboxPath, secondBody);
    fail(refusedWith(typing, u"input_in_progress"_s), u"inbox: typing in the box answered "_s
                                                          + QString::number(typing.status) + u" "_s + errorValue(typing)
                                                          + u", not 409 input_in_progress"_s);
    fail(app.input() == typedText, u"inbox: the typed text was changed"_s);

    failures += co_await composingChecks(app, post);

    // The body refused a moment ago is posted again, so the emptied box is what should turn the
    // 409 into a 200. The pause lets the poll report the box as empty first.
    app.setInput(QString());
    co_await QCoro::sleepFor(pollPause);
    const InboxAnswer empty = co_await post(inboxPath, secondBody);
    const std::function<bool()> secondArrived = [&app] { return app.input() == secondDraft; };
    const bool secondTook = co_await waitFor(arrivalSeconds, secondArrived);
    NativeLog::write(prefix + u"inbox after typing: refused="_s + QString::number(typing.status) + u" then accepted="_s
                     + QString::number(empty.status) + u" took="_s + flag(secondTook));
    fail(empty.status == 200 && secondTook, u"inbox: an empty box did not take the text ("_s
                                                + QString::number(empty.status) + u", took="_s + flag(secondTook)
                                                + u")"_s);

    // A text an AI application put there, still unchanged, is replaced by the next one.
    const InboxAnswer next = co_await post(inboxPath, thirdBody);
    // The box still holds secondDraft when the third text is posted, so an exact match shows
    // replacement, not appending.
    const std::function<bool()> thirdArrived = [&app] { return app.input() == thirdDraft; };
    const bool thirdTook = co_await waitFor(arrivalSeconds, thirdArrived);
    fail(next.status == 200 && thirdTook, u"inbox: a text from an AI app was not replaced by the next one ("_s
                                              + QString::number(next.status) + u")"_s);

    app.setInput(QString());
    // Looked up again because the function has suspended many times since the first lookup.
    window = MainWindow::window();
    if (window && window->isVisible()) {
        // The window may be destroyed during the waits below. The pointer then turns null, which
        // ends the first condition as false and the second as true.
        const QPointer<QMainWindow> sheetOwner = window;
        app.openAIConnect();
        const std::function<bool()> presented = [sheetOwner] { return sheetOwner && attachedSheet(sheetOwner); };
        const bool sheet = co_await waitFor(sheetSeconds, presented);
        NativeLog::write(prefix + u"ai connect sheet presented="_s + flag(sheet));
        fail(sheet, u"ai connect: the sheet was not presented on the window"_s);
        // Done even if the sheet never appeared; the second wait then ends at once and only the
        // first failure is recorded.
        app.setAIConnectShown(false);
        const std::function<bool()> gone = [sheetOwner] { return !sheetOwner || !attachedSheet(sheetOwner); };
        const bool away = co_await waitFor(sheetSeconds, gone);
        fail(away, u"ai connect: the sheet did not go away"_s);
    }

    failures += co_await claudeButtonChecks(app);
    co_return failures;
}
