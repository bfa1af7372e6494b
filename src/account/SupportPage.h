#pragma once

#include <QString>
#include <QUrl>

// The support page: a sibling of the account page in the same language folder.
class SupportPage
{
public:
    SupportPage() = delete;

    static QUrl url(const QString& code);
};
