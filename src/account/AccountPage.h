#pragma once

#include <QString>
#include <QUrl>

// The account page on the maker's site, per UI language. Japanese is the site's unprefixed
// language; every other language lives under a folder named by its lower-cased code.
class AccountPage
{
public:
    AccountPage() = delete;

    // The site root every account-service address starts with; ends in "/".
    static QString siteRoot();

    // "" for "ja", else the lower-cased code and "/"; a code that is not a UI language (compared
    // exactly) is served in English.
    static QString languageFolder(const QString& code);

    static QUrl url(const QString& code);
};
