#pragma once
// What the window benchmarks share: a model of their own with the Japanese catalogue and
// writing language, set up through the tests' access to it, and the stalls printed as a row.
#include "StallMeter.h"
#include "WidgetTiming.h"

#include "core/Strings.h"
#include "model/AppModelAccess.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace BenchModel {

inline std::unique_ptr<AppModel> japanese()
{
    using A = AppModelTestAccess;
    std::unique_ptr<AppModel> model = A::make(false);
    A::setStrings(*model, Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.ja.json"), QStringLiteral("bench"),
                                  QStringLiteral("ja"), Strings::required()));
    A::setWritingLangQuietly(*model, QStringLiteral("ja"));
    return model;
}

// "  label  min  median  max", as benchmarks/run reads it.
inline void printStalls(const char* label, const std::vector<double>& ms)
{
    std::printf("  %-34s %9.1f %9.1f %9.1f\n", label, *std::min_element(ms.begin(), ms.end()), WidgetTiming::median(ms),
                *std::max_element(ms.begin(), ms.end()));
}

inline void printHead()
{
    std::printf("  %-34s %9s %9s %9s\n", "", "min", "median", "max");
}

} // namespace BenchModel
