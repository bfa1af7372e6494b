/*
 * Builds the account page address from the site root, a language folder and a fixed last segment.
 */
#include "account/AccountPage.h"

#include "core/AppLanguage.h"

QString AccountPage::siteRoot()
{
    return QStringLiteral("https://kivo.rariz.jp/");
}

QString AccountPage::languageFolder(const QString& code)
{
    const QString site = AppLanguage::available().contains(code) ? code : QStringLiteral("en");
    if (site == QLatin1String("ja"))
        return {};
    return site.toLower() + u'/';
}

// The parts bring their own slashes, so plain joining is enough.
QUrl AccountPage::url(const QString& code)
{
    return QUrl(siteRoot() + languageFolder(code) + QStringLiteral("account/"));
}
