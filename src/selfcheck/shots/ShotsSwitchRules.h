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

    // What one side says of the switch: whether it shows and whether it can be used.
    struct Side
    {
        bool shown = false;
        bool usable = false;
    };
    struct Look
    {
        bool shown = false;
        bool usable = false;
        qsizetype styles = 0;
        // The model and the window say the same: shown on both or neither, and usable on both
        // or neither where it shows.
        bool agree = true;
        Side model;
    };
    // The switch as the window shows it (the row on screen, its menu enabled), held against
    // what the model says of it.
    static Look look(const Side& model, const Side& window, qsizetype styles);
    // Usability counts only when the switch must show; the model and the window must agree.
    static bool passes(const Look& look, bool shown, bool enabled);
    // "shots: style switch <label>: shown=… enabled=… styles=N", then what the model said when
    // it did not agree, and " FAILED" when it did not pass.
    static QString line(const QString& label, const Look& look, bool passed);

    // The label and help lines, then one line per style: "* " for the current one, two blanks
    // for the others, then its menu title. Every line ends with a line feed.
    static QString fileText(const QString& label, const QString& help, const QList<ProfileRef>& styles,
                            const std::optional<QString>& currentSid,
                            const std::function<QString(const ProfileRef&)>& title);
};
