// The training screen's last two pictures, and the run's JSON and guide fixtures.
#include "selfcheck/shots/ShotsSelftest.h"

#include "engine/answers/TrainStatus.h"
#include "training/TrainingMonitor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

const QString shotsTrainingSid = u"onb-shots"_s;

// What a finished training took: 40 units in, 31 used, and eight reasons with texts left out
// ("over_budget" with none is not shown).
const QString selectionJSON = uR"({"units_in": 40, "units_used": 31, "chars_used": 9100, "dropped": {)"
                              uR"("short_or_long": 2, "not_ja": 1, "list": 1, "url_symbols": 1, "twin": 1, )"
                              uR"("register": 1, "ai_like": 1, "near_dup": 1, "over_budget": 0}})"_s;

constexpr double doneElapsedSec = 3480.0;

} // namespace

std::optional<QJsonValue> ShotsSelftest::shotsJSON(const QString& text)
{
    // Wrapped in an array, since the reader takes only objects and arrays at the top.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<TrainSelection> ShotsSelftest::shotsSelection()
{
    const std::optional<QJsonValue> json = shotsJSON(selectionJSON);
    return json ? TrainSelection::fromJson(*json) : std::nullopt;
}

std::optional<GuideInfo> ShotsSelftest::shotsGuide(const QString& train, bool hasVavad)
{
    const QString text = u"{\"signed_in\": true, \"has_vavad\": "_s + (hasVavad ? u"true"_s : u"false"_s)
        + u", \"train\": "_s + train + u", \"training\": null, \"uses\": {}, \"error\": null}"_s;
    const std::optional<QJsonValue> json = shotsJSON(text);
    if (!json)
        return std::nullopt;
    return GuideInfo::fromJson(*json);
}

QCoro::Task<void> ShotsSelftest::trainingResultShots()
{
    TrainingMonitor& monitor = TrainingMonitor::shared();

    TrainStatus tooLittle;
    tooLittle.state = u"failed"_s;
    tooLittle.sid = shotsTrainingSid;
    tooLittle.errorKey = u"upload_too_little"_s;
    monitor.ingestForSelftest(tooLittle);
    const Bitmap failedCard = co_await cardShot();
    save(failedCard, u"14-training-too-little"_s);

    TrainStatus done;
    done.state = u"done"_s;
    done.sid = shotsTrainingSid;
    done.elapsedSec = doneElapsedSec;
    done.selection = shotsSelection();
    monitor.ingestForSelftest(done);
    const Bitmap doneCard = co_await cardShot();
    save(doneCard, u"15-training-done-selection"_s);
}
