#pragma once

#include "training/Onboarding.h"

#include <QString>

#include <functional>
#include <optional>

// What the account-switch tables look at on the style-training screen while they wait, and how
// their failure texts write its values.
namespace AccountSwitchLooks {

QString flag(bool value);
// The session on screen, "-" when there is none.
QString sidText();
// The session on screen, empty when there is none.
QString currentSid();
// A session on screen in the phase; with `sid`, that session.
std::function<bool()> inPhase(std::optional<QString> sid, Onboarding::Phase phase);
// A session at the intro.
std::function<bool()> atIntro();
// The session at the writing step.
std::function<bool()> writing(const QString& sid);
// The session on screen, whatever the phase.
std::function<bool()> onScreen(const QString& sid);
bool notSending();

} // namespace AccountSwitchLooks
