/*
 * Appends the fixed start path and an optional "#" anchor to the site root.
 */
#include "account/StartPage.h"

#include "account/AccountPage.h"

QUrl StartPage::url(const std::optional<QString>& anchor)
{
    QString text = AccountPage::siteRoot() + QStringLiteral("vavad/start/");
    if (anchor)
        text += u'#' + *anchor;
    return QUrl(text);
}
