// The greedy forward search for a shortest edit script, with the same tie-breaks as a search
// that keeps every depth's frontier and walks it back, but in near-linear memory:
//
// - Only diagonals whose furthest point still lies inside the edit graph are searched. A point
//   that left the graph never leads back into it, and a point inside is never chosen by
//   comparison with one outside, so the points inside are exactly those of the unclipped search.
// - The frontier is kept at every spacing-th depth. Walking back, each stretch between two kept
//   frontiers is searched again, but only within the cone of diagonals that can still reach
//   the path's diagonal at the stretch's end, keeping the down/right decisions there.
// - The path is then replayed forwards from the diagonal of each depth.
#include "core/TextDiff.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace {

using Index = std::int32_t;

struct Range
{
    Index lo = 0;
    Index hi = 0;
};

class Search
{
public:
    Search(std::span<const TextDiff::Key> from, std::span<const TextDiff::Key> to)
        : m_a(from.data())
        , m_b(to.data())
        , m_n(Index(from.size()))
        , m_m(Index(to.size()))
        , m_v(std::size_t(m_n) + std::size_t(m_m) + 3)
        , m_offset(m_m + 1)
    {
    }

    // Runs the search to its end; returns the edit distance.
    Index forward(int spacing)
    {
        m_spacing = spacing;
        at(0) = slide(0, 0);
        m_ranges.push_back({0, 0});
        keep(0);
        if (at(0) >= m_n && at(0) >= m_m)
            return 0;
        for (Index d = 1;; ++d) {
            const Range previous = m_ranges.back();
            Range next = widened(previous, d);
            searchDepth(previous, next);
            // Only the path's own diagonal can reach the far corner, and only at the last depth.
            const Index corner = m_n - m_m;
            if (corner >= next.lo && corner <= next.hi && (corner - next.lo) % 2 == 0 && at(corner) >= m_n)
                return d;
            while (next.lo <= next.hi && outside(at(next.hi), next.hi))
                next.hi -= 2;
            while (next.lo <= next.hi && outside(at(next.lo), next.lo))
                next.lo += 2;
            Q_ASSERT(next.lo <= next.hi);
            m_ranges.push_back(next);
            if (d % m_spacing == 0)
                keep(d);
        }
    }

    // The path's diagonal at every depth from 0 to distance.
    std::vector<Index> pathDiagonals(Index distance)
    {
        std::vector<Index> diagonals(std::size_t(distance) + 1);
        diagonals[std::size_t(distance)] = m_n - m_m;
        Index end = distance;
        while (end > 0) {
            const Index start = (end - 1) / m_spacing * m_spacing;
            walkBack(start, end, diagonals);
            end = start;
        }
        return diagonals;
    }

    // The script in text order, following the path's diagonals.
    std::vector<TextDiff::Step> replay(const std::vector<Index>& diagonals) const
    {
        std::vector<TextDiff::Step> script;
        script.reserve(std::size_t(m_n) + std::size_t(m_m));
        Index x = 0;
        Index y = 0;
        const auto slideEmitting = [&] {
            while (x < m_n && y < m_m && m_a[x] == m_b[y]) {
                script.push_back({TextDiff::Op::Equal, x});
                ++x;
                ++y;
            }
        };
        slideEmitting();
        for (std::size_t d = 1; d < diagonals.size(); ++d) {
            if (diagonals[d] < diagonals[d - 1]) {
                script.push_back({TextDiff::Op::Added, y});
                ++y;
            } else {
                script.push_back({TextDiff::Op::Removed, x});
                ++x;
            }
            slideEmitting();
        }
        Q_ASSERT(x == m_n && y == m_m);
        return script;
    }

private:
    Index& at(Index k) { return m_v[std::size_t(k + m_offset)]; }

    Index slide(Index x, Index k) const
    {
        Index y = x - k;
        while (x < m_n && y < m_m && m_a[x] == m_b[y]) {
            ++x;
            ++y;
        }
        return x;
    }

    bool outside(Index x, Index k) const { return x > m_n || x - k > m_m; }

    // One depth of the forward search over the diagonals of next. Between the edges both
    // neighbours exist, and the furthest point is the larger of the two steps whichever way the
    // tie-break goes, so the hot loop needs no decision. Works on locals: a store through the
    // frontier could otherwise alias the sizes and force reloads.
    void searchDepth(Range previous, Range next)
    {
        Index* const v = m_v.data() + m_offset;
        const TextDiff::Key* const a = m_a;
        const TextDiff::Key* const b = m_b;
        const Index n = m_n;
        const Index m = m_m;
        Index first = next.lo;
        Index last = next.hi;
        if (first - 1 < previous.lo) {
            at(first) = step(previous, first);
            first += 2;
        }
        if (last + 1 > previous.hi && last >= first) {
            at(last) = step(previous, last);
            last -= 2;
        }
        for (Index k = first; k <= last; k += 2) {
            Index x = std::max(v[k - 1] + 1, v[k + 1]);
            Index y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[k] = x;
        }
    }

