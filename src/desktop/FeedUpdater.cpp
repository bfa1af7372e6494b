/*
 * Fetches the feed on request, compares its version with the running one and hands a newer
 * version's page to openPage. checkForUpdates() starts check(), which does the waiting and leaves
 * the decision to pageToOpen(). The m_checking flag spans the request, so a second check cannot
 * start while one is under way.
 */
#include "desktop/FeedUpdater.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"

#include <QCoroNetworkReply>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QVersionNumber>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto feedTimeout = 15s;
// A feed is a few lines; anything much larger is not one.
constexpr qint64 feedLimitBytes = 64 * 1024;

} // namespace

FeedUpdater::FeedUpdater(QString currentVersion)
    : openPage([](const QUrl& page) { QDesktopServices::openUrl(page); })
    , m_currentVersion(std::move(currentVersion))
{
}

bool FeedUpdater::isWebAddress(const QUrl& url)
{
    // Other schemes, such as file:, are refused, because the address goes on to the desktop's
    // opener.
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s);
}

std::optional<QUrl> FeedUpdater::pageToOpen(const QJsonObject& feed, const QString& currentVersion)
{
    const QString version = feed.value(u"version"_s).toString();
    const QVersionNumber offered = QVersionNumber::fromString(version);
    if (offered.isNull()) {
        NativeLog::write(u"updates: the feed names no version"_s);
        return std::nullopt;
    }
    // Compared number by number: 1.10.0 is newer than 1.9.0, though it sorts lower as text. An
    // equal version counts as up to date.
    if (offered <= QVersionNumber::fromString(currentVersion)) {
        NativeLog::write(u"updates: up to date ("_s + currentVersion + u", feed has "_s + version + u')');
        return std::nullopt;
    }
    const QUrl page(feed.value(u"page"_s).toString());
    if (!isWebAddress(page)) {
        NativeLog::write(u"updates: version "_s + version + u" is out, but the feed gives no web page for it"_s);
        return std::nullopt;
    }
    NativeLog::write(u"updates: version "_s + version + u" is out; opening "_s + page.toString());
    return page;
}

void FeedUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    DetachedTask::start(u"update check"_s, check(*m_feed));
}

QCoro::Task<void> FeedUpdater::check(QUrl feed)
{
    // The updater may be destroyed during the wait. The manager and reply live in the coroutine's
    // frame, but members may be touched afterwards only if this pointer is still set.
    QPointer<FeedUpdater> self(this);
    m_checking = true;
    QNetworkAccessManager manager;
    manager.setTransferTimeout(int(std::chrono::milliseconds(feedTimeout).count()));
    QNetworkRequest request(feed);
    // A cached feed could hide a new version, so the network is asked each time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    co_await reply.get();
    if (!self)
        co_return;
    // Cleared before the results are looked at, so the early returns below also leave the next
    // check possible.
    m_checking = false;
    if (reply->error() != QNetworkReply::NoError) {
        NativeLog::write(u"updates: check failed: "_s + reply->errorString());
        co_return;
    }
    // Reads one byte past the limit to tell full from too long: 65536 bytes pass, while a longer
    // body gives 65537 and is refused.
    const QByteArray body = reply->read(feedLimitBytes + 1);
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (body.size() > feedLimitBytes || !json.isObject()) {
        NativeLog::write(u"updates: check failed: the feed is not a JSON object"_s);
        co_return;
    }
    if (const std::optional<QUrl> page = pageToOpen(json.object(), m_currentVersion); page && openPage)
        openPage(*page);
}
