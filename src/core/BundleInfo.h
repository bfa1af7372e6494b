#pragma once

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

// The bundle's information file ("info.json"): identifier, display name, version and whether the
// build carries its own engine. A missing or unreadable file reads as empty.
class BundleInfo
{
public:
    BundleInfo() = default;
    explicit BundleInfo(QJsonObject values) : m_values(std::move(values)) {}

    static BundleInfo read(const QString& path);

    // A value only when it is a JSON string.
    std::optional<QString> text(QLatin1StringView key) const;

    std::optional<QString> identifier() const;
    std::optional<QString> displayName() const;
    // "KIVOEmbeddedEngine" is the string "YES" exactly; true, 1 or "yes" do not count.
    bool embeddedEngine() const;
    // "CFBundleLocalizations": the UI languages the bundle carries; the strings of the array.
    QStringList localizations() const;

private:
    QJsonObject m_values;
};
