/*
 * Checks how a catalogue falls back to Japanese and what this process really loaded.
 * checkFallback() builds small catalogues in memory, joins them with backed() and compares the
 * texts and the borrowed and missing lists with known answers. checkThisRun() loads the two real
 * catalogues for the language resolved at start, passes each through report(), and then compares
 * single values with the expectations from Boot. The fallback table needs no files, so a failure
 * there points at the merge itself and not at a translation.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/Boot.h"
#include "core/FileKeys.h"
#include "core/NativeLog.h"
#include "core/Strings.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"
#include "training/OnbCopy.h"

using namespace Qt::StringLiterals;

namespace {

const QString japanese = u"ja"_s;

// Builds a catalogue that stands alone: the last constructor argument stays unset, and a second
// catalogue comes in only through backed().
Strings catalogue(const QHash<QString, QString>& raw, const QString& origin, const QString& language,
                  const QStringList& required)
{
    return Strings(raw, origin, language, required, std::nullopt);
}

// What this process loaded of one catalogue, with the keys whose absence is tolerated.
struct Loaded
{
    QString tag;
    // A reference, so the catalogue must outlive this object; checkThisRun() passes a temporary
    // Loaded that lives only for the call to report().
    const Strings& strings;
    // The missing keys that count as failures. The log line in report() prints the size of the
    // full missing list, which can be larger.
    QStringList unexpectedMissing;
};

// Logs the state of one catalogue and fails it when it did not load or lacks a key it may not
// lack. Borrowed keys are only logged, except in a Japanese catalogue.
void report(const Loaded& loaded, CheckList& list)
{
    const Strings& s = loaded.strings;
    NativeLog::write(I18nSelftest::prefix + loaded.tag + u" lang="_s + s.language() + u" missing="_s
                     + QString::number(s.missing().size()) + u" borrowed="_s + QString::number(s.borrowed().size())
                     + u" origin="_s + s.origin());
    list.check(s.loaded(), loaded.tag + u" copy did not load"_s);
    if (!loaded.unexpectedMissing.isEmpty())
        list.fail(loaded.tag + u" copy is missing: "_s + loaded.unexpectedMissing.join(u','));
    if (!s.borrowed().isEmpty()) {
        NativeLog::write(I18nSelftest::prefix + loaded.tag + u" borrowed from "_s + japanese + u": "_s
                         + s.borrowed().join(u','));
    }
    // Japanese is the catalogue the others borrow from, so a borrowed key there means that it was
    // backed by something else.
    list.check(s.language() != japanese || s.borrowed().isEmpty(),
               loaded.tag + u" copy is "_s + japanese + u" and still borrowed"_s);
}

} // namespace

// Each key stands for one case: "have" is in both catalogues, "borrow" only in Japanese, "blank"
// is just spaces in English, and "nobody" is in neither. "gone" has a pair of catalogues to
// itself, where it is present but empty in both.
QStringList I18nSelftest::checkFallback()
{
    CheckList list;
    const QString have = u"have"_s;
    const QString borrow = u"borrow"_s;
    const QString blank = u"blank"_s;
    const QString nobody = u"nobody"_s;
    const QString gone = u"gone"_s;
    const QStringList required{have, borrow, blank, nobody};

    const Strings english = catalogue({{have, u"have-en"_s}, {blank, u"   "_s}}, u"test:en"_s, u"en"_s, required);
    const Strings ja = catalogue({{have, u"have-ja"_s}, {borrow, u"borrow-ja"_s}, {blank, u"blank-ja"_s}},
                                 u"test:ja"_s, japanese, required);
    const Strings merged = english.backed(ja);

    list.check(merged.t(have) == u"have-en"_s, u"a translated key was overwritten: "_s + merged.t(have));
    list.check(merged.t(borrow) == u"borrow-ja"_s, u"a missing key did not fall back to ja: "_s + merged.t(borrow));
    list.check(merged.t(blank) == u"blank-ja"_s, u"a blank key did not fall back to ja: "_s + merged.t(blank));

    // A line emptied in Japanese must read as empty text and not as the mark for a missing key.
    // This differs from "blank" above, where Japanese has a text to lend.
    const Strings emptyJa = catalogue({{gone, QString()}}, u"test:ja"_s, japanese, {gone});
    const Strings emptyEn = catalogue({{gone, QString()}}, u"test:en"_s, u"en"_s, {gone});
    const Strings emptyMerged = emptyEn.backed(emptyJa);
    list.check(emptyJa.t(gone).isEmpty() && emptyMerged.t(gone).isEmpty(),
               u"an emptied Japanese line is not empty: ja "_s + CheckText::quoted(emptyJa.t(gone)) + u" en "_s
                   + CheckText::quoted(emptyMerged.t(gone)));

    list.check(merged.t(nobody) == Strings::missingText(nobody),
               u"a key nobody has is not 〔copy:…〕: "_s + merged.t(nobody));
    // List equality depends on order, so the borrowed keys must also come out in the order of the
    // required list: "borrow" before "blank".
    list.check(merged.borrowed() == QStringList{borrow, blank},
               u"borrowed is "_s + CheckText::list(merged.borrowed()) + u", expected [borrow, blank]"_s);
    list.check(merged.missing() == QStringList{nobody},
               u"missing is "_s + CheckText::list(merged.missing()) + u", expected [nobody]"_s);
    // Two of the merged texts came from Japanese, yet the language and origin must stay those of
    // the catalogue that was backed.
    list.check(merged.language() == u"en"_s && merged.origin() == u"test:en"_s,
               u"the merge changed where the copy came from: "_s + merged.language() + u"/"_s + merged.origin());
    // Backing Japanese with itself must borrow nothing and leave "nobody" missing, or the Japanese
    // run would fail the borrowed check in report().
    const Strings jaByItself = ja.backed(ja);
    list.check(jaByItself.borrowed().isEmpty() && jaByItself.missing() == QStringList{nobody},
               u"ja backed by ja: borrowed="_s + CheckText::list(jaByItself.borrowed()) + u" missing="_s
                   + CheckText::list(jaByItself.missing()));

    NativeLog::write(prefix + u"fallback table "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s));
    return list.failures();
}

QStringList I18nSelftest::checkThisRun()
{
    CheckList list;
    const AppLanguage::Resolution& resolution = AppLanguage::currentResolution();
    NativeLog::write(prefix + resolution.logLine());

    // Both catalogues are asked for the same code, but each reports its own language, which is why
    // the expectations below tell "lang", "copylang" and "onblang" apart.
    const Strings appStrings = Strings::load(u"app_strings"_s, Strings::required(), resolution.code);
    const Strings onbCopy = Strings::load(u"onboarding_page"_s, OnbCopy::required(), resolution.code);

    QStringList appUnexpected;
    // Keys listed as pending may be absent without failing the run; the other missing keys are
    // handed to report() as unexpected.
    for (const QString& key : appStrings.missing()) {
        if (!FileKeys::pending().contains(key))
            appUnexpected.append(key);
    }
    report({u"app"_s, appStrings, appUnexpected}, list);
    report({u"onb"_s, onbCopy, OnbCopy::unexpectedMissing(onbCopy.missing())}, list);

    for (const QString& key : {u"app_title"_s, u"rewrite_button"_s, u"tab_rewrite"_s})
        NativeLog::write(prefix + u"app["_s + key + u"]="_s + CheckText::quoted(appStrings.t(key)));
    for (const QString& key : {u"next_button"_s, u"privacy_line"_s})
        NativeLog::write(prefix + u"onb["_s + key + u"]="_s + CheckText::quoted(onbCopy.t(key)));

    const QString onbMark = u"onb:"_s;
    // The reserved names are tried first, then the "onb:" mark, and whatever is left is read as a
    // key of the application's catalogue. "onb:next_button" loses its four leading characters and
    // is looked up as "next_button". An application key spelled like a reserved name, such as
    // "lang", cannot be reached from here.
    for (const auto& [key, expected] : Boot::i18nExpectations()) {
        QString actual;
        if (key == u"lang"_s)
            actual = resolution.code;
        else if (key == u"rule"_s)
            actual = resolution.rule;
        else if (key == u"copylang"_s)
            actual = appStrings.language();
        else if (key == u"onblang"_s)
            actual = onbCopy.language();
        else if (key == u"missing"_s)
            actual = QString::number(appStrings.missing().size());
        else if (key == u"borrowed"_s)
            actual = QString::number(appStrings.borrowed().size());
        else if (key.startsWith(onbMark))
            actual = onbCopy.t(key.sliced(onbMark.size()));
        else
            actual = appStrings.t(key);
        // Everything is compared as text, counts included, so an expected count must be written as
        // plain digits, such as "0".
        if (actual == expected) {
            NativeLog::write(prefix + u"expect "_s + key + u"="_s + CheckText::quoted(expected) + u" ok"_s);
        } else {
            list.fail(key + u" is "_s + CheckText::quoted(actual) + u", expected "_s + CheckText::quoted(expected));
        }
    }
    return list.failures();
}
