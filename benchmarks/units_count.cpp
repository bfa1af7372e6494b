// Counting units of long texts: the cost must stay linear in the length and copy nothing.
#include "core/Units.h"

#include <benchmark/benchmark.h>

namespace {

// Japanese prose with Latin words, spaces of both widths, both line-end forms and a scalar
// outside the basic plane, repeated to the asked length in UTF-16 code units.
QString sampleText(qsizetype length)
{
    const QString phrase = QStringLiteral("日本語の文章です。Hello world,\u3000テスト\r\n次の行 \U0001F600 end.\n");
    QString text;
    text.reserve(length + phrase.size());
    while (text.size() < length)
        text += phrase;
    text.truncate(length);
    return text;
}

void countUnits(benchmark::State& state, const QString& lang)
{
    const QString text = sampleText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Units::count(text, lang));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["chars"] = double(text.size());
}

void scalars(benchmark::State& state)
{
    countUnits(state, QStringLiteral("ja"));
}

void words(benchmark::State& state)
{
    countUnits(state, QStringLiteral("en"));
}

} // namespace

BENCHMARK(scalars)->Arg(30000)->Arg(60000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(words)->Arg(30000)->Arg(60000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
