// The style-training tab's first pictures: the upload screen with and without stored texts,
// the masked-names row and sheet, the guide's start card and the write screen's use line.
#include "selfcheck/shots/ShotsSelftest.h"

#include "model/AppModel.h"
#include "training/Onboarding.h"

#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace {

// One upload picture: the hook's arguments, and whether the masked-words sheet is pictured
// instead of the window.
struct Upload
{
    QString name;
    bool stored = false;
    bool checked = false;
    bool masked = false;
    int maskedMany = 0;
    // The row the picture is for, scrolled into it: the screen is longer than the window.
    QString showing;
};

// One start-card picture: the training block of a signed-in guide without a style.
struct StartCard
{
    QString name;
    QString train;
};

} // namespace

QCoro::Task<void> ShotsSelftest::uploadShots(AppModel& app, QMainWindow* window)
{
    Onboarding& onb = Onboarding::shared();
    // The tab may begin to connect; the first hook stops it.
    app.setTab(AppModel::Tab::Onboarding);
    co_await onb.loadTasksForSelftest(std::nullopt);
    // A guide that keeps no styles per use: stored texts are offered whenever there are some,
    // whatever the engine's own guide holds for the pictured use.
    onb.showIntroForSelftest(shotsGuide(uR"({"done": 1, "open": null, "can_start": true, "blocked_by": null})"_s, true));

    // The choice to train from stored texts is on the meter's card, the masked names under it.
    const QString meter = u"upload-meter"_s;
    const QList<Upload> rows{
        {u"28-upload-use-stored"_s, true, false, false, 0, meter},
        {u"29-upload-use-stored-chosen"_s, true, true, false, 0, meter},
        {u"30-upload-nothing-stored"_s, false, false, false, 0, meter},
        {u"50-upload-masked-row"_s, false, false, true, 0, u"upload-masked-count"_s},
    };
    for (const Upload& row : rows) {
        onb.showUploadForSelftest(row.stored, row.checked, row.masked, row.maskedMany, std::nullopt);
        co_await windowShot(window, row.name, row.showing);
    }
    // The sheet of the upload just pictured, without a new hook call.
    const Bitmap masked = co_await maskedSheetShot();
    save(masked, u"51-masked-sheet"_s);
    onb.showUploadForSelftest(false, false, true, 40, std::nullopt);
    const Bitmap many = co_await maskedSheetShot();
    save(many, u"52-masked-sheet-many"_s);
    // Nothing masked and no words added: the sheet must still draw.
    onb.showUploadForSelftest(false, false, false, 0, std::nullopt);
    const Bitmap empty = co_await maskedSheetShot();
    save(empty, u"53-masked-sheet-empty"_s);
}

QCoro::Task<void> ShotsSelftest::guideStartShots(AppModel&, QMainWindow* window)
{
    Onboarding& onb = Onboarding::shared();
    const QList<StartCard> cards{
        {u"60-guide-can-start"_s, uR"({"done": 0, "open": null, "can_start": true, "blocked_by": null})"_s},
        {u"63-guide-training-running"_s,
         uR"({"done": 0, "open": {"id": "J1", "sid": "onb-other", "status": "running", "created_at": 1}, )"
         uR"("can_start": false, "blocked_by": "job_busy"})"_s},
        {u"66-guide-other"_s, uR"({"done": 0, "open": null, "can_start": false, "blocked_by": "other"})"_s},
        {u"66b-guide-policy-consent"_s,
         uR"({"done": 0, "open": null, "can_start": false, "blocked_by": "policy_consent"})"_s},
    };
    for (const StartCard& card : cards) {
        // A guide the reader refuses shows as no answer, as "67-…" does.
        onb.showIntroForSelftest(shotsGuide(card.train, false));
        co_await windowShot(window, card.name);
    }
    onb.showIntroForSelftest(std::nullopt);
    co_await windowShot(window, u"67-guide-service-says-nothing"_s);
    onb.showWriteForSelftest(u"work_doc"_s, 0, 0, std::nullopt);
    co_await windowShot(window, u"68-write-use-line"_s);
}
