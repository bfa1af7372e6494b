/*
 * Puts the consent query on the account page address for the given language code.
 */
#include "account/ConsentPage.h"

#include "account/AccountPage.h"

QList<std::pair<QString, QString>> ConsentPage::query()
{
    return {{QStringLiteral("consent"), QStringLiteral("1")}, {QStringLiteral("from"), QStringLiteral("app")}};
}

QUrl ConsentPage::url(const QString& code)
{
    QUrl page = AccountPage::url(code);
    QUrlQuery items;
    items.setQueryItems(query());
    // This replaces the whole query of the address.
    page.setQuery(items);
    return page;
}
