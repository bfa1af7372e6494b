/*
 * Supplies the expected piece counts, the search for the longest prompt and the wording of the
 * counts for logs and failures. The search gets its lengths through a function, so it needs no
 * knowledge of the task list.
 */
#include "selfcheck/shots/ShotsTaskRules.h"

#include <QStringList>

using namespace Qt::StringLiterals;

ShotsTaskRules::Pieces ShotsTaskRules::expectedPieces()
{
    const QMap<QString, qint64> ja{{u"article"_s, 4}, {u"blog"_s, 4},     {u"essay"_s, 4},    {u"paper"_s, 4},
                                   {u"sns"_s, 8},     {u"work_doc"_s, 5}, {u"work_mail"_s, 8}};
    const QMap<QString, qint64> en{{u"article"_s, 6}, {u"blog"_s, 6},     {u"essay"_s, 6},     {u"paper"_s, 6},
                                   {u"sns"_s, 14},    {u"work_doc"_s, 9}, {u"work_mail"_s, 14}};
    return {{u"ja"_s, ja}, {u"en"_s, en}};
}

ShotsTaskRules::Longest ShotsTaskRules::longestPrompt(const std::function<qsizetype(qint64)>& length, qint64 first,
                                                      qint64 last)
{
    // Starting below zero lets an empty prompt of length 0 win. An empty range returns `first`
    // with length -1.
    Longest best{first, -1};
    for (qint64 piece = first; piece <= last; ++piece) {
        const qsizetype here = length(piece);
        // Prompts that come round again past the list's end only tie, so they do not replace the
        // earlier index.
        if (here > best.length)
            best = {piece, here};
    }
    return best;
}

QString ShotsTaskRules::usesText(const QMap<QString, qint64>& uses)
{
    QStringList parts;
    // QMap iterates in key order, so equal tables give equal text.
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        parts.append(it.key() + u": "_s + QString::number(it.value()));
    return u'[' + parts.join(u", "_s) + u']';
}

QString ShotsTaskRules::piecesText(const Pieces& pieces)
{
    QStringList parts;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        parts.append(it.key() + u": "_s + usesText(it.value()));
    return u'{' + parts.join(u", "_s) + u'}';
}
