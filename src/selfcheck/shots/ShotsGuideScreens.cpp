// The style-training guide's screens: the band, the route choice, writing, each upload source,
// the finished screen for a running, finished and failed training, the unreachable screen and the
// rewrite refused for want of a style; and "guide-menu.txt", how the offer to train another use
// reads in five situations.
#include "selfcheck/shots/ShotsSelftest.h"

#include "engine/answers/TrainStatus.h"
#include "model/AppModel.h"
#include "onboarding/UploadView.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QDir>
#include <QJsonObject>
#include <QMainWindow>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The source pictures are numbered upwards from 76, so a cap of 8 ends them at 83, just before the
// fixed number 84 of the narrow picture.
constexpr int sourcePicturesAtMost = 8;
constexpr int firstSourcePicture = 76;
// 95 seconds is 1 min 35 s, and 3480 seconds is 58 min.
constexpr double runningElapsedSec = 95.0;
constexpr double doneElapsedSec = 3480.0;

// The training part of the guide's answer with no job open and a start allowed.
const QString mainTrain = uR"({"done": 0, "open": null, "can_start": true, "blocked_by": null})"_s;
// The same part with a job of another session running: the start is refused and blocked_by carries
// the reason.
const QString busyTrain = uR"({"done": 0, "open": {"id": "J1", "sid": "onb-other", "status": "running", "created_at": 1}, )"
                          uR"("can_start": false, "blocked_by": "job_busy"})"_s;
// Fills only the state and the session. Callers add the elapsed time, selection or error key that
// their state calls for.
TrainStatus status(const QString& state, const QString& sid)
{
    TrainStatus s;
    s.state = state;
    s.sid = sid;
    return s;
}

// One line of "guide-menu.txt": the menu item's text, the situation, the offer's case.
QString menuLine(const AppModel& app, const QString& situation, const std::optional<GuideInfo>& guide,
                 bool trainingOnItsWay)
{
    // An empty guide is a valid input and stands for an offer that has not been asked about since.
    const GuideRules::AnotherUse offer = GuideRules::anotherUse(guide, trainingOnItsWay, Onboarding::perUse(guide));
    return app.strings().t(u"menu_another_use"_s) + u" | "_s + situation + u" | "_s + GuideRules::toText(offer);
}

// The upload's source: the first shown one that opens the paste box, else the first shown.
std::optional<QString> narrowSource(const QList<GuideRules::SourceChoice>& shown)
{
    for (const GuideRules::SourceChoice& source : shown) {
        if (source.pasteRedirect)
            return source.id;
    }
    // With no source to show, nullopt leads to the same screen as picture 75, where none is
    // picked.
    return shown.isEmpty() ? std::nullopt : std::optional<QString>(shown.first().id);
}

} // namespace

// Writes all lines in one go, in the order they were gathered.
void ShotsSelftest::writeGuideMenu(const QStringList& lines)
{
    // A run without an output folder writes no file, and that is no failure.
    if (!dir)
        return;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier guide-menu.txt as it was.
    QSaveFile file(QDir(*dir).filePath(u"guide-menu.txt"_s));
    const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
    // The length is compared in UTF-8 bytes, which is what write returns. A failed open, a short
    // write and a failed commit all end in the same failure entry.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        failures.append(u"guide-menu.txt: "_s + file.errorString());
}

