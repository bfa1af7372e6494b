// Model and rewrite-job endpoints.
#include "engine/Backend.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto loadTimeout = 10s;
constexpr auto unloadTimeout = 30s;
constexpr auto warmupTimeout = 5s;
constexpr auto planTimeout = 4s;
constexpr auto cancelTimeout = 10s;
constexpr auto resultTimeout = 10s;
constexpr auto outputTimeout = 15s;
// Switching the style may load another adapter.
constexpr auto profileTimeout = 30s;

} // namespace

QCoro::Task<void> Backend::load()
{
    // The answer is dropped unread, so a status other than 200 raises nothing here; a transport
    // failure still leaves post as an exception.
    co_await post(u"/api/load"_s, QJsonObject(), loadTimeout);
}

QCoro::Task<void> Backend::unload()
{
    co_await post(u"/api/unload"_s, QJsonObject(), unloadTimeout);
}

QCoro::Task<std::optional<QString>> Backend::warmOnOpen(QString lang)
{
    // Only logged by the caller: nothing here may fail.
    try {
        const QJsonObject body{{u"lang"_s, lang}};
        // A refusal or a transport failure lands in the catch below, and an answer that is no
        // object falls past it; both end as nullopt.
        const std::optional<QJsonValue> answer = co_await expectOK(u"/api/warmup"_s, body, warmupTimeout);
        if (answer && answer->isObject())
            co_return JsonRead::text(answer->toObject(), "warm"_L1);
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<SplitPlan> Backend::plan(qint64 units, QString lang, QString form)
{
    // The texts are encoded because an "&" or "=" in them would otherwise split the query; units
    // is a plain number and needs none.
    const QString target = u"/api/rewrite/plan?units="_s + QString::number(units) + u"&lang="_s
        + encodeQueryValue(lang) + u"&form="_s + encodeQueryValue(form);
    const EngineAnswer answer = co_await get(target, planTimeout);
    if (answer.ok()) {
        // A 200 that does not parse as a plan falls through to the throw as well, so the error can
        // carry status 200.
        if (std::optional<SplitPlan> plan = SplitPlan::fromJson(answer.json.value_or(QJsonValue())))
            co_return *plan;
    }
    // Every failure only means "no plan" to the caller, so the engine's key is not kept.
    throw APIError::generic(answer.status);
}

QCoro::Task<QString> Backend::rewrite(QString text, QString lang, std::optional<QString> form)
{
    QJsonObject body{{u"text"_s, text}, {u"lang"_s, lang}};
    // Without a form the key is left out altogether, not sent as null as onbPiece does with its
    // optional values.
    if (form)
        body.insert(u"form"_s, *form);
    return submit(u"/api/rewrite"_s, body);
}

QCoro::Task<QString> Backend::again(QString id)
{
    return submit(u"/api/again"_s, QJsonObject{{u"id"_s, id}});
}

QCoro::Task<QString> Backend::resume(QString id)
{
    return submit(u"/api/rewrite/resume"_s, QJsonObject{{u"id"_s, id}});
}

// The optional keys are sent only when they say something: id "a", part 0 and no revert give
// {"id":"a","part":0}. Part 0 still counts as given, since presence is tested, and a false revert
// is never written.
QCoro::Task<QString> Backend::redo(QString id, std::optional<int> part, bool revert)
{
    QJsonObject body{{u"id"_s, id}};
    if (part)
        body.insert(u"part"_s, *part);
    if (revert)
        body.insert(u"revert"_s, true);
    return submit(u"/api/redo"_s, body);
}

QCoro::Task<void> Backend::cancel(QString id)
{
    const QJsonObject body{{u"id"_s, id}};
    co_await expectOK(u"/api/cancel"_s, body, cancelTimeout);
}

QCoro::Task<JobResult> Backend::result(QString id)
{
    const EngineAnswer answer = co_await get(u"/api/result?id="_s + encodeQueryValue(id), resultTimeout);
    if (!answer.ok())
        throw refusal(answer);
    // The optional itself is passed on, so an empty or non-JSON body reaches fromJson as none and
    // stays distinct from a JSON null.
    co_return JobResult::fromJson(answer.json);
}

QCoro::Task<void> Backend::saveOutput(QString id, QString text)
{
    const QJsonObject body{{u"id"_s, id}, {u"text"_s, text}};
    co_await expectOK(u"/api/output"_s, body, outputTimeout);
}

QCoro::Task<void> Backend::setProfile(QString sid)
{
    const QJsonObject body{{u"sid"_s, sid}};
    // Waits 30 s, twice as long as saveOutput, and returns nothing: a caller learns of failure
    // only by exception.
    co_await expectOK(u"/api/profile"_s, body, profileTimeout);
}
