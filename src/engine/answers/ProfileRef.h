#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// One trained style: identified by its sid, with the date as the engine writes it.
struct ProfileRef
{
    QString sid;                  // never empty
    std::optional<QString> date;

    // A non-empty string is a bare id; an object needs a non-empty string "sid".
    static std::optional<ProfileRef> fromJson(const QJsonValue& json);

    // The sid, and with a non-empty date, two spaces and the date.
    QString menuTitle() const;

    friend bool operator==(const ProfileRef&, const ProfileRef&) = default;
};
