// The input-form switch in three states (with the rule that the draft pick reaches the model
// and the stored setting), the floating notice, the licences window and the AI-app connection
// sheet in seven states.
#include "selfcheck/shots/ShotsSelftest.h"

#include "aiconnect/AIConnect.h"
#include "core/InputForm.h"
#include "core/NativeLog.h"
#include "desktop/HUDView.h"
#include "desktop/Licenses.h"
#include "model/AppModel.h"
#include "training/Onboarding.h"

#include <QMainWindow>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Fixed, so the duration carried by the sample result is the same in each run.
constexpr double tookSec = 3.2;

// These paths are plain text for the sheet to show. The first step of aiConnectShots stores them
// in AIConnect::overrideEntry, and they stay in force for all seven pictures.
const AIConnect::Entry sampleEntry{
    u"/Applications/KIVO Vavad.app/Contents/Resources/python/bin/python3.14"_s,
    u"/Applications/KIVO Vavad.app/Contents/Resources/engine/kivostyle_mcp.py"_s,
};

// Shown when the bundle holds no notices file.
const QString sampleLicence = u"KIVO Vavad - third-party software notices\n"
                              u"==========================================\n"
                              u"\n"
                              u"------------------------------------------------------------------------------\n"
                              u"QCoro 0.8.0\n"
                              u"License: MIT (and the external licences it lists)\n"
                              u"Source: https://github.com/qcoro/qcoro\n"
                              u"\n"
                              u"Permission is hereby granted, free of charge, to any person obtaining a copy\n"
                              u"of this software and associated documentation files (the \"Software\"), to\n"
                              u"deal in the Software without restriction, including without limitation the\n"
                              u"rights to use, copy, modify, merge, publish, distribute, sublicense, and/or\n"
                              u"sell copies of the Software, subject to the following conditions:"_s;

// The draft pick reached the model, the stored setting and the placeholder.
bool draftPickFollowed(const AppModel& app)
{
    // The form is read back from the model first, so a pick that was stored but never took effect
    // already fails here.
    if (app.inputForm() != u"draft"_s)
        return false;
    // An empty optional compares unequal to "draft", so a pick that was never stored fails as
    // well.
    if (InputForm::stored() != u"draft"_s)
        return false;
    // The two translated texts are compared, not the keys: formKey may return a key of its own for
    // the draft form, as long as it reads the same as the plain placeholder.
    const Strings& strings = app.strings();
    return strings.t(app.formKey(u"input_placeholder"_s)) == strings.t(u"input_placeholder"_s);
}

// Drops both overrides together, so that the form and the switch follow the model's own state
// again.
void clearFormOverrides(AppModel& app)
{
    app.setSelftestFormSwitch(std::nullopt);
    app.setSelftestInputForm(std::nullopt);
}

} // namespace

// The three states come about in different ways: the first and third pictures force the form
// through the self-test override, while the second makes a real pick, which also writes the stored
// setting. That setting has to be cleared again before the method goes on.
QCoro::Task<void> ShotsSelftest::formSwitchShots(AppModel& app, QMainWindow* window)
{
    Onboarding::shared().forgetForSelftest();
    app.setTab(AppModel::Tab::Rewrite);

    app.setSelftestInputForm(u"keypoints"_s);
    app.showEmptyForSelftest();
    co_await windowShot(window, u"31-form-switch-points"_s);

    // The override goes before the pick is made, so that the check below reads the effect of the
    // pick and not a forced form.
    app.setSelftestInputForm(std::nullopt);
    app.setChosenInputForm(u"draft"_s);
    app.showEmptyForSelftest();
    // Only logged: a broken rule ends the line in "FAILED" and leaves the outcome alone.
    NativeLog::write(prefix + u"the pick of the draft way "_s
                     + (draftPickFollowed(app) ? u"reached the model and the settings"_s : u"FAILED (did not follow)"_s));
    co_await windowShot(window, u"32-form-switch-draft"_s);

    // Clearing the pick undoes the write to the stored setting. The log line then shows the form
    // the model falls back to, with "-" when nothing is stored.
    app.setChosenInputForm(std::nullopt);
    NativeLog::write(prefix + u"the pick forgotten, back to "_s + app.inputForm() + u" (stored: "_s
                     + InputForm::stored().value_or(u"-"_s) + u")"_s);

    app.setSelftestInputForm(std::nullopt);
    // The switch is forced off while the form is held at draft, which gives the one state where no
    // choice is offered.
    app.setSelftestFormSwitch(false);
    app.setSelftestInputForm(u"draft"_s);
    app.showEmptyForSelftest();
    co_await windowShot(window, u"33-form-no-switch"_s);

    clearFormOverrides(app);
    co_await keypointFieldShots(app, window);
    // keypointFieldShots forces the switch on and the form to key points and returns with both
    // still set, also when it leaves early for want of a schema. Without this call they would leak
    // into the next group.
    clearFormOverrides(app);
    co_await vavadSwitchShots(app, window);
}

