#pragma once

#include <QMap>
#include <QString>

#include <functional>

// The rules the onboarding task pictures check, apart from the screens they drive: how many
// pieces each use takes, and which piece of a use has the longest prompt.
class ShotsTaskRules
{
public:
    ShotsTaskRules() = delete;

    // Writing language → use id → pieces the write route takes.
    using Pieces = QMap<QString, QMap<QString, qint64>>;

    // The fixed table: seven uses, the same in "ja" and "en".
    static Pieces expectedPieces();

    // Piece indexes looked at for the longest prompt; past the task list's end it starts over.
    static constexpr qint64 firstPiece = 1;
    static constexpr qint64 lastPiece = 64;

    struct Longest
    {
        qint64 piece = firstPiece;
        qsizetype length = -1;
    };
    // The first piece of `first`…`last` whose prompt length is strictly greater than every one
    // before it, so a tie keeps the lower index.
    static Longest longestPrompt(const std::function<qsizetype(qint64 piece)>& length,
                                 qint64 first = firstPiece, qint64 last = lastPiece);

    // "[article: 4, blog: 4, …]", sorted by use id.
    static QString usesText(const QMap<QString, qint64>& uses);
    // Every language with its uses: "{en: […], ja: […]}".
    static QString piecesText(const Pieces& pieces);
};