    // The diagonals of depth d that can hold a point inside the graph.
    Range widened(Range previous, Index d) const
    {
        Range next{std::max(previous.lo - 1, -m_m), std::min(previous.hi + 1, m_n)};
        if ((next.lo - d) % 2 != 0)
            ++next.lo;
        if ((next.hi - d) % 2 != 0)
            --next.hi;
        return next;
    }

    // Down (an insertion, from diagonal k + 1) or right (a deletion, from k - 1); on a tie the
    // deletion is taken.
    bool goesDown(Range previous, Index k)
    {
        if (k - 1 < previous.lo)
            return true;
        if (k + 1 > previous.hi)
            return false;
        return at(k - 1) < at(k + 1);
    }

    Index step(Range previous, Index k)
    {
        const Index x = goesDown(previous, k) ? at(k + 1) : at(k - 1) + 1;
        return slide(x, k);
    }

    void keep(Index d)
    {
        const Range range = m_ranges[std::size_t(d)];
        m_kept.push_back(m_keptValues.size());
        for (Index k = range.lo; k <= range.hi; k += 2)
            m_keptValues.push_back(at(k));
    }

    void restore(Index d)
    {
        const Range range = m_ranges[std::size_t(d)];
        std::size_t i = m_kept[std::size_t(d / m_spacing)];
        for (Index k = range.lo; k <= range.hi; k += 2)
            at(k) = m_keptValues[i++];
    }

    // Searches depths start + 1 .. end again inside the cone that reaches diagonals[end], and
    // fills diagonals[start .. end - 1] by walking the kept decisions back.
    void walkBack(Index start, Index end, std::vector<Index>& diagonals)
    {
        restore(start);
        const Index target = diagonals[std::size_t(end)];
        const Index depths = end - start;
        // Row i (depth start + i) covers target - (depths - i) .. target + (depths - i).
        std::vector<std::size_t> rows(std::size_t(depths) + 1);
        std::size_t cells = 0;
        for (Index i = 1; i <= depths; ++i) {
            rows[std::size_t(i)] = cells;
            cells += std::size_t(depths - i) + 1;
        }
        m_down.assign(cells, 0);
        for (Index i = 1; i <= depths; ++i) {
            const Index d = start + i;
            const Range previous = m_ranges[std::size_t(d - 1)];
            const Index reach = depths - i;
            const Range all = widened(previous, d);
            const Index lo = std::max(all.lo, target - reach);
            const Index hi = std::min(all.hi, target + reach);
            for (Index k = lo; k <= hi; k += 2) {
                const bool down = goesDown(previous, k);
                m_down[rows[std::size_t(i)] + std::size_t((k - (target - reach)) / 2)] = down;
                at(k) = slide(down ? at(k + 1) : at(k - 1) + 1, k);
            }
        }
        Index k = target;
        for (Index i = depths; i >= 1; --i) {
            const Index reach = depths - i;
            const bool down = m_down[rows[std::size_t(i)] + std::size_t((k - (target - reach)) / 2)];
            k += down ? 1 : -1;
            diagonals[std::size_t(start + i - 1)] = k;
        }
    }

    const TextDiff::Key* m_a;
    const TextDiff::Key* m_b;
    Index m_n;
    Index m_m;
    std::vector<Index> m_v;
    Index m_offset;
    int m_spacing = TextDiff::checkpointEvery;
    std::vector<Range> m_ranges;         // the diagonals searched on, per depth
    std::vector<std::size_t> m_kept;     // where each kept frontier starts in m_keptValues
    std::vector<Index> m_keptValues;
    std::vector<std::uint8_t> m_down;    // the decisions of one stretch's cone
};

} // namespace

std::vector<TextDiff::Step> TextDiff::script(std::span<const Key> from, std::span<const Key> to, int spacing)
{
    // Indices are 32-bit: the caller caps the sizes far below this.
    Q_ASSERT(from.size() + to.size() < std::size_t(std::numeric_limits<Index>::max() / 2));
    Q_ASSERT(spacing > 0);
    Search search(from, to);
    const Index distance = search.forward(spacing);
    return search.replay(search.pathDiagonals(distance));
}
