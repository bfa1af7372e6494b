/*
 * Picks the wording of a text that fits a number by resolving blocks such as "{n, plural, one {#
 * file} other {# files}}". A text is first cut into Clusters, and the scanning runs on cluster
 * indexes, not text indexes. blockHead recognises the opening, parseAt reads the whole block,
 * choose picks a branch, and resolveIn puts it in place, calling itself for blocks inside the
 * branch. When a block does not parse, resolveIn copies its braces as ordinary text, while
 * wellFormed reports it.
 */
#include "core/Plural.h"

#include "core/Units.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Upper limit for numbers read from a text. Even the cap times ten plus another cap fits a qint64,
// so the sum in Plural::number cannot overflow.
constexpr qint64 numberCap = 1000000000;

// A text split into user-perceived characters.
class Clusters
{
public:
    explicit Clusters(const QString& text)
        : m_text(text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        // The list holds the start of each cluster and then the end of the text: "ab" gives 0, 1,
        // 2. An empty text leaves the single 0, which makes size() zero.
        m_starts.append(0);
        while (finder.toNextBoundary() != -1 && finder.position() <= text.size()) {
            if (finder.position() > m_starts.last())
                m_starts.append(finder.position());
        }
        if (m_starts.last() != text.size())
            m_starts.append(text.size());
    }

    qsizetype size() const { return m_starts.size() - 1; }
    qsizetype offset(qsizetype i) const { return m_starts.at(i); }
    QStringView at(qsizetype i) const { return QStringView(m_text).sliced(m_starts.at(i), m_starts.at(i + 1) - m_starts.at(i)); }
    QStringView span(qsizetype from, qsizetype to) const
    {
        return QStringView(m_text).sliced(m_starts.at(from), m_starts.at(to) - m_starts.at(from));
    }

    // The cluster that begins at the text index, or -1 when no cluster begins there.
    qsizetype indexOf(qsizetype textIndex) const
    {
        // The last entry is the end of the text and not a cluster, so the search leaves it out.
        const auto it = std::lower_bound(m_starts.cbegin(), m_starts.cend() - 1, textIndex);
        if (it == m_starts.cend() - 1 || *it != textIndex)
            return -1;
        return it - m_starts.cbegin();
    }

    bool is(qsizetype i, char16_t c) const
    {
        const QStringView v = at(i);
        // The whole cluster must be this one code unit: a "{" followed by a combining mark forms a
        // longer cluster and does not count as a brace.
        return v.size() == 1 && v.front() == QChar(c);
    }

    char32_t firstScalar(qsizetype i) const { return at(i).toUcs4().value(0); }

    bool isSingleScalar(qsizetype i) const
    {
        const QStringView v = at(i);
        return v.size() == 1 || (v.size() == 2 && v.front().isHighSurrogate() && v.back().isLowSurrogate());
    }

    // CR LF is one character and counts as white space like its parts.
    bool isWhite(qsizetype i) const { return Units::isWhiteSpace(firstScalar(i)); }

    bool isNameChar(qsizetype i) const
    {
        if (is(i, u'_'))
            return true;
        return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(i)), UCHAR_ALPHABETIC);
    }

private:
    QString m_text;
    QList<qsizetype> m_starts;
};

// The block carries its end as a text index for callers outside; endCluster is the same place as a
// cluster index, from which the walks here go on.
struct Parsed
{
    Plural::Block block;
    qsizetype endCluster = 0;
};

qsizetype skipWhite(const Clusters& c, qsizetype i)
{
    while (i < c.size() && c.isWhite(i))
        ++i;
    return i;
}

// After "{", name, white space, ",", white space and "plural": the index past "plural", or -1.
// The name ends at *nameEnd.
qsizetype blockHead(const Clusters& c, qsizetype at, qsizetype* nameEnd)
{
    // The index may be -1, which indexOf gives when no cluster begins at the caller's position.
    if (at < 0 || at >= c.size() || !c.is(at, u'{'))
        return -1;
    qsizetype i = at + 1;
    while (i < c.size() && c.isNameChar(i))
        ++i;
    if (i == at + 1)
        return -1;
    if (nameEnd)
        *nameEnd = i;
    i = skipWhite(c, i);
    if (i >= c.size() || !c.is(i, u','))
        return -1;
    i = skipWhite(c, i + 1);
    for (const QChar letter : QStringView(u"plural")) {
        if (i >= c.size() || !c.is(i, letter.unicode()))
            return -1;
        ++i;
    }
    return i;
}

