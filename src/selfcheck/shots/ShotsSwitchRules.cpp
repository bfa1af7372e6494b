/*
 * Builds the made-up status for the style switch pictures and judges and words what was seen,
 * without touching a window or the model. An observation goes through `look`, which merges the two
 * sides, then `passes`, whose verdict the caller hands to `line` for the log. The functions share
 * no changing state, so they depend only on their arguments.
 */
#include "selfcheck/shots/ShotsSwitchRules.h"

#include "selfcheck/shared/CheckText.h"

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
    // `styles` is the function's own copy, so sorting leaves the caller's list as it was.
    std::sort(styles.begin(), styles.end(), [](const ProfileRef& a, const ProfileRef& b) { return a.sid < b.sid; });
    StatusSnapshot out = base;
    // Cleared first, or the base's current style would remain when no pinned style has
    // `currentSid`.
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

ShotsSwitchRules::Look ShotsSwitchRules::look(const Side& model, const Side& window, qsizetype styles)
{
    Look out;
    out.styles = styles;
    out.shown = window.shown;
    // An enabled menu in a hidden row counts as not usable.
    out.usable = window.shown && window.usable;
    // While the window hides the switch, usability is not compared: model hidden but usable
    // against window hidden and unusable still agrees. With both shown, model usable=false against
    // window usable=true does not.
    out.agree = model.shown == window.shown && (!window.shown || model.usable == window.usable);
    out.model = model;
    return out;
}

bool ShotsSwitchRules::passes(const Look& look, bool shown, bool enabled)
{
    // For a switch expected shown but disabled, shown=true with usable=false passes and
    // usable=true fails. When it is expected hidden, `enabled` is ignored.
    return look.agree && look.shown == shown && (!shown || look.usable == enabled);
}

QString ShotsSwitchRules::line(const QString& label, const Look& look, bool passed)
{
    const QString model = look.agree ? QString()
                                     : u" (the model says shown="_s + CheckText::flag(look.model.shown)
                                           + u" enabled="_s + CheckText::flag(look.model.usable) + u")"_s;
    return u"shots: style switch "_s + label + u": shown="_s + CheckText::flag(look.shown) + u" enabled="_s
        + CheckText::flag(look.usable) + u" styles="_s + QString::number(look.styles) + model
        + (passed ? QString() : u" FAILED"_s);
}

QString ShotsSwitchRules::fileText(const QString& label, const QString& help, const QList<ProfileRef>& styles,
                                   const std::optional<QString>& currentSid,
                                   const std::function<QString(const ProfileRef&)>& title)
{
    QStringList lines{label, help};
    for (const ProfileRef& style : styles)
        lines.append((currentSid == style.sid ? u"* "_s : u"  "_s) + title(style));
    return lines.join(u'\n') + u'\n';
}
