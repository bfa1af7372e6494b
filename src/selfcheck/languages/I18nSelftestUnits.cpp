/*
 * Checks Units::count against a JSON file of expected counts. readUnitCases turns the file into a
 * list, or into nothing when any part of it is malformed. checkUnits then counts each entry's
 * text, gathers mismatches in a CheckList and logs one summary line. The languages in the file
 * must match the writing languages of Units exactly, so a language added there without cases here
 * makes the check fail.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/JsonRead.h"
#include "core/NativeLog.h"
#include "core/Units.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"

#include <QJsonArray>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Missing keys need no test of their own: QJsonObject::value gives an undefined value for them,
// and isString is false for that. Extra keys are ignored.
std::optional<I18nSelftest::UnitCase> readCase(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue lang = object.value(u"lang"_s);
    const QJsonValue text = object.value(u"text"_s);
    // A JSON Boolean is no count.
    const std::optional<qint64> want = JsonRead::whole<qint64>(object.value(u"want"_s), JsonRead::Bools::Refuse);
    const QJsonValue why = object.value(u"why"_s);
    if (!lang.isString() || !text.isString() || !want || !why.isString())
        return std::nullopt;
    return I18nSelftest::UnitCase{lang.toString(), text.toString(), *want, why.toString()};
}

} // namespace

std::optional<QList<I18nSelftest::UnitCase>> I18nSelftest::readUnitCases(const QString& path)
{
    const std::optional<QJsonObject> file = readObject(path);
    if (!file)
        return std::nullopt;
    const QJsonValue cases = file->value(u"cases"_s);
    if (!cases.isArray())
        return std::nullopt;
    QList<UnitCase> out;
    const QJsonArray array = cases.toArray();
    for (const QJsonValue& value : array) {
        std::optional<UnitCase> one = readCase(value);
        // One malformed entry rejects the whole file, so a typo cannot quietly shrink the set of
        // cases. An empty array is still a valid list and fails later, on the minimum of 40.
        if (!one)
            return std::nullopt;
        out.append(std::move(*one));
    }
    return out;
}

QStringList I18nSelftest::checkUnits()
{
    CheckList list;
    const QString path = unitCasesPath();
    const std::optional<QList<UnitCase>> cases = readUnitCases(path);
    if (!cases) {
        NativeLog::write(prefix + u"units FAILED (cannot read "_s + path + u")"_s);
        list.fail(u"units: cannot read "_s + path);
        return list.failures();
    }

    std::map<QString, int> tally; // sorted by language
    for (const UnitCase& one : *cases) {
        const qsizetype got = Units::count(one.text, one.lang);
        ++tally[one.lang];
        list.check(got == one.want, u"units: "_s + one.lang + u" "_s + CheckText::debug(one.text) + u" counts "_s
                                        + QString::number(got) + u", not "_s + QString::number(one.want) + u" ("_s
                                        + one.why + u")"_s);
    }

    QStringList languages;
    QStringList tallies;
    for (const auto& [lang, count] : tally) {
        languages.append(lang);
        tallies.append(lang + u" "_s + QString::number(count));
    }
    QStringList writing = Units::writingLanguages();
    // The tally's keys come out sorted and without duplicates, so this side must be sorted too
    // before the lists are compared. With 39 cases, or one language without a case, the check
    // fails even if each count was right.
    writing.sort();
    list.check(cases->size() >= 40 && languages == writing,
               u"units: "_s + QString::number(cases->size()) + u" cases for "_s + CheckText::list(languages)
                   + u", not every writing language"_s);

    NativeLog::write(prefix + u"units "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s) + u" ("_s
                     + QString::number(cases->size()) + u" cases: "_s + tallies.join(u", "_s) + u")"_s);
    return list.failures();
}
