#include "core/Units.h"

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

    // The scalars of norm(text), counted in place: the text is never copied. White space ends
    // every trimmed range, so a CR LF pair lies wholly inside or wholly outside it.
    const QChar* const chars = text.constData();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(chars[begin].unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(chars[end - 1].unicode()))
        --end;
    qsizetype scalars = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = chars[i].unicode();
        const bool secondHalf = i > begin && QChar::isLowSurrogate(c) && QChar::isHighSurrogate(chars[i - 1].unicode());
        // CR LF becomes one LF.
        const bool lineFeedAfterReturn = i > begin && c == u'\n' && chars[i - 1].unicode() == u'\r';
        if (!secondHalf && !lineFeedAfterReturn)
            ++scalars;
    }
    return scalars;
}
