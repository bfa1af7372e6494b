// When the engine is asked to warm up: once as the rewrite screen comes to the front, again at
// every switch of the input form, and never by activation alone, off screen, off the cloud engine
// or signed out.
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using SplitQuestions::listText;

namespace {

constexpr int waitMs = 5000;
// Long enough for a warm-up that went out to reach the stub.
constexpr int quietMs = 300;

// Text that does not parse gives an empty object, not an error here, so a typing slip in the JSON
// shows up only in what StatusSnapshot makes of an empty object.
std::optional<StatusSnapshot> statusFrom(const char* json)
{
    return StatusSnapshot::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

std::optional<StatusSnapshot> cloudSignedIn()
{
    return statusFrom(R"({"state": "ready", "stage": "ready", "model_ok": true, "mock": true, "queue": 0,
        "error": null, "profile": {"sid": "default", "date": "2026-09-22"}, "profiles": ["default"],
        "engine": "cloud", "form": "keypoints", "form_switch": true, "account": {"signed_in": true}})");
}

// The engine is still "cloud" here, unlike the empty status used before it, so the two cases stay
// apart: no engine known, and an engine without an account.
std::optional<StatusSnapshot> cloudSignedOut()
{
    return statusFrom(R"({"state": "error", "stage": null, "model_ok": true, "mock": true, "queue": 0,
        "error": "status_error_signin", "engine": "cloud", "account": {"signed_in": false}})");
}

} // namespace

// Each refusal is tried with the screen and status set so that the condition named in its check is
// the one in the way. Where a request is expected the wait ends on it; where none is, there is
// nothing to wait for, so the table sleeps quietMs and then looks at the list.
QCoro::Task<void> SplitSelftest::warmTable(AppModel& app, SplitStub& stub)
{
    // Both are put back at the end, since the table replaces the screen test and switches the form
    // on the shared app.
    const auto savedScreen = app.rewriteScreenShowing;
    const std::optional<QString> savedForm = app.chosenInputForm();
    app.ingestStatusForSelftest(cloudSignedIn());
    app.rewriteScreenShowing = [] { return true; };
    // Needed even after a reset(), which leaves the warm-up languages alone: a leftover entry
    // would fail the first check.
    stub.clearCalls();

    app.appBecameActive(QDateTime::currentDateTime());
    co_await sleep(quietMs);
    check(stub.warmLangs().isEmpty(),
          u"warm: coming back to the front sends nothing ("_s + listText(stub.warmLangs()) + u")"_s);

    // Same screen and status as for the activation just before, so the one request can be put down
    // to this call.
    app.warmForRewriteScreen(u"show"_s);
    const auto one = [&stub] { return stub.warmLangs().size() == 1; };
    co_await until(waitMs, one);
    check(stub.warmLangs() == QStringList{u"ja"_s},
          u"warm: the rewrite screen opened with it in front asks once ("_s + listText(stub.warmLangs()) + u")"_s);

    stub.clearCalls();
    // Two real switches: setting the form already chosen is no switch and warms nothing.
    if (app.chosenInputForm() == u"draft"_s) {
        app.setChosenInputForm(u"keypoints"_s);
        app.setChosenInputForm(u"draft"_s);
    } else {
        app.setChosenInputForm(u"draft"_s);
        app.setChosenInputForm(u"keypoints"_s);
    }
    const auto two = [&stub] { return stub.warmLangs().size() == 2; };
    const bool sawTwo = co_await until(waitMs, two);
    check(sawTwo, u"warm: switching between key points and a draft asks each time; the engine thins ("_s
                      + QString::number(stub.warmLangs().size()) + u")"_s);

    stub.clearCalls();
    app.rewriteScreenShowing = [] { return false; };
    app.warmForRewriteScreen(u"show"_s);
    co_await sleep(quietMs);
    check(stub.warmLangs().isEmpty(),
          u"warm: nothing when the rewrite screen is not in front (hidden, in the Dock, the onboarding tab)"_s);

    // In front again, so that the missing status is what holds the warm-up back and not the hidden
    // screen.
    app.rewriteScreenShowing = [] { return true; };
    app.ingestStatusForSelftest(std::nullopt);
    app.warmForRewriteScreen(u"show"_s);
    co_await sleep(quietMs);
    check(stub.warmLangs().isEmpty(), u"warm: nothing without the cloud engine"_s);

    app.ingestStatusForSelftest(cloudSignedOut());
    app.warmForRewriteScreen(u"show"_s);
    co_await sleep(quietMs);
    check(stub.warmLangs().isEmpty(), u"warm: nothing while signed out"_s);

    app.rewriteScreenShowing = savedScreen;
    app.setChosenInputForm(savedForm);
    app.ingestStatusForSelftest(std::nullopt);
    // Drops the languages noted by this table; a later reset() would not.
    stub.clearCalls();
}
