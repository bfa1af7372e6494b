/*
 * Loads the bundle's info.json into a JSON object and answers by key, treating a value of the
 * wrong type as absent.
 */
#include "core/BundleInfo.h"

#include "core/JsonRead.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

BundleInfo BundleInfo::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse, or whose top level is not an object, gives an empty object here,
    // the same result as a missing file.
    return BundleInfo(QJsonDocument::fromJson(file.readAll()).object());
}

std::optional<QString> BundleInfo::text(QLatin1StringView key) const
{
    return JsonRead::text(m_values, key);
}

std::optional<QString> BundleInfo::identifier() const
{
    return text("CFBundleIdentifier"_L1);
}

std::optional<QString> BundleInfo::displayName() const
{
    return text("CFBundleDisplayName"_L1);
}

bool BundleInfo::embeddedEngine() const
{
    // An absent value compares unequal to the string, so it needs no test of its own.
    return text("KIVOEmbeddedEngine"_L1) == u"YES"_s;
}

QStringList BundleInfo::localizations() const
{
    QStringList codes;
    const QJsonArray values = m_values.value("CFBundleLocalizations"_L1).toArray();
    for (const QJsonValue& v : values) {
        if (v.isString())
            codes.append(v.toString());
    }
    return codes;
}
