/*
 * Joins sentences with the spacing their ending calls for and turns durations in seconds into
 * bounded whole numbers. The functions are independent of each other; non-finite durations become
 * 0.
 */
#include "training/OnbRules.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

QString OnbRules::joinSentences(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, first);
    graphemes.toEnd();
    const qsizetype end = first.size();
    const qsizetype start = graphemes.toPreviousBoundary();
    const QStringView last = QStringView(first).mid(start < 0 ? end - 1 : start);
    static const QString closers = u"。！？」』）"_s;
    // A full-width closing mark already carries its own space, so none is added. A last grapheme
    // of several code units cannot match and gets the space.
    if (last.size() == 1 && closers.contains(last.front()))
        return first + second;
    return first + u' ' + second;
}

qint64 OnbRules::wholeMinutes(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // Compared as doubles before the conversion: a double beyond the integer range has no
    // defined integer value.
    const double minutes = std::round(seconds / 60.0);
    constexpr double highest = 9007199254740992.0; // 2^53
    // Halves round up: 89 seconds give 1, 90 give 2, and anything under 30, negatives included,
    // gives 0.
    if (minutes < 1)
        return 0;
    if (minutes >= highest)
        return static_cast<qint64>(highest);
    return static_cast<qint64>(minutes);
}

qint64 OnbRules::wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // Cuts toward zero, so -1.9 becomes -1.
    const double cut = std::trunc(seconds);
    constexpr double highest = 9007199254740992.0; // 2^53
    if (cut >= highest)
        return static_cast<qint64>(highest);
    if (cut <= -highest)
        return -static_cast<qint64>(highest);
    return static_cast<qint64>(cut);
}
