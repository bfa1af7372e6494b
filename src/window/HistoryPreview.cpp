// A history row's input on one line. A row may hold a text of tens of thousands of characters:
// only its start is read, a window at a time, so the bar costs the same whatever the length.
#include "window/HistoryBar.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// Code units read at once; doubled while one cluster is longer than the window.
constexpr qsizetype firstWindow = 256;
constexpr QChar ellipsis = u'\u2026';

bool isLineBreak(char32_t c)
{
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// The pieces between line breaks joined with one space, up to `limit` clusters. `more` tells
// whether the joined text goes on past them.
struct Joined
{
    QString text;
    QList<qsizetype> clusterEnds; // where each kept cluster ends in `text`
    bool more = false;
};

Joined joinedStart(const QString& text, qsizetype limit)
{
    Joined out;
    bool spacePending = false;
    const auto keep = [&](QStringView cluster) {
        if (out.clusterEnds.size() == limit) {
            out.more = true;
            return;
        }
        out.text += cluster;
        out.clusterEnds.append(out.text.size());
    };
    qsizetype from = 0;
    qsizetype window = firstWindow;
    while (from < text.size() && !out.more) {
        const bool last = text.size() - from <= window;
        const QStringView chunk = QStringView(text).sliced(from, last ? text.size() - from : window);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, chunk.data(), chunk.size());
        qsizetype start = 0;
        while (!out.more && clusters.toNextBoundary() != -1) {
            const qsizetype end = clusters.position();
            // The window's end may split a cluster that goes on after it: read it with the next.
            if (end == chunk.size() && !last)
                break;
            const QStringView cluster = chunk.sliced(start, end - start);
            start = end;
            if (isLineBreak(cluster.toUcs4().value(0))) {
                spacePending = !out.text.isEmpty();
                continue;
            }
            if (spacePending) {
                keep(u" ");
                spacePending = false;
            }
            if (!out.more)
                keep(cluster);
        }
        if (start == 0 && !last)
            window *= 2;
        from += start;
        if (last)
            break;
    }
    return out;
}

} // namespace

QString HistoryBar::preview(const QString& text)
{
    const Joined joined = joinedStart(text, previewLimit);
    if (!joined.more)
        return joined.text;
    // A cut text ends in an ellipsis within the limit, after the last whole word that fits when
    // one ends in the second half; a longer word is cut where the limit falls.
    const qsizetype room = joined.clusterEnds.value(previewLimit - 2);
    qsizetype cut = room;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, joined.text);
    qsizetype lastBreak = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1 && at <= room; at = breaks.toNextBoundary())
        lastBreak = at;
    if (lastBreak * 2 >= room)
        cut = lastBreak;
    QString kept = joined.text.left(cut);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept + ellipsis;
}