// Onboarding and TrainingMonitor are shared objects, so each screen builds on what the previous
// calls left in them. The screens are set directly, without a real training, and the state is
// forgotten again near the end.
QCoro::Task<void> ShotsSelftest::guideScreenShots(AppModel& app, QMainWindow* window)
{
    Onboarding& onb = Onboarding::shared();
    TrainingMonitor& monitor = TrainingMonitor::shared();
    // One guide answer serves the intro and all finished screens. The second argument is true for
    // a person who already has a style and false for the last menu line.
    const std::optional<GuideInfo> guide = shotsGuide(mainTrain, true);
    QStringList menu;

    window->resize(narrowSize);
    onb.showIntroForSelftest(guide);
    co_await windowShot(window, u"70-band-use-narrow"_s);

    window->resize(shotSize);
    onb.showRouteForSelftest(u"work_mail"_s);
    co_await windowShot(window, u"71-route-work-mail"_s);
    onb.showRouteForSelftest(u"sns"_s);
    co_await windowShot(window, u"72-route-sns-both-marked"_s);
    // Only the size changes: the route screen set for picture 72 is laid out again in the narrow
    // window.
    window->resize(narrowSize);
    co_await windowShot(window, u"73-route-narrow"_s);

    window->resize(shotSize);
    onb.showWriteForSelftest(u"work_doc"_s, 1240, 2, std::nullopt);
    co_await windowShot(window, u"74-write-band-progress"_s);

    onb.showUploadForSelftest(false, false, false, 0, std::nullopt);
    co_await windowShot(window, u"75-upload-source-none"_s);
    // Only the places the screen offers: one it leaves out would picture the screen of none.
    QList<GuideRules::SourceChoice> shown;
    for (const GuideRules::SourceChoice& source : GuideRules::shownSources()) {
        if (UploadView::offeredSources().contains(source.id))
            shown.append(source);
    }
    // The picture number follows the position among the offered sources, not the source itself:
    // the third one gets 76 + 2 = 78. A change in the offered sources therefore renames the
    // pictures.
    for (int i = 0; i < std::min<int>(int(shown.size()), sourcePicturesAtMost); ++i) {
        onb.showUploadForSelftest(false, false, false, 0, shown[i].id);
        co_await windowShot(window, QString::number(firstSourcePicture + i) + u"-upload-source-"_s + shown[i].id);
    }
    window->resize(narrowSize);
    // A source that opens the paste box is preferred for the narrow picture.
    onb.showUploadForSelftest(false, false, false, 0, narrowSource(shown));
    co_await windowShot(window, u"84-upload-source-narrow"_s);

    window->resize(shotSize);
    TrainStatus running = status(u"running"_s, u"onb-shots"_s);
    running.elapsedSec = runningElapsedSec;
    // The monitor gets the status before the finished screen is set, so the screen has a training
    // to show. The status stays there until the next one is ingested.
    monitor.ingestForSelftest(running);
    onb.showDoneForSelftest(u"upload"_s, guide, true);
    co_await windowShot(window, u"88-done-training-running"_s);

    // Taken while the running status is current; the flag true tells the rules that a training is
    // on its way.
    menu.append(menuLine(app, u"a training on its way (the button is not on the finished screen)"_s, guide, true));
    TrainStatus done = status(u"done"_s, u"onb-shots"_s);
    done.elapsedSec = doneElapsedSec;
    // Only the finished training carries a selection.
    done.selection = shotsSelection();
    monitor.ingestForSelftest(done);
    onb.showDoneForSelftest(u"upload"_s, guide, true);
    co_await windowShot(window, u"85-done-another-use"_s);
    menu.append(menuLine(app, u"can start"_s, guide, false));

    // The last argument turns false while the monitor still holds the finished training, so this
    // picture differs from the previous one only in the missing answer.
    onb.showDoneForSelftest(u"upload"_s, guide, false);
    co_await windowShot(window, u"87-done-no-answer-since"_s);
    menu.append(menuLine(app, u"not asked since"_s, std::nullopt, false));
    window->resize(narrowSize);
    // Set to true again, so that the narrow picture shows the same case as picture 85.
    onb.showDoneForSelftest(u"upload"_s, guide, true);
    co_await windowShot(window, u"89-done-narrow"_s);

    window->resize(shotSize);
    TrainStatus tooLittle = status(u"failed"_s, u"shots"_s);
    // The two failures with an error key differ in that key and in the route passed on, and each
    // leads to a different way forward on the screen.
    tooLittle.errorKey = u"upload_too_little"_s;
    monitor.ingestForSelftest(tooLittle);
    onb.showDoneForSelftest(u"upload"_s, guide, true);
    co_await windowShot(window, u"91-done-failed-add-writing"_s);
    window->resize(narrowSize);
    co_await windowShot(window, u"91a-done-failed-narrow"_s);

    window->resize(shotSize);
    TrainStatus tooFewPairs = status(u"failed"_s, u"shots"_s);
    tooFewPairs.errorKey = u"pairs_too_few"_s;
    monitor.ingestForSelftest(tooFewPairs);
    onb.showDoneForSelftest(u"write"_s, guide, true);
    co_await windowShot(window, u"92-done-failed-start-over"_s);

    // This status goes through TrainStatus::fromJson instead of being filled by hand, so the
    // picture also depends on how "note" and "retry" are read. If nothing can be parsed, picture
    // 93 is left out.
    const QJsonObject retryAnswer{
        {u"state"_s, u"failed"_s}, {u"sid"_s, u"shots"_s}, {u"note"_s, u"upstream_failed"_s}, {u"retry"_s, true}};
    const std::optional<TrainStatus> retry = TrainStatus::fromJson(retryAnswer);
    if (retry) {
        monitor.ingestForSelftest(*retry);
        onb.showDoneForSelftest(u"upload"_s, guide, true);
        co_await windowShot(window, u"93-done-failed-retry"_s);
    }

    onb.showUnreachableForSelftest();
    co_await windowShot(window, u"94a-unreachable-reconnect"_s);

    // The last two situations need guide answers of their own, one with a busy job and one without
    // a style.
    menu.append(menuLine(app, u"job_busy (the card on the next screen says it)"_s, shotsGuide(busyTrain, true), false));
    menu.append(menuLine(app, u"a person who has made no style yet"_s, shotsGuide(mainTrain, false), false));
    writeGuideMenu(menu);

    // The failed training and the guide's screen are dropped before the tab changes, so the
    // refused rewrite is pictured without them.
    monitor.forgetFinished();
    onb.forgetForSelftest();
    app.setTab(AppModel::Tab::Rewrite);
    AppModel::Done refusal;
    // The text comes from the key for the current input form, while errorKey keeps the plain key.
    refusal.output = app.strings().t(app.formKey(u"status_error_no_profile"_s));
    refusal.isError = true;
    refusal.errorKey = u"status_error_no_profile"_s;
    refusal.form = app.inputForm();
    app.showDoneForSelftest(refusal, std::nullopt);
    co_await windowShot(window, u"90-rewrite-no-style"_s);
    // Takes the refusal off the screen again for whatever is pictured next.
    app.showEmptyForSelftest();
}
