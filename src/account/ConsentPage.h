#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// The account page asking for consent to the terms, opened from style training.
class ConsentPage
{
public:
    ConsentPage() = delete;

    // "consent=1", then "from=app".
    static QList<std::pair<QString, QString>> query();

    static QUrl url(const QString& code);
};
