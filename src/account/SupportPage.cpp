/*
 * Swaps the closing "account/" of the account page address for "support/".
 */
#include "account/SupportPage.h"

#include "account/AccountPage.h"

QUrl SupportPage::url(const QString& code)
{
    QString text = AccountPage::url(code).toString();
    text.chop(QStringLiteral("account/").size());
    return QUrl(text + QStringLiteral("support/"));
}
