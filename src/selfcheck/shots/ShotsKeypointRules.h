#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>

// What the key-point field pictures type and how they report: the sample values, the wait every
// step takes, the check line, and the preview rule of the assembled "work_mail" draft.
class ShotsKeypointRules
{
public:
    ShotsKeypointRules() = delete;

    static constexpr std::chrono::seconds waitLimit{5};
    static constexpr std::chrono::milliseconds waitLook{200};
    static constexpr double schemaSeconds = 10;

    // Field id and text, in typing order.
    using Samples = QList<QPair<QString, QString>>;
    static const Samples& workMail();
    static const Samples& blog();
    static QString sample(const Samples& samples, const QString& field);

    static const QString nameAlone;
    static const QString noteToPerson;
    static const QString draftSentence;
    static const QString ownFreeText;

    // Looks at once and every `waitLook` until `waitLimit` has passed, then once more; that
    // last look is the answer.
    static QCoro::Task<bool> wait(std::function<bool()> condition);

    // "shots: " + text + "true", or + "false FAILED".
    static QString checkLine(const QString& text, bool result);

    struct Preview
    {
        qsizetype lines = 0;
        qsizetype chars = 0;
        bool passed = false;
    };
    // The draft lists party, writer and subject first, each after "- ", never names the party
    // with a label, has one line per value line, and the rewrite button is on. Empty lines are
    // not counted; characters are grapheme clusters.
    static Preview preview(const QString& input, bool canRewrite);
    static constexpr qsizetype previewLines = 7;
    // "shots: the fields put together N lines, M chars", with " FAILED (…)" when it fails.
    static QString previewLine(const Preview& preview);
};
