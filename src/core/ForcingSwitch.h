#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A switch that forces a choice for the whole run ("--writing-lang en"). Only its first
// occurrence counts: the value must follow it and be accepted, else nothing is forced.
class ForcingSwitch
{
public:
    ForcingSwitch() = delete;

    static std::optional<QString> value(const QStringList& arguments, QStringView flag, const QStringList& accepted);
};
