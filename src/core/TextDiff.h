#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// The differences between a draft and its rewrite, as runs of grapheme clusters that stayed,
// were added or were removed. A cluster is never cut in two, and clusters compare by canonical
// equivalence, so a precomposed letter matches its decomposed form.
class TextDiff
{
public:
    TextDiff() = delete;

    enum class Op { Equal, Added, Removed };

    struct Run
    {
        QUuid id;
        Op op = Op::Equal;
        // From the old text for Equal and Removed, from the new text for Added.
        QString text;
    };

    // One entry of an edit script: the index is into the old clusters for Equal and Removed,
    // into the new clusters for Added.
    struct Step
    {
        Op op = Op::Equal;
        qsizetype index = 0;
        friend bool operator==(const Step&, const Step&) = default;
    };

    // Equal keys <=> canonically equivalent clusters (within one split() call).
    using Key = std::uint32_t;

    // A text cut into extended grapheme clusters.
    struct Clusters
    {
        QString text;
        std::vector<qsizetype> starts; // size() + 1 entries; the last is text.size()
        std::vector<Key> keys;

        qsizetype size() const { return qsizetype(keys.size()); }
        QStringView at(qsizetype i) const { return QStringView(text).sliced(starts[i], starts[i + 1] - starts[i]); }
    };

    // Above this many clusters on either side nothing is compared.
    static constexpr qsizetype cap = 4000;
    // How many search depths lie between two kept search states by default.
    static constexpr int checkpointEvery = 256;

    // The runs in text order. Pure apart from the log line of the size cap; any thread.
    static QList<Run> runs(const QString& from, const QString& to);

    // The same, computed on a worker thread; resumes on the caller's thread.
    static QCoro::Task<QList<Run>> runsAsync(QString from, QString to);

    // Both texts cut into clusters, keyed with one shared table.
    static std::pair<Clusters, Clusters> split(const QString& from, const QString& to);

    // The shortest edit script of the greedy forward search with its walk back, in text order.
    // Keeps only every spacing-th search state and the decisions near the path, so memory stays
    // near linear in the text length.
    static std::vector<Step> script(std::span<const Key> from, std::span<const Key> to, int spacing = checkpointEvery);

    // The runs of an edit script; neighbouring entries of one op join into one run.
    static QList<Run> merge(const std::vector<Step>& script, const Clusters& from, const Clusters& to);
};
