// History and inbox endpoints. A refusal here is an ordinary answer (an empty page, false,
// nothing); only the failures before an answer throw.
#include "engine/Backend.h"

#include "core/JsonRead.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto historyTimeout = 5s;

HistoryPage readPage(const EngineAnswer& answer)
{
    HistoryPage page;
    // The engine sends "items" in every history answer; without it the flags are not believed.
    const std::optional<QJsonArray> items = JsonRead::list(answer.object, "items"_L1);
    if (!answer.ok() || !items)
        return page;
    for (const QJsonValue& element : *items) {
        if (std::optional<HistoryItem> item = HistoryItem::fromJson(element))
            page.items.append(std::move(*item));
    }
    page.redoPending = JsonRead::flag(answer.object, "redo_pending"_L1).value_or(false);
    page.accountLoading = JsonRead::flag(answer.object, "account_loading"_L1).value_or(false);
    return page;
}

} // namespace

QCoro::Task<HistoryPage> Backend::historyPage()
{
    EngineAnswer answer = co_await get(u"/api/history"_s, historyTimeout);
    // A page at the cap holds megabytes of text that every row copies out of the parsed answer.
    if (isLarge(answer))
        co_return co_await QtConcurrent::run(readPage, std::move(answer));
    co_return readPage(answer);
}

QCoro::Task<bool> Backend::clearHistory()
{
    const EngineAnswer answer = co_await post(u"/api/history/clear"_s, QJsonObject(), historyTimeout);
    co_return answer.ok();
}

QCoro::Task<std::optional<InboxItem>> Backend::takeInbox(bool toKeep)
{
    const QJsonObject body = toKeep ? QJsonObject{{u"hold"_s, true}} : QJsonObject();
    const EngineAnswer answer = co_await post(u"/api/inbox/take"_s, body, historyTimeout);
    if (!answer.ok())
        co_return std::nullopt;
    const std::optional<QJsonObject> item = JsonRead::object(answer.object, "item"_L1);
    if (!item)
        co_return std::nullopt;
    const std::optional<QString> text = JsonRead::text(*item, "text"_L1);
    if (!text || text->isEmpty())
        co_return std::nullopt;
    const QString form = JsonRead::text(*item, "form"_L1) == u"keypoints"_s ? u"keypoints"_s : u"draft"_s;
    co_return InboxItem{*text, form};
}
