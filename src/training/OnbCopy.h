#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The schema of the style-training catalogue ("onboarding_page").
class OnbCopy
{
public:
    OnbCopy() = delete;

    // The screens' own keys, then the guide's use and upload-source keys, then the keys of
    // training for another use.
    static const QStringList& required();
    // Keys whose absence is tolerated; none.
    static const QSet<QString>& pendingCopyKeys();
    // The given missing keys that are not tolerated, in the given order.
    static QStringList unexpectedMissing(const QStringList& missing);
};