std::optional<Parsed> parseAt(const Clusters& c, qsizetype at)
{
    qsizetype nameEnd = 0;
    qsizetype i = blockHead(c, at, &nameEnd);
    if (i < 0)
        return std::nullopt;

    Parsed out;
    out.block.name = c.span(at + 1, nameEnd).toString();
    i = skipWhite(c, i);
    if (i >= c.size() || !c.is(i, u','))
        return std::nullopt;
    ++i;

    bool hasOther = false;
    for (;;) {
        i = skipWhite(c, i);
        if (i >= c.size())
            return std::nullopt;
        // A block may close only after an "other" branch, so choose has a fallback for every
        // parsed block.
        if (c.is(i, u'}')) {
            if (!hasOther)
                return std::nullopt;
            out.endCluster = i + 1;
            out.block.end = c.offset(i + 1);
            return out;
        }

        const qsizetype selectorStart = i;
        // A selector ends at white space or at "{", so "one{# file}" reads the same as "one {#
        // file}".
        while (i < c.size() && !c.isWhite(i) && !c.is(i, u'{'))
            ++i;
        const QString selector = c.span(selectorStart, i).toString();
        if (!Plural::isSelector(selector))
            return std::nullopt;

        i = skipWhite(c, i);
        if (i >= c.size() || !c.is(i, u'{'))
            return std::nullopt;
        const qsizetype textStart = ++i;
        // Counts the braces opened inside the branch, so that "{total}" in it does not end it. The
        // branch text is kept as written, and blocks inside it are resolved later by resolveIn.
        int depth = 0;
        for (;; ++i) {
            if (i >= c.size())
                return std::nullopt;
            if (c.is(i, u'{')) {
                ++depth;
            } else if (c.is(i, u'}')) {
                if (depth == 0)
                    break;
                --depth;
            }
        }
        out.block.branches.append({selector, c.span(textStart, i).toString()});
        hasOther = hasOther || selector == QLatin1String("other");
        ++i;
        if (i >= c.size())
            return std::nullopt;
    }
}

// An exact selector wins over the category, and "other" takes the rest. With branches "=0", "one"
// and "other" in English, "0" takes "=0", "1" takes "one" and "5" takes "other". A missing value,
// or one without a number in it, takes "other" too.
QString choose(const Plural::Block& block, const std::optional<QString>& value, const QString& language)
{
    QString fallback;
    for (const Plural::Branch& b : block.branches) {
        if (b.selector == QLatin1String("other")) {
            fallback = b.text;
            break;
        }
    }
    if (!value)
        return fallback;
    const std::optional<qint64> n = Plural::number(*value);
    if (!n)
        return fallback;

    const QString exact = QLatin1Char('=') + QString::number(*n);
    for (const Plural::Branch& b : block.branches) {
        if (b.selector == exact)
            return b.text;
    }
    const QString category = Plural::category(*n, language);
    for (const Plural::Branch& b : block.branches) {
        if (b.selector == category)
            return b.text;
    }
    return fallback;
}

// Resolves the blocks of a text and, when a value is given, shows it in place of each "#" that
// stands outside every brace. Doing both in one walk means an inserted value is never read as
// a block itself: a value holding a block text would otherwise resolve into itself for ever.
QString resolveIn(const QString& text, const QHash<QString, QString>& vars, const QString& language,
                  const std::optional<QString>& sharpValue)
{
    const Clusters c(text);
    QString out;
    out.reserve(text.size());
    int depth = 0;
    for (qsizetype i = 0; i < c.size();) {
        if (c.is(i, u'{')) {
            if (const std::optional<Parsed> p = parseAt(c, i)) {
                const auto found = vars.constFind(p->block.name);
                const std::optional<QString> value =
                    found == vars.cend() ? std::nullopt : std::optional<QString>(found.value());
                // The branch gets its own block's value for "#", so in a nested block "#" shows
                // the inner value, not the outer one. The recursion ends because a branch is
                // always shorter than the block that holds it.
                out += resolveIn(choose(p->block, value, language), vars, language, value);
                i = p->endCluster;
                continue;
            }
            // A brace that starts no block, as in "{total}", is copied, and the depth keeps a "#"
            // inside it from being replaced.
            ++depth;
        } else if (c.is(i, u'}')) {
            if (depth > 0)
                --depth;
        } else if (sharpValue && depth == 0 && c.is(i, u'#')) {
            out += *sharpValue;
            ++i;
            continue;
        }
        out += c.at(i);
        ++i;
    }
    return out;
}

} // namespace

