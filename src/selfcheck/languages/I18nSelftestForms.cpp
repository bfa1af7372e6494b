/*
 * Checks the choice between the two answer forms, "keypoints" and "draft", and the copy that
 * depends on it. checkInputForm() runs a table through InputForm::effective() and then looks at
 * the four texts of the switch. checkWarnForm() asks WarnCopy::keys() which line belongs to a
 * warning in each form and checks those lines in the loaded catalogue. Both load the application's
 * catalogue in the current language, so a run covers the copy of one language only.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/InputForm.h"
#include "core/NativeLog.h"
#include "core/Strings.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"
#include "window/WarnCopy.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// One call of InputForm::effective(): the first four fields are its arguments in order, and an
// unset one means that no value was given. The reason is printed when the row fails.
struct FormRow
{
    std::optional<QString> forced;
    bool offered = false;
    std::optional<QString> chosen;
    std::optional<QString> status;
    QString expected;
    QString reason;
};

QList<FormRow> formRows()
{
    const QString points = u"keypoints"_s;
    const QString draft = u"draft"_s;
    const QString bogus = u"bogus"_s;
    // Read together, the rows fix an order of precedence: a known forced form, then a known pick
    // if switching is offered, then a known form from the server, then "draft". In the row with
    // draft forced, points picked and points from the server, the answer is draft. An unknown name
    // at any step counts as if nothing had been given there.
    return {
        {std::nullopt, true, std::nullopt, points, points, u"never chosen: the server's default form"_s},
        {std::nullopt, true, draft, points, draft, u"the person's pick wins where the screen may switch"_s},
        {std::nullopt, true, points, draft, points, u"and when the server's default is the other way"_s},
        {std::nullopt, false, draft, points, points, u"the server's alone where the screen may not switch"_s},
        {std::nullopt, true, std::nullopt, std::nullopt, draft, u"an older server sends no form: drafts"_s},
        {std::nullopt, true, std::nullopt, bogus, draft, u"a server's unknown form: drafts"_s},
        {std::nullopt, true, bogus, points, points, u"an unknown pick is ignored"_s},
        {draft, true, points, points, draft, u"--input-form wins over everything"_s},
        {bogus, true, draft, points, draft, u"an unknown --input-form is ignored"_s},
    };
}

} // namespace

QStringList I18nSelftest::checkInputForm()
{
    CheckList list;
    const QList<FormRow> rows = formRows();
    for (const FormRow& row : rows) {
        const QString got = InputForm::effective(row.forced, row.offered, row.chosen, row.status);
        list.check(got == row.expected, u"input form: "_s + row.reason + u": "_s + got + u", not "_s + row.expected);
    }
    // The comparison depends on order, so swapping the two forms fails even though both are still
    // present.
    list.check(InputForm::forms() == QStringList{u"keypoints"_s, u"draft"_s},
               u"input form: the switch's order is "_s + CheckText::list(InputForm::forms()));
    // The switch's title and one-line description of each form, as the loaded catalogue reads
    // them: four texts of their own, none of them missing.
    const Strings strings = Strings::load(u"app_strings"_s, Strings::required(), AppLanguage::current());
    const QStringList switchKeys{u"input_form_choice_points"_s, u"input_form_hint_points"_s,
                                 u"input_form_choice_draft"_s, u"input_form_hint_draft"_s};
    QSet<QString> texts;
    bool allThere = true;
    for (const QString& key : switchKeys) {
        // Read from the raw values and not through t(), which answers a missing key with a visible
        // mark that would pass as a text. A key that is not there gives an empty string here.
        const QString text = strings.values().value(key).trimmed();
        allThere = allThere && !text.isEmpty();
        texts.insert(text);
    }
    // The set drops duplicates, so it reaches four entries only if all four texts differ.
    list.check(allThere && texts.size() == switchKeys.size(),
               u"input form: the two ways do not each have their own title and line"_s);
    NativeLog::write(prefix + u"input form "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s) + u" ("_s
                     + QString::number(rows.size()) + u" rows)"_s);
    return list.failures();
}

// For the warning "lang_form", the draft form must choose the plain key and the key-point form the
// one ending in "_points".
QStringList I18nSelftest::checkWarnForm()
{
    CheckList list;
    const Strings strings = Strings::load(u"app_strings"_s, Strings::required(), AppLanguage::current());
    // Holds a reference to the catalogue above and answers whether a key has an entry at all, not
    // whether its text is any good.
    const auto has = [&strings](const QString& key) { return strings.values().contains(key); };

    const QString code = u"lang_form"_s;
    const QString draftKey = u"warn_lang_form"_s;
    const QString pointsKey = u"warn_lang_form_points"_s;
    const QStringList points = WarnCopy::keys({code}, u"keypoints"_s, has);
    list.check(points == QStringList{pointsKey}, u"warn: key-point form reads "_s + CheckText::list(points));
    const QStringList draft = WarnCopy::keys({code}, u"draft"_s, has);
    list.check(draft == QStringList{draftKey}, u"warn: draft form reads "_s + CheckText::list(draft));
    for (const QString& key : {draftKey, pointsKey}) {
        list.check(has(key), u"warn: "_s + key + u" is missing"_s);
        // A line lent by the Japanese catalogue can still be read, so a missing translation has to
        // be looked for separately.
        list.check(!strings.borrowed().contains(key), u"warn: "_s + key + u" is borrowed from ja"_s);
    }
    list.check(strings.t(draftKey) != strings.t(pointsKey), u"warn: the two forms read the same line"_s);
    // The name without a line comes first on purpose: it must be dropped without taking the known
    // name after it along.
    const QStringList withUnknown = WarnCopy::keys({u"notes_copy_ja"_s, code}, u"keypoints"_s, has);
    list.check(withUnknown == QStringList{pointsKey},
               u"warn: an unknown name was not dropped: "_s + CheckText::list(withUnknown));
    NativeLog::write(prefix + u"warn forms "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s) + u" ("_s
                     + strings.language() + u")"_s);
    return list.failures();
}
