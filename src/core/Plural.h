#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Plural blocks in copy texts: "{n, plural, =0 {none} one {# piece} other {# pieces}}". A block
// picks the branch that fits its value in the given language and shows the value in place of
// "#". Texts are read as user-perceived characters, so a "{" carrying a combining mark is no
// brace. Stateless; safe from any thread.
class Plural
{
public:
    Plural() = delete;

    struct Branch
    {
        QString selector;
        QString text;
        bool operator==(const Branch&) const = default;
    };

    struct Block
    {
        QString name;
        QList<Branch> branches;
        // Index into the text just after the block's closing "}".
        qsizetype end = 0;
        bool operator==(const Block&) const = default;
    };

    // Replaces every well-formed block; anything malformed stays verbatim. Never fails.
    static QString resolve(const QString& text, const QHash<QString, QString>& vars, const QString& language);

    // True when every "{" that starts like a block parses as a complete block.
    static bool wellFormed(const QString& text);

    // Whether the "{" at the index is followed by a name, a comma and the word "plural".
    static bool isBlockStart(const QString& text, qsizetype at);

    // The complete block starting at the index, or nothing.
    static std::optional<Block> parse(const QString& text, qsizetype at);

    // "one", "other" or "=" followed by an ASCII decimal integer.
    static bool isSelector(const QString& selector);

    // The digits of a value text (any script) read as one number, capped at 1,000,000,000;
    // nothing when it holds no digit.
    static std::optional<qint64> number(const QString& value);

    // "one" or "other" for a number in a language; only the code's first part counts.
    static QString category(qint64 number, const QString& language);
    // The languages (first parts of codes) whose texts say "one" for 1 only, and for 0 and 1;
    // every other says "other".
    static const QStringList& oneForOne();
    static const QStringList& oneForZeroAndOne();
};