// Needs no main window: the notice is rendered straight into a pixmap, and the licences have a
// window of their own.
QCoro::Task<void> ShotsSelftest::noticeShots(AppModel& app, QMainWindow*)
{
    AppModel::Done done;
    done.output = ShotsSelftest::sampleOutput;
    done.tookSec = tookSec;
    done.form = app.inputForm();
    app.showDoneForSelftest(done, std::nullopt);

    // The notice drawn off screen, never shown; no background of its own is filled in.
    HUDView notice(app.strings().t(u"input_not_writing_lang_hud"_s), false, app.strings().language());
    // A widget that is never shown gets no size from a layout pass on screen, so it is fitted to
    // its contents here. The size test and the pixmap below both depend on it.
    notice.adjustSize();
    notice.ensurePolished();
    Bitmap picture;
    // With an empty size the picture stays null and is still handed to save, which counts a
    // missing picture as a failure.
    if (notice.width() > 0 && notice.height() > 0) {
        const qreal ratio = notice.devicePixelRatioF();
        // The pixmap is allocated in device pixels and then told its ratio. A notice of 300 by 40
        // at ratio 2 gets 600 by 80 pixels, while render keeps working in the 300 by 40
        // coordinates.
        QPixmap pixmap(notice.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new QPixmap has undefined contents, and render paints no window background here, so
        // the pixels around the notice must be cleared first.
        pixmap.fill(Qt::transparent);
        notice.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        picture = pixmap;
    }
    save(picture, u"17-toast-not-japanese"_s);

    Licenses& licenses = Licenses::shared();
    licenses.show(Licenses::isAvailable() ? std::nullopt : std::optional<QString>(sampleLicence));
    // The window can be destroyed while the picture is awaited. The QPointer turns null then,
    // which is why it is tested again before close.
    const QPointer<QWidget> shown = licenses.window();
    if (shown) {
        co_await windowShot(shown, u"18-licenses"_s);
        if (shown)
            shown->close();
    }
}

// The steps capture app by reference and run between suspensions, so the model must outlive the
// whole coroutine.
QCoro::Task<void> ShotsSelftest::aiConnectShots(AppModel& app, QMainWindow*)
{
    // One picture: its name and the change that leads to it from the state the previous step left.
    struct Step
    {
        QString name;
        std::function<void()> set;
    };
    // The order matters because each step changes only what differs from the one before. Moving or
    // dropping a step changes what the later pictures show.
    const QList<Step> steps{
        {u"34-ai-connect"_s, [] { AIConnect::overrideEntry = sampleEntry; }},
        {u"34b-ai-connect-claude-opened"_s,
         [&app] { app.setClaudeConnectForSelftest(AppModel::ClaudeOutcome::Opened); }},
        {u"34c-ai-connect-claude-missing"_s,
         [&app] { app.setClaudeConnectForSelftest(AppModel::ClaudeOutcome::Missing); }},
        {u"34d-ai-connect-claude-failed"_s,
         [&app] { app.setClaudeConnectForSelftest(AppModel::ClaudeOutcome::Failed); }},
        {u"34e-ai-connect-by-hand"_s,
         [&app] {
             // Clears the failed outcome of the step before, so that the by-hand picture shows the
             // opened section without it.
             app.setClaudeConnectForSelftest(std::nullopt);
             app.setAIConnectAdvanced(true);
         }},
        {u"35-ai-connect-move"_s,
         [&app] {
             app.setAIConnectAdvanced(false);
             // Stays set until the next step replaces it with NoEntry.
             AIConnect::overrideUnavailable = AIConnect::Unavailable::Translocated;
         }},
        {u"36-ai-connect-unavailable"_s, [] { AIConnect::overrideUnavailable = AIConnect::Unavailable::NoEntry; }},
    };
    for (const Step& step : steps) {
        step.set();
        const Bitmap picture = co_await aiConnectShot();
        save(picture, step.name);
    }
    // Both overrides are static and would outlast this call. The outcome and the advanced section
    // were already put back by the fifth and sixth steps.
    AIConnect::overrideUnavailable.reset();
    AIConnect::overrideEntry.reset();
}
