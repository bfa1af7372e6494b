#pragma once

#include "engine/answers/GuideInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Fixed rules and tables of the style-training guide. Pure; no state.
class GuideRules
{
public:
    GuideRules() = delete;

    // How the training of a style for another use is offered.
    enum class AnotherUse { Hidden, Off, On };

    // The two ways of gathering writing.
    enum class Way { Write, Upload };

    // A use and the ways it recommends, in order of preference.
    struct UseGuide {
        QString id;
        QList<Way> recommended;
    };

    // A place from which writing can be uploaded, with its numbered instructions.
    struct SourceChoice {
        QString id;
        bool enabled = false;
        int steps = 0;
        bool pasteRedirect = false;
        std::optional<QString> anchor;

        // "source_" + id + "_name".
        QString nameKey() const;
        // "source_" + id + "_step_1" … "_step_" + steps.
        QStringList stepKeys() const;
    };

    // In the order of the application's uses.
    static const QList<UseGuide>& useGuides();
    // In display order.
    static const QList<SourceChoice>& sourceChoices();
    // The enabled places, in table order.
    static QList<SourceChoice> shownSources();

    // "route_recommended", then per use "onb_collect_" + id and "route_reason_" + id.
    static const QStringList& useGuideKeys();
    // The upload-source screen's fixed keys, then each shown place's name and step keys.
    static const QStringList& sourceKeys();
    // "train_another_use", "new_session_confirm".
    static const QStringList& anotherUseKeys();

    // `perUse` is accepted from callers and does not change the answer.
    static AnotherUse anotherUse(const std::optional<GuideInfo>& guide, bool trainingOnItsWay, bool perUse);
    // The style-training tab opens by itself while the account has no style and nothing trains.
    static bool opensByItself(const std::optional<GuideInfo>& guide, bool trainingRunningHere);
};
