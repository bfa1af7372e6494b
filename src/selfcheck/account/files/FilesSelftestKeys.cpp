// The copy of file rewriting: which keys exist and take a "_words" twin, how a refusal becomes a
// key, and what the real Japanese and English catalogues say with the values the rules give.
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/FileKeys.h"
#include "core/Fmt.h"
#include "core/Strings.h"
#include "core/WritingLanguage.h"
#include "files/FilesFlow.h"

using namespace Qt::StringLiterals;

namespace {

using Vars = QHash<QString, QString>;

// A count as the rows write it: grouped, plain digits when the formatter gives nothing.
QString grouped(qint64 n)
{
    const QString text = Fmt::integer(n);
    return text.isEmpty() ? QString::number(n) : text;
}

// One filled line: the catalogue has a text for the key (a borrowed one counts), no placeholder or
// missing-copy mark is left, and every value shows.
void word(const QString& code, const Strings& strings, const QString& key, const Vars& vars,
          const QStringList& shown)
{
    const QString filled = strings.fill(key, vars);
    bool sound = strings.values().contains(key) && !filled.contains(u'{') && !filled.contains(u'}')
        && !filled.contains(u'〔');
    for (const QString& value : shown)
        sound = sound && filled.contains(value);
    FilesSelftest::check(sound, u"words "_s + code + u": "_s + key + u" ("_s + filled + u")"_s);
}

// A mark other systems take in a file name too: none of the characters they refuse, no space or
// tab at either end, no "." at the end.
bool portableMark(const QString& mark)
{
    for (const QChar c : u"/\\:*?\"<>|"_s) {
        if (mark.contains(c))
            return false;
    }
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return !mark.isEmpty() && !blank(mark.front()) && !blank(mark.back()) && !mark.endsWith(u'.');
}

void languageRows(const QString& code, const Vars& parts, const Vars& both, const Vars& summary)
{
    const Strings strings = Strings::load(u"app_strings"_s, Strings::required(), code);
    word(code, strings, u"files_state_running_parts"_s, parts, {u"4"_s, u"2"_s});
    word(code, strings, u"files_state_running"_s, both, {u"2"_s, u"3"_s, u"5"_s});
    word(code, strings, u"files_done_summary_partial"_s, summary, {u"6"_s, u"3"_s, u"2"_s});
    word(code, strings, u"files_done_summary"_s, {{u"total"_s, u"6"_s}, {u"saved"_s, u"3"_s}}, {u"6"_s, u"3"_s});
    word(code, strings, u"files_pdf_cut"_s, {{u"pages"_s, grouped(400)}}, {grouped(400)});
    word(code, strings, u"files_pdf_cut"_s, {{u"pages"_s, grouped(1)}}, {});
    for (const QString& key : {u"files_state_partial"_s, u"files_out_suffix_partial"_s, u"files_quit_title"_s,
                               u"files_quit_body"_s})
        word(code, strings, key, {}, {});

    const QString notWriting = strings.t(u"files_error_not_writing_lang"_s);
    const QString langName = strings.t(u"writing_lang_name_"_s + WritingLanguage::stored());
    FilesSelftest::check(!notWriting.contains(u'{') && !notWriting.contains(u'〔') && !langName.contains(u'〔')
                             && notWriting.contains(langName),
                         u"words "_s + code + u": files_error_not_writing_lang names the writing language ("_s
                             + notWriting + u")"_s);

    // The partial copy's name must travel to other systems.
    const QString partialMark = strings.t(u"files_out_suffix_partial"_s);
    const QString wholeMark = strings.t(u"files_out_suffix"_s);
    FilesSelftest::check(partialMark != wholeMark && portableMark(partialMark),
                         u"words "_s + code + u": the partial mark differs from the whole one and is safe in a file name ("_s
                             + partialMark + u")"_s);
}

} // namespace

void FilesSelftest::keysTable()
{
    check(FileKeys::unitForm(u"files_confirm_body"_s, u"words"_s) == u"files_confirm_body_words"_s
              && FileKeys::unitForm(u"files_confirm_body"_s, u"chars"_s) == u"files_confirm_body"_s
              && FileKeys::unitForm(u"files_done_summary"_s, u"words"_s) == u"files_done_summary"_s,
          u"keys: a line that names the unit has its _words twin, the others have none"_s);

    bool twins = true;
    for (const QString& key : FileKeys::unitKeys())
        twins = twins && FileKeys::all().contains(key + u"_words"_s);
    check(twins, u"keys: every twin is asked for"_s);

    bool required = true;
    for (const QString& key : FileKeys::all())
        required = required && Strings::required().contains(key);
    check(required, u"keys: every key is in Strings.required"_s);

    check(FilesFlow::errorKey(u"busy"_s) == u"status_busy"_s
              && FilesFlow::errorKey(std::nullopt) == u"status_error_generic"_s
              && FilesFlow::errorKey(u"files_error_too_many"_s) == u"files_error_too_many"_s
              && Strings::required().contains(u"status_busy"_s),
          u"keys: the contract's busy is status_busy (as the Windows app), none is the generic one, the rest are as they come"_s);
}

void FilesSelftest::wordsTable(const QHash<QString, QString>& parts, const QHash<QString, QString>& both,
                               const QHash<QString, QString>& summary)
{
    for (const QString& code : {u"ja"_s, u"en"_s})
        languageRows(code, parts, both, summary);

    const Strings en = Strings::load(u"app_strings"_s, Strings::required(), u"en"_s);
    const QString one = en.fill(u"files_pdf_cut"_s, {{u"pages"_s, u"1"_s}});
    const QString many = en.fill(u"files_pdf_cut"_s, {{u"pages"_s, u"400"_s}});
    check(!one.contains(u"1 pages"_s) && many.contains(u"400 pages"_s),
          u"words en: files_pdf_cut takes the plural form ("_s + one + u" / "_s + many + u")"_s);
}
