#pragma once
// What the widget benchmarks share: the rounds asked for, one update timed to the end of its
// layout and paint, and the median of the times.
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace WidgetTiming {

// The rounds asked for as the first argument, else `fallback`. A build that is not Release is
// noted first: its figures are not meaningful.
inline int rounds(int argc, char** argv, int fallback)
{
#ifndef NDEBUG
    std::printf("note: not a Release build; the figures are not meaningful\n\n");
#endif
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// Milliseconds from `change` to the end of the layout and paint it causes in `view`: the work the
// GUI thread does before it takes the next event.
template <typename Change>
double update(QWidget& view, Change&& change)
{
    const auto start = std::chrono::steady_clock::now();
    change();
    QApplication::processEvents();
    view.repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace WidgetTiming
