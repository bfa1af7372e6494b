// Training and guide endpoints.
#include "engine/Backend.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto trainTimeout = 15s;
constexpr auto trainStatusTimeout = 10s;
constexpr auto guideTimeout = 30s;

constexpr int notFound = 404;
constexpr int unavailable = 503;

} // namespace

QCoro::Task<void> Backend::train(QString sid, bool useStored, bool retry)
{
    QJsonObject body{{u"sid"_s, sid}};
    if (useStored)
        body.insert(u"use_stored"_s, true);
    if (retry)
        body.insert(u"retry"_s, true);
    co_await expectOK(u"/api/train"_s, body, trainTimeout);
}

QCoro::Task<TrainStatus> Backend::trainStatus(QString sid)
{
    const EngineAnswer answer = co_await get(u"/api/train/status?sid="_s + encodeQueryValue(sid), trainStatusTimeout);
    if (answer.ok()) {
        if (std::optional<TrainStatus> status = TrainStatus::fromJson(answer.json.value_or(QJsonValue())))
            co_return *status;
        throw APIError::generic(answer.status);
    }
    // The engine knows no training for the session.
    if (answer.status == notFound)
        co_return TrainStatus::none(sid);
    // Only the account still loading is worth telling apart: the monitor asks again later.
    const QString loading = u"onb_account_loading"_s;
    if (answer.status == unavailable && JsonRead::text(answer.object, "error"_L1) == loading)
        throw APIError(loading, answer.status);
    throw APIError::generic(answer.status);
}

QCoro::Task<std::optional<GuideInfo>> Backend::guide(bool refresh)
{
    // The callers keep what they had on any failure, so nothing is thrown.
    try {
        const EngineAnswer answer = co_await get(refresh ? u"/api/guide?refresh=1"_s : u"/api/guide"_s, guideTimeout);
        if (answer.ok())
            co_return GuideInfo::fromJson(answer.json.value_or(QJsonValue()));
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}
