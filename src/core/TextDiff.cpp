#include "core/TextDiff.h"

#include "core/NativeLog.h"

#include <QCoroFuture>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// A cluster whose canonical form is one UTF-16 unit is keyed by that unit; every other cluster
// gets an interned key from here on.
constexpr TextDiff::Key firstInternedKey = 0x10000;

class KeyTable
{
public:
    TextDiff::Key key(QStringView cluster)
    {
        // A lone unit without a canonical decomposition is its own normal form; this keeps
        // plain and CJK text out of the table.
        if (cluster.size() == 1 && cluster.front().decompositionTag() != QChar::Canonical)
            return cluster.front().unicode();
        // A text repeats its few marked letters: each is normalized once, not at every use.
        QString raw = cluster.toString();
        const auto seen = m_seen.constFind(raw);
        if (seen != m_seen.cend())
            return *seen;
        const TextDiff::Key out = canonicalKey(raw.normalized(QString::NormalizationForm_C));
        m_seen.insert(std::move(raw), out);
        return out;
    }

private:
    TextDiff::Key canonicalKey(const QString& canonical)
    {
        if (canonical.size() == 1)
            return canonical.front().unicode();
        const auto found = m_keys.constFind(canonical);
        if (found != m_keys.cend())
            return *found;
        const TextDiff::Key fresh = firstInternedKey + TextDiff::Key(m_keys.size());
        m_keys.insert(canonical, fresh);
        return fresh;
    }

    // Canonical form -> key, and each cluster as written -> its key.
    QHash<QString, TextDiff::Key> m_keys;
    QHash<QString, TextDiff::Key> m_seen;
};

TextDiff::Clusters cut(const QString& text, KeyTable& table)
{
    TextDiff::Clusters out;
    out.text = text;
    out.starts.push_back(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        out.keys.push_back(table.key(QStringView(text).sliced(start, end - start)));
        out.starts.push_back(end);
        start = end;
    }
    return out;
}

TextDiff::Run makeRun(TextDiff::Op op, QString text)
{
    return TextDiff::Run{QUuid::createUuid(), op, std::move(text)};
}

} // namespace

std::pair<TextDiff::Clusters, TextDiff::Clusters> TextDiff::split(const QString& from, const QString& to)
{
    KeyTable table;
    Clusters old = cut(from, table);
    Clusters fresh = cut(to, table);
    return {std::move(old), std::move(fresh)};
}

QList<TextDiff::Run> TextDiff::runs(const QString& from, const QString& to)
{
    const auto [old, fresh] = split(from, to);
    if (old.size() == 0) {
        if (fresh.size() == 0)
            return {};
        return {makeRun(Op::Added, to)};
    }
    if (fresh.size() == 0)
        return {makeRun(Op::Removed, from)};
    if (old.size() > cap || fresh.size() > cap) {
        NativeLog::write(u"diff: "_s + QString::number(old.size()) + u'/' + QString::number(fresh.size())
                         + u" clusters is over the "_s + QString::number(cap)
                         + u" cap; showing the rewrite undecorated"_s);
        return {makeRun(Op::Equal, to)};
    }
    return merge(script(old.keys, fresh.keys), old, fresh);
}

QCoro::Task<QList<TextDiff::Run>> TextDiff::runsAsync(QString from, QString to)
{
    // A closure made inside the awaited expression is destroyed twice by the compiler in use
    // (its strings freed twice): the work is a named local.
    auto work = [from = std::move(from), to = std::move(to)] { return runs(from, to); };
    co_return co_await QtConcurrent::run(std::move(work));
}

QList<TextDiff::Run> TextDiff::merge(const std::vector<Step>& script, const Clusters& from, const Clusters& to)
{
    QList<Run> out;
    Op current = Op::Equal;
    QString buffer;
    const auto close = [&] {
        if (!buffer.isEmpty())
            out.append(makeRun(current, std::move(buffer)));
        buffer = QString();
    };
    for (const Step& step : script) {
        const QStringView cluster = step.op == Op::Added ? to.at(step.index) : from.at(step.index);
        if (step.op != current) {
            close();
            current = step.op;
        }
        buffer += cluster;
    }
    close();
    return out;
}