QString Plural::resolve(const QString& text, const QHash<QString, QString>& vars, const QString& language)
{
    // No block can exist without the literal word "plural", so other texts skip the splitting into
    // clusters.
    if (!text.contains(QLatin1String("plural")))
        return text;
    return resolveIn(text, vars, language, std::nullopt);
}

bool Plural::wellFormed(const QString& text)
{
    const Clusters c(text);
    for (qsizetype i = 0; i < c.size();) {
        // Only a complete head commits the text to being a block: "{total}" passes, while "{n,
        // plural, one {x}}" fails for want of "other".
        if (blockHead(c, i, nullptr) >= 0) {
            const std::optional<Parsed> p = parseAt(c, i);
            if (!p)
                return false;
            i = p->endCluster;
            continue;
        }
        ++i;
    }
    return true;
}

bool Plural::isBlockStart(const QString& text, qsizetype at)
{
    const Clusters c(text);
    // Looks at the head alone, so the answer can be true for a block that parse then refuses.
    return blockHead(c, c.indexOf(at), nullptr) >= 0;
}

std::optional<Plural::Block> Plural::parse(const QString& text, qsizetype at)
{
    const Clusters c(text);
    if (std::optional<Parsed> p = parseAt(c, c.indexOf(at)))
        return std::move(p->block);
    return std::nullopt;
}

bool Plural::isSelector(const QString& selector)
{
    if (selector == QLatin1String("one") || selector == QLatin1String("other"))
        return true;
    // An exact selector is "=", an optional sign and at least one ASCII digit: "=1" and "=-2"
    // pass, "=" and "=+" do not.
    if (selector.size() < 2 || selector.front() != QLatin1Char('='))
        return false;
    qsizetype i = 1;
    if (selector.at(i) == QLatin1Char('+') || selector.at(i) == QLatin1Char('-'))
        ++i;
    if (i == selector.size())
        return false;
    for (; i < selector.size(); ++i) {
        const char16_t ch = selector.at(i).unicode();
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

std::optional<qint64> Plural::number(const QString& value)
{
    const Clusters c(value);
    std::optional<qint64> n;
    for (qsizetype i = 0; i < c.size(); ++i) {
        // Characters without a whole numeric value are skipped, so "1,234" runs through 1, 12, 123
        // to 1234. Digits of other scripts count like ASCII ones. A text with no digit gives no
        // number, which is different from 0.
        if (!c.isSingleScalar(i))
            continue;
        const double v = u_getNumericValue(static_cast<UChar32>(c.firstScalar(i)));
        if (v == U_NO_NUMERIC_VALUE || v < 0 || v != std::floor(v))
            continue;
        // Some single characters stand for very large numbers; they are capped before the
        // conversion to an integer.
        const qint64 digit = v >= double(numberCap) ? numberCap : static_cast<qint64>(v);
        n = std::min(n.value_or(0) * 10 + digit, numberCap);
    }
    return n;
}

const QStringList& Plural::oneForOne()
{
    static const QStringList languages{u"en"_s, u"de"_s, u"it"_s, u"es"_s};
    return languages;
}

const QStringList& Plural::oneForZeroAndOne()
{
    static const QStringList languages{u"fr"_s, u"pt"_s, u"hi"_s};
    return languages;
}

QString Plural::category(qint64 number, const QString& language)
{
    // Only the part before the first hyphen counts, so "pt-BR" is looked up as "pt". There 0 and 1
    // are both "one"; in "en" only 1 is. A language in neither list gets "other" for every number.
    const QString base = language.section(QLatin1Char('-'), 0, 0);
    const bool one = (number == 1 && (oneForOne().contains(base) || oneForZeroAndOne().contains(base)))
                     || (number == 0 && oneForZeroAndOne().contains(base));
    return one ? u"one"_s : u"other"_s;
}
