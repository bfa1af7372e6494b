#include "core/Units.h"

namespace {

// A low surrogate right after a high one is the second half of a scalar already counted.
inline bool isSecondHalf(const QString& text, qsizetype i)
{
    return i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate();
}

} // namespace

const QStringList& Units::writingLanguages()
{
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("en")};
    return codes;
}

const QStringList& Units::offeredWritingLanguages()
{
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("en")};
    return codes;
}

QString Units::norm(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Every White_Space scalar lies in the basic plane, so a surrogate never trims.
    qsizetype begin = 0;
    qsizetype end = unified.size();
    while (begin < end && isWhiteSpace(unified.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(unified.at(end - 1).unicode()))
        --end;
    return unified.sliced(begin, end - begin);
}

qsizetype Units::count(const QString& text, const QString& lang)
{
    if (lang == QLatin1String("en")) {
        qsizetype words = 0;
        bool inWord = false;
        for (const QChar c : text) {
            // A surrogate half is never white space, and both halves keep the same word.
            const bool white = isWhiteSpace(c.unicode());
            if (!white && !inWord)
                ++words;
            inWord = !white;
        }
        return words;
    }

    const QString normal = norm(text);
    qsizetype scalars = 0;
    for (qsizetype i = 0; i < normal.size(); ++i) {
        if (!isSecondHalf(normal, i))
            ++scalars;
    }
    return scalars;
}
