/*
 * Checks how a catalogue of texts is found, read and looked up. Loading tries the development
 * file, then the bundled one, for the wanted language, then English, then Japanese, and logs a
 * line for each step down. A translation borrows from Japanese what it lacks, and what no
 * catalogue has shows up as a marked missing text. Lookups then fill in the writing language,
 * plural forms and placeholders. The Catalogues helper supplies both folders and collects the log
 * lines, so the tests can compare exact paths and messages.
 */
#include "core/Strings.h"
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString name = u"app_strings"_s;
// The keys asked of the catalogues loaded here. Missing and borrowed lists come back in this
// order.
const QStringList required{u"a"_s, u"b"_s, u"c"_s};
const QString writingLanguageKey = u"rariz.kivo.vavad.writingLanguage"_s;

// A development copy folder and a bundle resources folder in a temporary place, with the loader's
// log lines collected instead of written.
class Catalogues
{
public:
    Catalogues()
    {
        // Both folders must exist first, since opening a file for writing does not create the
        // folder it goes into.
        QDir(m_root.path()).mkpath(u"copy"_s);
        QDir(m_root.path()).mkpath(u"resources"_s);
    }

    // Has to give the same path as the development source below, because tests compare it with
    // origins and log lines.
    QString devPath(const QString& code) const
    {
        return QDir(m_root.path()).filePath(u"copy/"_s + name + u'.' + code + u".json"_s);
    }
    QString bundlePath(const QString& code) const
    {
        return QDir(m_root.path()).filePath(u"resources/"_s + name + u'.' + code + u".json"_s);
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failed assertion here leaves
    // only this helper; the calling test goes on.
    static void write(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QByteArray json(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    // The functions hold a pointer to this object, so the sources must not outlive it.
    Strings::Sources sources(bool embedded = false)
    {
        Strings::Sources s;
        // Gives a path whether or not the file exists; finding it unreadable is left to the
        // loader, which names the path in its log line.
        s.development = [this](const QString& n, const QString& code) {
            return QDir(m_root.path()).filePath(u"copy/"_s + n + u'.' + code + u".json"_s);
        };
        // Unlike the development path, this one is given only for a file that exists. Nothing
        // returned leads to the "and none is bundled" lines.
        s.bundled = [this](const QString& n, const QString& code) -> std::optional<QString> {
            const QString path = QDir(m_root.path()).filePath(u"resources/"_s + n + u'.' + code + u".json"_s);
            if (!QFile::exists(path))
                return std::nullopt;
            return path;
        };
        s.embedded = embedded;
        s.log = [this](const QString& line) { lines.append(line); };
        return s;
    }

    Strings load(const QString& language, bool embedded = false)
    {
        return Strings::load(name, required, language, sources(embedded));
    }

    // Starts empty with each Catalogues object, so a test sees just the lines of its own loads.
    QStringList lines;

private:
    QTemporaryDir m_root;
};

// The path stands twice: once from the loader's message and once inside the read error it quotes.
QString unreadable(const QString& path)
{
    return path + u" unreadable ("_s + path + u": No such file or directory)"_s;
}

TEST(StringsLoad, DevelopmentFileWinsOverTheBundleAndIsNotLogged)
{
    Catalogues c;
    Catalogues::write(c.devPath(u"en"_s), Catalogues::json({{u"a"_s, u"dev A"_s}, {u"b"_s, u"dev B"_s}, {u"c"_s, u"dev C"_s}}));
    // Holds a different text for "a" and lacks the other two keys, so reading it by mistake would
    // show in the text and in the missing list.
    Catalogues::write(c.bundlePath(u"en"_s), Catalogues::json({{u"a"_s, u"bundle A"_s}}));

    const Strings s = c.load(u"en"_s);
    EXPECT_EQ(s.t(u"a"_s), u"dev A"_s);
    EXPECT_EQ(s.origin(), c.devPath(u"en"_s));
    EXPECT_EQ(s.language(), u"en"_s);
    EXPECT_TRUE(s.loaded());
    EXPECT_FALSE(s.readError());
    EXPECT_TRUE(s.missing().isEmpty());
    EXPECT_TRUE(c.lines.isEmpty()) << c.lines.join(u'\n').toStdString();
}

TEST(StringsLoad, UnreadableDevelopmentFileFallsToTheBundleWithOneLine)
{
    Catalogues c;
    Catalogues::write(c.bundlePath(u"en"_s), Catalogues::json({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));

    const Strings s = c.load(u"en"_s);
    // A bundled catalogue is named by its file name, not its path, so the origin does not depend
    // on where the bundle lies.
    EXPECT_EQ(s.origin(), u"bundled:app_strings.en.json"_s);
    EXPECT_EQ(s.t(u"b"_s), u"B"_s);
    EXPECT_EQ(c.lines, QStringList{u"copy: app_strings.en — "_s + unreadable(c.devPath(u"en"_s)) + u"; using the bundled copy"_s});
}

TEST(StringsLoad, BrokenDevelopmentJsonNamesItsParseError)
{
    Catalogues c;
    // The file can be opened but ends in the middle of an object, so it is the parsing that fails.
    // It must lead to the bundle just as an absent file does.
    Catalogues::write(c.devPath(u"ja"_s), "{\"a\": ");
    Catalogues::write(c.bundlePath(u"ja"_s), Catalogues::json({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}));

    const Strings s = c.load(u"ja"_s);
    EXPECT_EQ(s.origin(), u"bundled:app_strings.ja.json"_s);
    ASSERT_EQ(c.lines.size(), 1);
    // Only the start and the end of the line are fixed, as the words between them come from the
    // JSON parser.
    const QString head = u"copy: app_strings.ja — "_s + c.devPath(u"ja"_s) + u" unreadable ("_s + c.devPath(u"ja"_s) + u": "_s;
    EXPECT_TRUE(c.lines.first().startsWith(head)) << c.lines.first().toStdString();
    EXPECT_TRUE(c.lines.first().endsWith(u"); using the bundled copy"_s));
}

TEST(StringsLoad, EmbeddedBuildReadsOnlyTheBundle)
{
    Catalogues c;
    // A complete and valid development file, so that it is the embedded flag alone that keeps it
    // from being used.
    Catalogues::write(c.devPath(u"en"_s), Catalogues::json({{u"a"_s, u"dev"_s}, {u"b"_s, u"dev"_s}, {u"c"_s, u"dev"_s}}));
    Catalogues::write(c.bundlePath(u"en"_s), Catalogues::json({{u"a"_s, u"bundle"_s}, {u"b"_s, u"bundle"_s}, {u"c"_s, u"bundle"_s}}));

    const Strings s = c.load(u"en"_s, true);
    EXPECT_EQ(s.t(u"a"_s), u"bundle"_s);
    EXPECT_EQ(c.lines, QStringList{u"copy: app_strings.en — embedded build: bundled copy only; using the bundled copy"_s});
}

TEST(StringsLoad, UnknownLanguageFallsThroughEnglishToJapanese)
{
    Catalogues c;
    Catalogues::write(c.bundlePath(u"ja"_s), Catalogues::json({{u"a"_s, u"あ"_s}, {u"b"_s, u"い"_s}, {u"c"_s, u"う"_s}}));

    // French is asked for, but there is neither a French nor an English file, so the Japanese
    // catalogue is returned as it is.
    const Strings s = c.load(u"fr"_s);
    EXPECT_EQ(s.language(), u"ja"_s);
    EXPECT_EQ(s.t(u"a"_s), u"あ"_s);
    // Its texts are its own. Keys count as borrowed only when a translation takes them from
    // Japanese.
    EXPECT_TRUE(s.borrowed().isEmpty());
    const QStringList expected{
        u"copy: app_strings.fr — "_s + unreadable(c.devPath(u"fr"_s)) + u" and none is bundled"_s,
        u"copy: app_strings.en — "_s + unreadable(c.devPath(u"en"_s)) + u" and none is bundled"_s,
        u"copy: app_strings.ja — "_s + unreadable(c.devPath(u"ja"_s)) + u"; using the bundled copy"_s,
    };
    EXPECT_EQ(c.lines, expected);
}

TEST(StringsLoad, NothingReadableGivesTheReadErrorAndEveryKeyMissing)
{
    Catalogues c;
    const Strings s = c.load(u"ja"_s);
    // The assertion must end the test here, because the next line reads the optional.
    ASSERT_TRUE(s.readError());
    // The error and the origin are those of the language asked for first, not of the last one
    // tried.
    EXPECT_EQ(*s.readError(), c.devPath(u"ja"_s) + u": No such file or directory"_s);
    EXPECT_EQ(s.missing(), required);
    EXPECT_EQ(s.origin(), c.devPath(u"ja"_s));
    // Loaded means that loading was gone through, even if nothing could be read; it tells this
    // catalogue from the placeholder.
    EXPECT_TRUE(s.loaded());
    // One line each for Japanese and English, then the closing one. Japanese is asked for first
    // and is not tried a second time as the last resort.
    ASSERT_EQ(c.lines.size(), 3);
    EXPECT_EQ(c.lines.last(), u"copy: app_strings — NOTHING READABLE in any of [ja en] — this build is broken"_s);
}

TEST(StringsLoad, TranslationBorrowsMissingAndBlankKeysFromJapanese)
{
    Catalogues c;
    // The text for "b" is nothing but white space, which in a translation counts as missing; "c"
    // is absent altogether.
    Catalogues::write(c.devPath(u"en"_s), Catalogues::json({{u"a"_s, u"A"_s}, {u"b"_s, u" \n\t"_s}}));
    Catalogues::write(c.devPath(u"ja"_s), Catalogues::json({{u"a"_s, u"あ"_s}, {u"b"_s, u"い"_s}, {u"c"_s, u"う"_s}}));

    const Strings s = c.load(u"en"_s);
    EXPECT_EQ(s.t(u"a"_s), u"A"_s) << "a text the translation has is never replaced";
    EXPECT_EQ(s.t(u"b"_s), u"い"_s);
    EXPECT_EQ(s.t(u"c"_s), u"う"_s);
    EXPECT_EQ(s.borrowed(), (QStringList{u"b"_s, u"c"_s}));
    EXPECT_TRUE(s.missing().isEmpty());
    EXPECT_EQ(s.language(), u"en"_s);
    // Borrowing leaves origin and language alone: they still name the English file, although two
    // of the three texts are Japanese.
    EXPECT_EQ(s.origin(), c.devPath(u"en"_s));
    EXPECT_TRUE(c.lines.isEmpty());
}

TEST(StringsLoad, KeyThatNoCatalogueHasStaysMissing)
{
    Catalogues c;
    Catalogues::write(c.devPath(u"en"_s), Catalogues::json({{u"a"_s, u"A"_s}}));
    Catalogues::write(c.devPath(u"ja"_s), Catalogues::json({{u"a"_s, u"あ"_s}, {u"b"_s, u"い"_s}}));

    const Strings s = c.load(u"en"_s);
    // Japanese has "b" but not "c", so after borrowing the two lists do not overlap: "b" is
    // borrowed and "c" stays missing.
    EXPECT_EQ(s.missing(), QStringList{u"c"_s});
    EXPECT_EQ(s.borrowed(), QStringList{u"b"_s});
    EXPECT_EQ(s.t(u"c"_s), u"〔copy:c〕"_s);
}

TEST(StringsFile, ReadsOnlyStringValuesOfRequiredKeys)
{
    // The name is printed with a failure; missing lists the required keys that the content fails
    // to supply.
    struct Row {
        const char* name;
        QByteArray content;
        QStringList missing;
        bool readError;
    };
    // Valid JSON of the wrong shape is no read error but leaves all keys missing. A read error
    // needs content that cannot be parsed, and an empty file is such content.
    const QList<Row> rows{
        {"numbers, booleans, arrays, objects and null are skipped",
         R"({"a": 1, "b": true, "c": "C", "d": "not required"})", {u"a"_s, u"b"_s}, false},
        {"a null and a nested object are absent too", R"({"a": null, "b": {"x": "y"}, "c": ["z"]})",
         {u"a"_s, u"b"_s, u"c"_s}, false},
        {"an array at the top is an empty catalogue", R"(["a", "b", "c"])", {u"a"_s, u"b"_s, u"c"_s}, false},
        {"a string at the top is an empty catalogue", R"("a")", {u"a"_s, u"b"_s, u"c"_s}, false},
        {"a number at the top is an empty catalogue", "42", {u"a"_s, u"b"_s, u"c"_s}, false},
        {"text that is not JSON is a read error", "a = b", {u"a"_s, u"b"_s, u"c"_s}, true},
        {"an empty file is a read error", "", {u"a"_s, u"b"_s, u"c"_s}, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.json"_s);
    for (const Row& row : rows) {
        // The same path is used for all rows, which works because write truncates the file first.
        Catalogues::write(path, row.content);
        const Strings s(path, path, u"en"_s, required);
        EXPECT_EQ(s.missing(), row.missing) << row.name;
        EXPECT_EQ(bool(s.readError()), row.readError) << row.name;
        if (s.readError()) {
            EXPECT_TRUE(s.readError()->startsWith(path + u": "_s)) << row.name;
        }
        // The key "d" has a proper string value in the first row but is not required, so it is not
        // kept.
        EXPECT_FALSE(s.values().contains(u"d"_s)) << row.name;
    }
}

TEST(StringsFile, BlankJapaneseTextStaysEmptyAndCountsAsPresent)
{
    // The Japanese text is the last resort, so a blank there is taken as meant: it reads as an
    // empty string and is not missing.
    const Strings ja({{u"a"_s, u"  "_s}, {u"b"_s, u"い"_s}, {u"c"_s, u" う "_s}}, u"t"_s, u"ja"_s, required, std::nullopt);
    EXPECT_EQ(ja.t(u"a"_s), QString());
    EXPECT_TRUE(ja.missing().isEmpty());
    EXPECT_EQ(ja.t(u"c"_s), u" う "_s) << "a usable text is kept untrimmed";

    const Strings fr({{u"a"_s, u"  "_s}}, u"t"_s, u"fr"_s, required, std::nullopt);
    // The same blank in French is missing, and "b" and "c" are not there at all, so the list
    // equals the required keys.
    EXPECT_EQ(fr.missing(), required);
    const Strings backed = fr.backed(ja);
    EXPECT_EQ(backed.t(u"a"_s), QString()) << "an empty Japanese text is still borrowed";
    // All three are borrowed, "a" included, though what it borrows is empty.
    EXPECT_EQ(backed.borrowed(), required);
}

TEST(StringsBacked, BackingJapaneseByItselfChangesNothing)
{
    const Strings ja({{u"a"_s, u"あ"_s}}, u"o"_s, u"ja"_s, required, std::nullopt);
    // The loader may end up with Japanese as both the catalogue and its backing. The keys it lacks
    // then stay missing and are not reported as borrowed.
    const Strings backed = ja.backed(ja);
    EXPECT_TRUE(backed.borrowed().isEmpty());
    EXPECT_EQ(backed.missing(), (QStringList{u"b"_s, u"c"_s}));
    EXPECT_EQ(backed.origin(), u"o"_s);
    EXPECT_EQ(backed.language(), u"ja"_s);
}

TEST(StringsLookup, PlaceholderCatalogueHasNothing)
{
    const Strings& p = Strings::placeholder();
    EXPECT_FALSE(p.loaded());
    EXPECT_EQ(p.origin(), u"placeholder"_s);
    EXPECT_FALSE(p.language().isEmpty());
    EXPECT_TRUE(p.values().isEmpty() && p.missing().isEmpty() && p.borrowed().isEmpty());
    EXPECT_FALSE(p.readError());
    // Before loading, a lookup gives the bare key without the missing-text marks, and fill does
    // the same.
    EXPECT_EQ(p.t(u"menu_quit"_s), u"menu_quit"_s);
    EXPECT_EQ(p.fill(u"input_count_pattern"_s, {{u"n"_s, u"3"_s}}), u"input_count_pattern"_s);
}

TEST(StringsLookup, LangNamesTheStoredWritingLanguage)
{
    // The names of the writing languages are ordinary texts of the catalogue, under a key that
    // ends in the language code.
    const QStringList keys{u"k"_s, u"writing_lang_name_en"_s, u"writing_lang_name_ja"_s};
    const Strings named({{u"k"_s, u"in {lang}, {lang}"_s}, {u"writing_lang_name_en"_s, u"English"_s}}, u"t"_s,
                        u"en"_s, keys, std::nullopt);
    const Strings unnamed({{u"k"_s, u"in {lang}"_s}}, u"t"_s, u"en"_s, keys, std::nullopt);

    // The setting is read at each lookup, not when the catalogue is built, so the same object
    // answers differently once the value is changed.
    UserDefaults::setString(writingLanguageKey, u"en"_s);
    EXPECT_EQ(named.t(u"k"_s), u"in English, English"_s);
    // Without a name for the language, the code itself is put in: "in en".
    EXPECT_EQ(unnamed.t(u"k"_s), u"in en"_s);
    UserDefaults::setString(writingLanguageKey, u"ja"_s);
    EXPECT_EQ(named.t(u"k"_s), u"in ja, ja"_s) << "a language without a name shows its code";
    // The setting is shared by the tests of this program, so it is taken away again at the end.
    UserDefaults::remove(writingLanguageKey);
}

TEST(StringsLookup, MenuTitleRaisesTheFirstLetterByTheCataloguesLanguage)
{
    const QStringList keys{u"k"_s};
    const struct
    {
        const char* language;
        const char16_t* text;
        const char16_t* title;
    } rows[] = {
        {"es", u"japonés", u"Japonés"},
        {"vi", u"tiếng Nhật", u"Tiếng Nhật"},
        {"id", u"bahasa Jepang", u"Bahasa Jepang"},
        // The rest of the text keeps its case, its later words too; a capital stays; a script
        // without case is as it is.
        {"fr", u"chinois traditionnel", u"Chinois traditionnel"},
        {"fr", u"anglais (États-Unis)", u"Anglais (États-Unis)"},
        {"de", u"Englisch", u"Englisch"},
        {"th", u"ภาษาญี่ปุ่น", u"ภาษาญี่ปุ่น"},
        // The language's own casing: a Turkish dotted i.
        {"tr", u"ingilizce", u"İngilizce"},
        // Dutch raises both letters of its ij; elsewhere the j stays.
        {"nl", u"ijslands", u"IJslands"},
        {"en", u"ijslands", u"Ijslands"},
        // A text opening with a mark raises its first letter.
        {"fr", u"« anglais »", u"« Anglais »"},
    };
    for (const auto& row : rows) {
        // The row's language belongs to the catalogue, and that is what decides the casing:
        // "ijslands" becomes "IJslands" in Dutch and "Ijslands" in English.
        const Strings s({{u"k"_s, QString::fromUtf16(row.text)}}, u"t"_s, QString::fromLatin1(row.language), keys,
                        std::nullopt);
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(s.menuTitle(u"k"_s).toStdString(), QString::fromUtf16(row.title).toStdString()) << row.language;
        EXPECT_EQ(s.t(u"k"_s), QString::fromUtf16(row.text)) << "running text keeps its case";
    }
    // A key without text reads as the lookup gives it, never with a raised first letter.
    const Strings empty({}, u"t"_s, u"es"_s, keys, std::nullopt);
    // The missing text contains the key, and raising its "k" would give a name that cannot be
    // looked up.
    EXPECT_EQ(empty.menuTitle(u"k"_s), Strings::missingText(u"k"_s));
    EXPECT_EQ(Strings::placeholder().menuTitle(u"writing_lang_name_ja"_s), u"writing_lang_name_ja"_s);
}

TEST(StringsLookup, FillResolvesPluralsThenPlaceholders)
{
    const QStringList keys{u"k"_s};
    struct Row {
        const char16_t* text;
        const char* language;
        QHash<QString, QString> vars;
        const char16_t* expected;
    };
    // The plural block goes first and may leave placeholders in the chosen branch: "{n, plural,
    // ...}" with 3 gives "3 x from {addr}", which then becomes "3 x from b". The Japanese row
    // takes "other" even for 1, and a placeholder without a value stays as written.
    const QList<Row> rows{
        {u"{n, plural, one {# piece} other {# pieces}} left", "en", {{u"n"_s, u"1"_s}}, u"1 piece left"},
        {u"{n, plural, one {# piece} other {# pieces}} left", "ja", {{u"n"_s, u"1"_s}}, u"1 pieces left"},
        {u"{n, plural, one {# x} other {# x from {addr}}}", "en", {{u"n"_s, u"3"_s}, {u"addr"_s, u"b"_s}}, u"3 x from b"},
        {u"{addr} ({n, plural, one {# email} other {# emails}})", "en",
         {{u"addr"_s, u"a@example.org"_s}, {u"n"_s, u"1"_s}}, u"a@example.org (1 email)"},
        {u"{i} of {n}", "en", {{u"i"_s, u"2"_s}, {u"n"_s, u"5"_s}}, u"2 of 5"},
        {u"{unknown} stays", "en", {{u"n"_s, u"5"_s}}, u"{unknown} stays"},
        {u"no braces", "en", {}, u"no braces"},
    };
    for (const Row& row : rows) {
        const Strings s({{u"k"_s, QString::fromUtf16(row.text)}}, u"t"_s, QString::fromLatin1(row.language), keys,
                        std::nullopt);
        EXPECT_EQ(s.fill(u"k"_s, row.vars), QString::fromUtf16(row.expected)) << QString::fromUtf16(row.text).toStdString();
    }
}

TEST(StringsLookup, FillNeverFillsAValueAgain)
{
    // A file or sender name may itself hold "{name}"; it must show as it is, in either order of
    // the map's entries.
    const QStringList keys{u"k"_s};
    // The text names {file} twice, so the test also shows that a placeholder is filled wherever it
    // occurs.
    const Strings s({{u"k"_s, u"{file}: {n} and {file}"_s}}, u"t"_s, u"en"_s, keys, std::nullopt);
    EXPECT_EQ(s.fill(u"k"_s, {{u"file"_s, u"report {n}.docx"_s}, {u"n"_s, u"7"_s}}),
              u"report {n}.docx: 7 and report {n}.docx"_s);
    // Here the value of n is itself "{file}". It must stay so between the two filled places;
    // filling the entries one after another over the whole text would turn it into "a.txt" in one
    // of the orders.
    EXPECT_EQ(s.fill(u"k"_s, {{u"n"_s, u"{file}"_s}, {u"file"_s, u"a.txt"_s}}), u"a.txt: {file} and a.txt"_s);
}

TEST(StringsLookup, FillOfAMissingKeyKeepsTheMissingText)
{
    const Strings s({}, u"t"_s, u"en"_s, {u"k"_s}, std::nullopt);
    // A value is given, but the missing text has no placeholder for it, so the marked key comes
    // back unchanged.
    EXPECT_EQ(s.fill(u"k"_s, {{u"n"_s, u"7"_s}}), u"〔copy:k〕"_s);
}

} // namespace
