/*
 * Holds the single update controller and steers it: start makes it, useSettings gives it a feed or
 * takes the feed away, and checkNow asks it for a check. The order matters, since useSettings does
 * nothing before start has made a controller, and settings given that early are not kept.
 */
#include "desktop/Updates.h"

#include "core/Boot.h"
#include "core/NativeLog.h"
#include "desktop/FeedUpdater.h"

using namespace Qt::StringLiterals;

Updates& Updates::shared()
{
    static Updates instance;
    return instance;
}

void Updates::start()
{
    if (Boot::selftest()) {
        NativeLog::write(u"updates: not started (selftest run)"_s);
        return;
    }
    // A repeated start keeps the existing controller, and with it the feed already set.
    if (!m_controller)
        m_controller = std::make_unique<FeedUpdater>(QStringLiteral(KIVO_APP_VERSION));
}

void Updates::useSettings(const std::optional<AppConfig>& settings)
{
    auto* updater = dynamic_cast<FeedUpdater*>(m_controller.get());
    if (!updater)
        return;
    const std::optional<QString> feedText = settings ? settings->updateFeed : std::nullopt;
    const QUrl feed(feedText.value_or(QString()));
    if (!feedText || !FeedUpdater::isWebAddress(feed)) {
        // Clearing the feed keeps an earlier, valid address from staying in use.
        updater->setFeed(std::nullopt);
        NativeLog::write(feedText ? u"updates: the update feed is not a web address; not checking"_s
                                  : u"updates: no update feed configured; not checking"_s);
        return;
    }
    updater->setFeed(feed);
    // Check-only: no signing key, no automatic checks.
    NativeLog::write(u"updates: started feed="_s + feed.toString() + u" publicKey=false automatic=false interval=0s"_s);
}

void Updates::checkNow()
{
    if (!m_controller) {
        NativeLog::write(u"updates: check requested but the updater is not running"_s);
        return;
    }
    NativeLog::write(u"updates: manual check"_s);
    m_controller->checkForUpdates();
}
