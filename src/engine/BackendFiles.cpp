// File-rewriting endpoints.
#include "engine/Backend.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The engine reads every picked document before it answers a plan.
constexpr auto planTimeout = 600s;
constexpr auto planCancelTimeout = 10s;
constexpr auto startTimeout = 30s;
constexpr auto jobTimeout = 10s;
constexpr auto stopTimeout = 10s;

} // namespace

QJsonObject Backend::filesPlanBody(const QStringList& paths, const QString& lang, const std::optional<QString>& planID)
{
    QJsonObject body{{u"paths"_s, QJsonArray::fromStringList(paths)}, {u"lang"_s, lang}};
    // The test is for a given id, not for a filled one: an empty string still goes as "plan_id":
    // "", while nullopt leaves the key out.
    if (planID)
        body.insert(u"plan_id"_s, *planID);
    return body;
}

QCoro::Task<FilesPlan> Backend::filesPlan(QStringList paths, QString lang, std::optional<QString> planID)
{
    const EngineAnswer answer = co_await post(u"/api/files/plan"_s, filesPlanBody(paths, lang, planID), planTimeout);
    // accepted() is static, so nothing of the client is touched after the wait, which can last ten
    // minutes here.
    co_return accepted(answer, &FilesPlan::fromJson);
}

QCoro::Task<int> Backend::filesPlanCancel(QString planID)
{
    // An older engine answers 404; the caller judges every status itself.
    const QJsonObject body{{u"plan_id"_s, planID}};
    const EngineAnswer answer = co_await post(u"/api/files/plan/cancel"_s, body, planCancelTimeout);
    // The status goes back without a look at ok(), so a 404 is returned as 404 and not thrown.
    // Failures before an answer still pass through as exceptions.
    co_return answer.status;
}

QJsonObject Backend::filesStartBody(const QStringList& paths, const QString& lang,
                                    const std::optional<QString>& suffix, const std::optional<QString>& suffixPartial)
{
    // Shares "paths" and "lang" with the plan body; the nullopt keeps "plan_id" out of a start.
    QJsonObject body = filesPlanBody(paths, lang, std::nullopt);
    // The two suffixes are independent: with only suffixPartial given, the body holds "paths",
    // "lang" and "suffix_partial", and no "suffix" key.
    if (suffix)
        body.insert(u"suffix"_s, *suffix);
    if (suffixPartial)
        body.insert(u"suffix_partial"_s, *suffixPartial);
    return body;
}

QCoro::Task<void> Backend::filesStart(QStringList paths, QString lang, std::optional<QString> suffix,
                                      std::optional<QString> suffixPartial)
{
    // Awaited and not returned, since expectOK yields the parsed answer and this task yields
    // nothing. The answer is dropped: a 200 with an empty body is a success, and a refusal throws.
    co_await expectOK(u"/api/files/start"_s, filesStartBody(paths, lang, suffix, suffixPartial), startTimeout);
}

QCoro::Task<FilesJob> Backend::filesJob()
{
    const EngineAnswer answer = co_await get(u"/api/files/job"_s, jobTimeout);
    co_return accepted(answer, &FilesJob::fromJson);
}

QCoro::Task<void> Backend::filesCancel()
{
    co_await expectOK(u"/api/files/cancel"_s, QJsonObject(), stopTimeout);
}

QCoro::Task<void> Backend::filesClear()
{
    co_await expectOK(u"/api/files/clear"_s, QJsonObject(), stopTimeout);
}
