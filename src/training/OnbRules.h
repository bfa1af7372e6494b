#pragma once

#include <QString>

// Small text and number rules of style training.
class OnbRules
{
public:
    OnbRules() = delete;

    // The two texts with nothing between them after a closing Japanese full stop, mark or
    // bracket (。！？」』）), else with one space; an empty side gives the other text.
    static QString joinSentences(const QString& first, const QString& second);

    // Whole minutes of a span of seconds, rounded half away from zero; 0 below one minute and for
    // a span that is no finite number; a huge span stops at the largest minute count.
    static qint64 wholeMinutes(double seconds);
    // Whole seconds, cut toward zero; 0 for no finite number; clamped to the integer range.
    static qint64 wholeSeconds(double seconds);
};
