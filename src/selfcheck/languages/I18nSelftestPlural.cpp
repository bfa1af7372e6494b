/*
 * Checks the plural blocks in copy, first with a fixed table and then in the shipped texts.
 * checkTable() fills each row's text through a real Strings object and compares the result.
 * checkCovered() makes sure the same table has counting rows for the languages in the
 * application's two category lists, and checkWellFormed() tries one good block and three bad ones.
 * checkShipped() then walks the required keys of both catalogues in each available language and
 * parses the blocks it finds. All of them add to the one CheckList that checkPlural() owns.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/NativeLog.h"
#include "core/Plural.h"
#include "core/Strings.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"
#include "training/OnbCopy.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct PluralRow
{
    QString language;
    QString text;
    // A list and not a hash, so that a failure prints the values in a fixed order; checkTable()
    // copies them into the hash that fill() takes.
    QList<QPair<QString, QString>> values; // in the order printed
    QString expected;
};

// checkCovered() recognises the counting rows by this exact text, so rows meant to cover a
// language have to use it.
const QString pieces = u"{n, plural, one {# piece} other {# pieces}}"_s;
// A value with punctuation of its own, which must come out of fill() unaltered beside a counted
// block.
const QString sampleAddress = u"mika.tanaka@example.com"_s;

// A language's rows for 0, 1 and 2: "one" for 1, and for 0 as well where it is so.
QList<PluralRow> counted(const QString& language, bool zeroIsOne)
{
    // With zeroIsOne, 0 takes the "one" branch and reads "0 piece"; without it, the "other" branch
    // gives "0 pieces". The rows for 1 and 2 are the same for both groups.
    return {
        {language, pieces, {{u"n"_s, u"0"_s}}, zeroIsOne ? u"0 piece"_s : u"0 pieces"_s},
        {language, pieces, {{u"n"_s, u"1"_s}}, u"1 piece"_s},
        {language, pieces, {{u"n"_s, u"2"_s}}, u"2 pieces"_s},
    };
}

// Seven languages give three counting rows each, 21 in all, and the special cases follow. The list
// is built anew on each call.
QList<PluralRow> pluralRows()
{
    const QString unclosed = u"{n, plural, one {# x}"_s;
    const QString withoutOther = u"{n, plural, one {# x}}"_s;
    QList<PluralRow> rows;
    for (const QString& language : {u"en"_s, u"de"_s, u"it"_s, u"es"_s})
        rows += counted(language, false);
    for (const QString& language : {u"fr"_s, u"pt-BR"_s, u"hi"_s})
        rows += counted(language, true);
    // Counts arrive as formatted text, so "1,234" and "9.100" must print as given and take
    // "other". Japanese and Korean use "other" even for 1, hence "1 pieces". Without a value the
    // "#" stays in place. An exact "=0" branch wins over "other", two blocks in one text count
    // separately, and a placeholder inside a branch is filled too. A block that is unclosed or has
    // no "other" leaves the whole text as it was written.
    return rows + QList<PluralRow>{
        {u"en"_s, pieces, {{u"n"_s, u"1,234"_s}}, u"1,234 pieces"_s},
        {u"de"_s, pieces, {{u"n"_s, u"9.100"_s}}, u"9.100 pieces"_s},
        {u"fr"_s, pieces, {{u"n"_s, u"9 100"_s}}, u"9 100 pieces"_s},
        {u"ja"_s, pieces, {{u"n"_s, u"1"_s}}, u"1 pieces"_s},
        {u"ko"_s, pieces, {{u"n"_s, u"1"_s}}, u"1 pieces"_s},
        {u"en"_s, pieces, {}, u"# pieces"_s},
        {u"en"_s, u"{n, plural, =0 {none} one {# x} other {# xs}}"_s, {{u"n"_s, u"0"_s}}, u"none"_s},
        {u"en"_s, u"{a, plural, one {# x} other {# xs}} and {b, plural, one {# y} other {# ys}}"_s,
         {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}}, u"1 x and 2 ys"_s},
        {u"en"_s, u"{addr} ({n, plural, one {# email} other {# emails}})"_s,
         {{u"addr"_s, sampleAddress}, {u"n"_s, u"1"_s}}, sampleAddress + u" (1 email)"_s},
        {u"en"_s, u"{n, plural, one {# x} other {# x from {addr}}}"_s, {{u"addr"_s, u"b"_s}, {u"n"_s, u"3"_s}},
         u"3 x from b"_s},
        {u"en"_s, unclosed, {{u"n"_s, u"1"_s}}, unclosed},
        {u"en"_s, withoutOther, {{u"n"_s, u"1"_s}}, withoutOther},
        {u"en"_s, u"{n} left"_s, {{u"n"_s, u"1"_s}}, u"1 left"_s},
    };
}

void checkTable(CheckList& list)
{
    const QString key = u"k"_s;
    for (const PluralRow& row : pluralRows()) {
        // Each row gets a catalogue of one key in the row's own language, since the language
        // decides which branch a count takes.
        const Strings one({{key, row.text}}, u"test:"_s + row.language, row.language, {key}, std::nullopt);
        QHash<QString, QString> vars;
        for (const auto& [name, value] : row.values)
            vars.insert(name, value);
        const QString got = one.fill(key, vars);
        list.check(got == row.expected, u"plural: "_s + row.language + u" "_s + row.text + u" with "_s
                                            + CheckText::map(row.values) + u" is "_s + CheckText::quoted(got)
                                            + u", expected "_s + CheckText::quoted(row.expected));
    }
}

// Every language of the application's two category lists has its rows for 0, 1 and 2 in the
// table: a language added to a list must be added there, and one moved or left out changes a
// row's text.
void checkCovered(CheckList& list)
{
    // Kept in a variable because pluralRows() returns a new list each time, and begin() and end()
    // must belong to the same one.
    const QList<PluralRow> rows = pluralRows();
    for (const QStringList* languages : {&Plural::oneForOne(), &Plural::oneForZeroAndOne()}) {
        for (const QString& language : *languages) {
            for (const QString& n : {u"0"_s, u"1"_s, u"2"_s}) {
                const bool found = std::any_of(rows.begin(), rows.end(), [&](const PluralRow& row) {
                    // The category lists are matched by the part before the first hyphen, so the
                    // "pt-BR" rows cover "pt".
                    return row.language.section(u'-', 0, 0) == language && row.text == pieces
                        && row.values == QList<QPair<QString, QString>>{{u"n"_s, n}};
                });
                list.check(found, u"plural: no row of the table counts "_s + n + u" in "_s + language);
            }
        }
    }
}

void checkWellFormed(CheckList& list)
{
    // The bad blocks lack "other", use the unknown category "uno", or add "many". All four answers
    // are joined into one result, so the failure does not say which of them was wrong.
    const bool tellsApart = Plural::wellFormed(pieces)
        && !Plural::wellFormed(u"{n, plural, one {# x}}"_s)
        && !Plural::wellFormed(u"{n, plural, uno {# x} other {# xs}}"_s)
        && !Plural::wellFormed(u"{n, plural, one {# x} many {# xs} other {# xs}}"_s);
    list.check(tellsApart, u"plural: wellFormed does not tell a good block from a bad one"_s);
}

// Every block of the shipped texts must parse; answers how many texts hold "plural".
int checkShipped(CheckList& list)
{
    const QList<std::pair<QString, std::pair<QString, const QStringList*>>> catalogues{
        {u"app"_s, {u"app_strings"_s, &Strings::required()}},
        {u"onb"_s, {u"onboarding_page"_s, &OnbCopy::required()}},
    };
    int withPlural = 0;
    for (const QString& code : AppLanguage::available()) {
        for (const auto& [tag, source] : catalogues) {
            const Strings strings = Strings::load(source.first, *source.second, code);
            for (const QString& key : *source.second) {
                const QString text = strings.t(key);
                // A cheap filter before the scan. A text that merely contains the word is counted
                // as well, so the number returned is of texts and not of blocks.
                if (!text.contains(u"plural"_s))
                    continue;
                ++withPlural;
                qsizetype at = 0;
                while (at < text.size()) {
                    // An ordinary placeholder such as "{addr}" opens no block and is stepped over
                    // one character at a time.
                    if (text.at(at) != u'{' || !Plural::isBlockStart(text, at)) {
                        ++at;
                        continue;
                    }
                    const std::optional<Plural::Block> block = Plural::parse(text, at);
                    if (!block) {
                        list.fail(u"plural: "_s + tag + u" "_s + code + u" "_s + key
                                  + u" has a block that does not parse"_s);
                        // Without an end position the scan cannot go on in this text, so it
                        // reports one failure and moves to the next key.
                        break;
                    }
                    // Continuing at the block's end skips the braces of its branches, which are
                    // part of the block already parsed.
                    at = block->end;
                }
            }
        }
    }
    return withPlural;
}

} // namespace

QStringList I18nSelftest::checkPlural()
{
    CheckList list;
    checkTable(list);
    checkCovered(list);
    checkWellFormed(list);
    // Logged before checkShipped() runs, so "ok" or "FAILED" here speaks for the table, its
    // coverage and wellFormed() only.
    NativeLog::write(prefix + u"plural table "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s) + u" ("_s
                     + QString::number(pluralRows().size()) + u" rows)"_s);
    const int withPlural = checkShipped(list);
    NativeLog::write(prefix + u"plural blocks in the copy: "_s + QString::number(withPlural)
                     + u" value(s), all "_s + QString::number(AppLanguage::available().size())
                     + u" languages checked"_s);
    return list.failures();
}
