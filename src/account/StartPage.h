#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The style-training start page with its per-source guides; it has no language folder.
class StartPage
{
public:
    StartPage() = delete;

    // The anchor, when given, must be valid as a URL fragment (the upload sources' fixed ids).
    static QUrl url(const std::optional<QString>& anchor = std::nullopt);
};
