#pragma once

#include "engine/answers/ProfileRef.h"
#include "engine/answers/StatusSnapshot.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The style switch pictures' rules apart from the window: the made-up status they pin, when the
// switch shows and can be used, and the text file of its entries.
class ShotsSwitchRules
{
public:
    ShotsSwitchRules() = delete;

    static const QString sampleDraft;
    static ProfileRef extraStyle();
    static const QString fileName;

    // The base status with `styles` sorted by sid; the current style is the one with
    // `currentSid`, none when no style has it.
    static StatusSnapshot pinned(const StatusSnapshot& base, QList<ProfileRef> styles, const QString& currentSid);

    struct Look
    {
        bool shown = false;
        bool usable = false;
        qsizetype styles = 0;
    };
    // Shown with a status of more than one style; usable when shown while no rewrite runs and
    // the file flow is not busy.
    static Look look(const StatusSnapshot* status, bool working, bool filesBusy);
    // Usability counts only when the switch must show.
    static bool passes(const Look& look, bool shown, bool enabled);
    // "shots: style switch <label>: shown=… enabled=… styles=N", " FAILED" when it did not pass.
    static QString line(const QString& label, const Look& look, bool passed);

    // The label and help lines, then one line per style: "* " for the current one, two blanks
    // for the others, then its menu title. Every line ends with a line feed.
    static QString fileText(const QString& label, const QString& help, const QList<ProfileRef>& styles,
                            const std::optional<QString>& currentSid,
                            const std::function<QString(const ProfileRef&)>& title);
};
