// The text diff at its cluster cap against the plain full-trace search, in one run and
// alternating, so both see the same machine state: time (min/median/max over the rounds) and
// the peak heap held beyond what was held before the call.
//
// usage: text_diff [rounds]      (a Release build gives the meaningful figures)
#include "HeapMeter.h"

#include "core/TextDiff.h"
#include "support/TextDiffReference.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int defaultRounds = 9;
constexpr double changedShare = 0.01;
constexpr double mebibyte = 1024.0 * 1024.0;
constexpr unsigned seed = 4000;
// What one diff at the cap may take: time (median) and peak extra heap.
constexpr double goalMs = 50;
constexpr double goalMib = 2;

// Kana and kanji of a Japanese draft; the other alphabet shares none of them.
const char16_t* const draftAlphabet = u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん日本語文章";
const char16_t* const otherAlphabet = u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";

QString randomText(std::mt19937& random, const QString& alphabet, qsizetype clusters)
{
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString out;
    out.reserve(clusters);
    for (qsizetype i = 0; i < clusters; ++i)
        out += alphabet[pick(random)];
    return out;
}

// Every hundredth cluster, at random places, becomes one the draft never has.
QString changed(std::mt19937& random, QString text, const QString& alphabet)
{
    std::vector<qsizetype> places(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        places[std::size_t(i)] = i;
    std::shuffle(places.begin(), places.end(), random);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    const auto count = std::size_t(double(text.size()) * changedShare);
    for (std::size_t i = 0; i < count; ++i)
        text[places[i]] = alphabet[pick(random)];
    return text;
}

// The same clusters in the opposite order: everything in common, nothing in place.
QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// Latin letters each carrying a combining mark, written decomposed (letter, then mark); every
// hundredth cluster at random places replaced by a kana when `changedFrom` gives the text to
// change (its clusters two units each).
QString markedText(std::mt19937& random, qsizetype clusters, const QString& changedFrom = {})
{
    static const char16_t letters[] = u"aeiouncyAEIOUNCY";
    static const char16_t marks[] = {0x0301, 0x0300, 0x0308, 0x0302, 0x0303, 0x0327};
    std::uniform_int_distribution<std::size_t> letter(0, std::size(letters) - 2);
    std::uniform_int_distribution<std::size_t> mark(0, std::size(marks) - 1);
    std::uniform_real_distribution<double> share(0, 1);
    QString out;
    out.reserve(clusters * 2);
    for (qsizetype i = 0; i < clusters; ++i) {
        if (!changedFrom.isEmpty()) {
            out += share(random) < changedShare ? QStringView(u"カ") : QStringView(changedFrom).sliced(i * 2, 2);
            continue;
        }
        out += QChar(letters[letter(random)]);
        out += QChar(marks[mark(random)]);
    }
    return out;
}

struct Sample
{
    double ms = 0;
    double mib = 0;
};

using Diff = std::function<QList<TextDiff::Run>(const QString&, const QString&)>;

Sample measure(const Diff& diff, const QString& from, const QString& to, qsizetype& runCount)
{
    HeapMeter::mark();
    const auto start = std::chrono::steady_clock::now();
    const QList<TextDiff::Run> runs = diff(from, to);
    const auto end = std::chrono::steady_clock::now();
    Sample sample;
    sample.ms = std::chrono::duration<double, std::milli>(end - start).count();
    sample.mib = double(HeapMeter::peakSinceMark()) / mebibyte;
    runCount = runs.size();
    return sample;
}

struct Figures
{
    double min = 0;
    double median = 0;
    double max = 0;
};

Figures figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

QList<TextDiff::Run> linearSpace(const QString& from, const QString& to)
{
    return TextDiff::runs(from, to);
}

QList<TextDiff::Run> fullTrace(const QString& from, const QString& to)
{
    const auto [old, fresh] = TextDiff::split(from, to);
    const std::vector<TextDiff::Step> script = TextDiffReference::script(
        old.size(), fresh.size(), [&](qsizetype x, qsizetype y) { return old.keys[x] == fresh.keys[y]; });
    return TextDiff::merge(script, old, fresh);
}

bool sameRuns(const QList<TextDiff::Run>& a, const QList<TextDiff::Run>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TextDiff::Run& x, const TextDiff::Run& y) { return x.op == y.op && x.text == y.text; });
}

int runCase(const char* name, const QString& from, const QString& to, int rounds)
{
    if (!sameRuns(linearSpace(from, to), fullTrace(from, to))) {
        std::printf("%s: the two searches disagree\n", name);
        return 1;
    }
    std::vector<double> ms[2];
    std::vector<double> mib[2];
    qsizetype runCount = 0;
    const Diff diffs[2] = {linearSpace, fullTrace};
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            // Alternate which goes first, so neither always runs on a warmer cache.
            const int i = (round % 2 == 0) ? which : 1 - which;
            const Sample sample = measure(diffs[i], from, to, runCount);
            ms[i].push_back(sample.ms);
            mib[i].push_back(sample.mib);
        }
    }
    const char* labels[2] = {"near-linear", "full trace"};
    const auto [oldClusters, newClusters] = TextDiff::split(from, to);
    std::printf("%s: %lld x %lld clusters, %lld runs, %d rounds\n", name, static_cast<long long>(oldClusters.size()),
                static_cast<long long>(newClusters.size()), static_cast<long long>(runCount), rounds);
    std::printf("  %-12s %10s %10s %10s %14s\n", "search", "min ms", "median ms", "max ms", "peak extra MiB");
    for (int i = 0; i < 2; ++i) {
        const Figures time = figures(ms[i]);
        const Figures memory = figures(mib[i]);
        std::printf("  %-12s %10.2f %10.2f %10.2f %14.3f\n", labels[i], time.min, time.median, time.max, memory.max);
    }
    const double timeRatio = figures(ms[1]).median / figures(ms[0]).median;
    const double memoryRatio = figures(mib[1]).max / figures(mib[0]).max;
    std::printf("  full trace / near-linear: %.1fx time (medians), %.1fx memory (peaks)\n", timeRatio, memoryRatio);
    const bool met = figures(ms[0]).median < goalMs && figures(mib[0]).max < goalMib;
    std::printf("  < %.0f ms, < %.0f MiB extra: %s\n\n", goalMs, goalMib, met ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
#ifndef NDEBUG
    std::printf("note: not a Release build; the figures are not meaningful\n\n");
#endif
    std::mt19937 random(seed);
    const QString draft = QString::fromUtf16(draftAlphabet);
    const QString other = QString::fromUtf16(otherAlphabet);

    const QString from = randomText(random, draft, TextDiff::cap);
    const QString unrelated = randomText(random, other, TextDiff::cap);
    const QString edited = changed(random, from, other);
    // The rewrite writes the same marked letters precomposed where it can, and changes 1%.
    const QString marked = markedText(random, TextDiff::cap);
    const QString markedEdited = markedText(random, TextDiff::cap, marked).normalized(QString::NormalizationForm_C);

    int failures = 0;
    failures += runCase("nothing in common", from, unrelated, rounds);
    failures += runCase("1% changed", from, edited, rounds);
    failures += runCase("reversed", from, reversed(from), rounds);
    failures += runCase("combining marks, 1% changed", marked, markedEdited, rounds);
    failures += runCase("combining marks, nothing in common", marked, markedText(random, TextDiff::cap), rounds);
    return failures == 0 ? 0 : 1;
}
