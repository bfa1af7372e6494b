#pragma once

#include "engine/answers/GuideInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Fixed rules and tables of the style-training guide. Pure; no state.
class GuideRules
{
public:
    GuideRules() = delete;

    // The guide band's steps, numbered as the maker's site and mails number them.
    enum class Step { Use = 3, Prepare = 4, Train = 5 };
    static std::optional<Step> step(int rawValue);
    static const QList<Step>& allSteps();
    // "guide_step_use", "guide_step_prepare", "guide_step_train".
    static QString nameKey(Step step);

    enum class StepState { Done, Current, Upcoming, Failed };
    // A state is said in words too: "guide_step_state_" + done, current, upcoming or failed.
    static QString wordKey(StepState state);

    struct Band {
        StepState use = StepState::Upcoming;
        StepState prepare = StepState::Upcoming;
        StepState train = StepState::Upcoming;

        // The first step, in band order, that is current or failed.
        std::optional<Step> current() const;
        StepState state(Step step) const;
        bool operator==(const Band&) const = default;
    };

    // The two ways of gathering writing.
    enum class Way { Write, Upload };
    static QString toText(Way way);

    // What a failed training offers next.
    enum class FailedWayOn { Retry, AddWriting, StartOver };
    // Whether training a style for another use is offered.
    enum class AnotherUse { Hidden, Off, On };
    // "hidden", "off", "on".
    static QString toText(AnotherUse offer);

    // A use and the ways it recommends, in order of preference.
    struct UseGuide {
        QString id;
        QList<Way> recommended;
        // "onb_collect_" + id: what the use's card says it collects.
        QString collectKey() const { return QStringLiteral("onb_collect_") + id; }
        // "route_reason_" + id: why the way is recommended.
        QString reasonKey() const { return QStringLiteral("route_reason_") + id; }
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
    static std::optional<UseGuide> useGuide(const QString& use);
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

    // Failure keys after which more writing may be added on the upload route.
    static const QSet<QString>& addWritingFailures();

    // The warm-up piece and as many pieces of `len` as the amount beyond it needs.
    static qint64 expectedPieces(qint64 target, qint64 warmup, qint64 len);
    static FailedWayOn failedWayOn(const std::optional<QString>& route, const std::optional<QString>& failureKey,
                                   bool canRetry);
    // `perUse` is accepted from callers and does not change the answer.
    static AnotherUse anotherUse(const std::optional<GuideInfo>& guide, bool trainingOnItsWay, bool perUse);
    // The style-training tab opens by itself while the account has no style and nothing trains.
    static bool opensByItself(const std::optional<GuideInfo>& guide, bool trainingRunningHere);
};
