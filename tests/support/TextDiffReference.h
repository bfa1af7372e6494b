#pragma once

#include "core/TextDiff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The plain greedy search that keeps a copy of the frontier for every depth and walks the
// copies back: the oracle for TextDiff::script and the baseline of its benchmark. Frontier
// entries are 32-bit, as compact as this form gets.
namespace TextDiffReference {

template <typename Equal>
std::vector<TextDiff::Step> script(qsizetype n, qsizetype m, Equal equal)
{
    using Op = TextDiff::Op;
    const qsizetype max = n + m;
    std::vector<std::int32_t> v(std::size_t(2 * max + 2), 0);
    const auto V = [&](qsizetype k) -> std::int32_t& { return v[std::size_t(max + k)]; };
    std::vector<std::vector<std::int32_t>> trace;

    qsizetype x = 0;
    qsizetype y = 0;
    qsizetype distance = 0;
    bool done = false;
    for (qsizetype d = 0; d <= max && !done; ++d) {
        trace.emplace_back(v.begin() + (max - d), v.begin() + (max + d + 1));
        for (qsizetype k = -d; k <= d; k += 2) {
            if (k == -d || (k != d && V(k - 1) < V(k + 1)))
                x = V(k + 1);
            else
                x = V(k - 1) + 1;
            y = x - k;
            while (x < n && y < m && equal(x, y)) {
                ++x;
                ++y;
            }
            V(k) = std::int32_t(x);
            if (x >= n && y >= m) {
                distance = d;
                done = true;
                break;
            }
        }
    }

    std::vector<TextDiff::Step> out;
    x = n;
    y = m;
    for (qsizetype d = distance; d >= 1; --d) {
        const std::vector<std::int32_t>& s = trace[std::size_t(d)];
        const auto S = [&](qsizetype k) { return qsizetype(s[std::size_t(k + d)]); };
        const qsizetype k = x - y;
        const qsizetype previous = (k == -d || (k != d && S(k - 1) < S(k + 1))) ? k + 1 : k - 1;
        const qsizetype prevX = S(previous);
        const qsizetype prevY = prevX - previous;
        while (x > prevX && y > prevY) {
            out.push_back({Op::Equal, x - 1});
            --x;
            --y;
        }
        if (x == prevX) {
            out.push_back({Op::Added, y - 1});
            --y;
        } else {
            out.push_back({Op::Removed, x - 1});
            --x;
        }
    }
    while (x > 0) {
        out.push_back({Op::Equal, x - 1});
        --x;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace TextDiffReference
