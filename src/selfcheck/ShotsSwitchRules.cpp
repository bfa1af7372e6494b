/*
 * Works out the state of the style switch without touching a window. pinned() makes a status with
 * chosen styles, look() derives from a status whether the switch shows and can be used, passes()
 * compares that with the expectation, and line() and fileText() write the results as text.
 */
#include "selfcheck/ShotsSwitchRules.h"

#include "selfcheck/CheckText.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString ShotsSwitchRules::sampleDraft = u"サンプルの書き換えです。Sample output for the screenshot only."_s.repeated(3);
const QString ShotsSwitchRules::fileName = u"vavad-switch.txt"_s;

ProfileRef ShotsSwitchRules::extraStyle()
{
    return ProfileRef{u"onb-earlier.c1"_s, u"2026-10-24"_s};
}

StatusSnapshot ShotsSwitchRules::pinned(const StatusSnapshot& base, QList<ProfileRef> styles, const QString& currentSid)
{
    std::sort(styles.begin(), styles.end(), [](const ProfileRef& a, const ProfileRef& b) { return a.sid < b.sid; });
    StatusSnapshot out = base;
    // Cleared first, so the base's own style doesn't survive when no entry has currentSid.
    out.profile.reset();
    for (const ProfileRef& style : styles) {
        if (style.sid == currentSid) {
            out.profile = style;
            break;
        }
    }
    out.profiles = std::move(styles);
    return out;
}

ShotsSwitchRules::Look ShotsSwitchRules::look(const StatusSnapshot* status, bool working, bool filesBusy)
{
    Look out;
    out.styles = status ? status->profiles.size() : 0;
    // A single style leaves nothing to switch to: 1 hides it, 2 show it.
    out.shown = status && out.styles > 1;
    out.usable = out.shown && !working && !filesBusy;
    return out;
}

bool ShotsSwitchRules::passes(const Look& look, bool shown, bool enabled)
{
    // An expected hidden switch passes whatever enabled says; a shown one must match on both.
    return look.shown == shown && (!shown || look.usable == enabled);
}

QString ShotsSwitchRules::line(const QString& label, const Look& look, bool passed)
{
    return u"shots: style switch "_s + label + u": shown="_s + CheckText::flag(look.shown) + u" enabled="_s
        + CheckText::flag(look.usable) + u" styles="_s + QString::number(look.styles)
        + (passed ? QString() : u" FAILED"_s);
}

QString ShotsSwitchRules::fileText(const QString& label, const QString& help, const QList<ProfileRef>& styles,
                                   const std::optional<QString>& currentSid,
                                   const std::function<QString(const ProfileRef&)>& title)
{
    QStringList lines{label, help};
    // With no current sid, no entry matches and all get the two blanks.
    for (const ProfileRef& style : styles)
        lines.append((currentSid == style.sid ? u"* "_s : u"  "_s) + title(style));
    return lines.join(u'\n') + u'\n';
}
