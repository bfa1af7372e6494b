/*
 * The readers ask the shared Onboarding afresh on each call, and the functions that return a
 * condition capture only their arguments, so a wait can call one condition repeatedly and see the
 * screen change.
 */
#include "selfcheck/account/switch/AccountSwitchLooks.h"

using namespace Qt::StringLiterals;

namespace AccountSwitchLooks {

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QString sidText()
{
    return Onboarding::shared().sid().value_or(u"-"_s);
}

QString currentSid()
{
    return Onboarding::shared().sid().value_or(QString());
}

std::function<bool()> inPhase(std::optional<QString> sid, Onboarding::Phase phase)
{
    return [sid = std::move(sid), phase] {
        const Onboarding& o = Onboarding::shared();
        // Without a wanted session whichever is on screen will do, but one must be there: the
        // right phase alone is false.
        return o.sid().has_value() && (!sid || o.sid() == sid) && o.phase() == phase;
    };
}

std::function<bool()> atIntro()
{
    return inPhase(std::nullopt, Onboarding::Phase::Intro);
}

std::function<bool()> writing(const QString& sid)
{
    return inPhase(sid, Onboarding::Phase::Write);
}

std::function<bool()> onScreen(const QString& sid)
{
    return [sid] { return Onboarding::shared().sid() == sid; };
}

bool notSending()
{
    return !Onboarding::shared().sending();
}

} // namespace AccountSwitchLooks
