#pragma once

#include "selfcheck/shared/CheckText.h"
#include "selfcheck/live/V2Selftest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The state of one rewrite-job run, handed from step to step.
struct V2Selftest::Run
{
    QStringList failures;
    // What the partial-output wait saw: the lengths in characters, one per change.
    QList<qsizetype> samples;
    bool monotonic = true;
    int mostChunks = 0;
    // What the paste shortcut pasted just before the cancel.
    std::optional<QString> pasteBeforeCancel;
    // The finished second job.
    QString doneOutput;
    QString corrected;
};

namespace V2SelftestText {

using CheckText::graphemes;

// "[" + each text in double quotes, joined by ", " + "]".
inline QString quotedList(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted.append(u'"' + text + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// The text of every run but those of one kind, joined in order: without the added runs the
// draft side, without the removed runs the rewrite side.
inline QString joinedWithout(const QList<TextDiff::Run>& runs, TextDiff::Op left)
{
    QString text;
    for (const TextDiff::Run& run : runs) {
        if (run.op != left)
            text += run.text;
    }
    return text;
}

inline QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace V2SelftestText
