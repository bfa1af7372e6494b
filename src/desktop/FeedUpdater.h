#pragma once

#include "desktop/Updates.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <optional>

// Reads a small JSON feed, {"version": "1.2.0", "page": "https://…"}, and when it names a newer
// version than this one opens its page in the browser. Nothing is downloaded or run.
class FeedUpdater : public QObject, public UpdateController
{
    Q_OBJECT

public:
    explicit FeedUpdater(QString currentVersion);

    void setFeed(const std::optional<QUrl>& feed) { m_feed = feed; }
    bool canCheckForUpdates() const override { return m_feed && !m_checking; }
    void checkForUpdates() override;

    // What a feed answer means for this version: the page to open, or none (and why, logged).
    static std::optional<QUrl> pageToOpen(const QJsonObject& feed, const QString& currentVersion);
    // Only web pages are opened, and only web feeds read.
    static bool isWebAddress(const QUrl& url);

    // Opens a page; the desktop's browser unless a test replaces it.
    std::function<void(const QUrl&)> openPage;

private:
    QCoro::Task<void> check(QUrl feed);

    QString m_currentVersion;
    std::optional<QUrl> m_feed;
    bool m_checking = false;
};
