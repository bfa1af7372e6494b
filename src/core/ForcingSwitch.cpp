/*
 * Scans the arguments for a flag and returns the one right after it, comparing both exactly,
 * letter case included.
 */
#include "core/ForcingSwitch.h"

std::optional<QString> ForcingSwitch::value(const QStringList& arguments, QStringView flag, const QStringList& accepted)
{
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    const QString& candidate = arguments.at(at + 1);
    if (!accepted.contains(candidate))
        return std::nullopt;
    return candidate;
}
