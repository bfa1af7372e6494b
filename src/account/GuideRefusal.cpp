/*
 * Picks the exit by an exact, case-sensitive match on one key.
 */
#include "account/GuideRefusal.h"

GuideRefusal::Exit GuideRefusal::exitFor(const std::optional<QString>& key)
{
    return key && *key == QLatin1String("status_error_no_profile") ? Exit::Guide : Exit::None;
}
