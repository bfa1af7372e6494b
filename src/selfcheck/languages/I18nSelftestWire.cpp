/*
 * Feeds hand-written JSON answers to the parsers for units tables, status snapshots and onboarding
 * sessions, and compares the results with the expected values field by field or as a whole. It
 * also covers the built-in units tables and the rows of the writing language picker. The three
 * check functions are independent of each other and share only the CheckList, whose failures
 * decide the one log line and the returned list.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/NativeLog.h"
#include "core/Units.h"
#include "core/UnitsTable.h"
#include "core/WritingLanguage.h"
#include "engine/answers/OnbSession.h"
#include "engine/answers/StatusSnapshot.h"
#include "selfcheck/account/AccountSelftest.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"

using namespace Qt::StringLiterals;

namespace {

// The engine's units answer for English, without "points" and "write_route".
const QString capPair = u"\"cap\": 100000"_s;
// The checks below make their variants by replacing capPair in this text, so the pair must stay in
// it literally and only once. It is also defined above this constant because its value is needed
// here during initialization.
const QString englishUnits = u"{\"lang\": \"en\", \"unit\": \"words\", \"rewrite\": {\"min\": 50, \"max\": 20000}, "
                             u"\"onb\": {\"target\": 3850, \"piece_min\": 100, \"warmup_min\": 150, \"task_min\": 180}, "
                             u"\"upload\": {\"min_any\": 3000, \"min_full\": 7000, "_s
    + capPair + u"}}"_s;

// Text that is not JSON and JSON that the parser refuses both end as nullopt, so a check on the
// result cannot tell the two apart. The two helpers below work the same way.
std::optional<UnitsTable> unitsOf(const QString& text)
{
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    return json ? UnitsTable::fromJson(*json) : std::nullopt;
}

std::optional<StatusSnapshot> statusOf(const QString& text)
{
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    return json ? StatusSnapshot::fromJson(*json) : std::nullopt;
}

std::optional<OnbSession> sessionOf(const QString& text)
{
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    return json ? OnbSession::fromJson(*json) : std::nullopt;
}

void checkUnitsTables(CheckList& list)
{
    // Without "points" the key-point limits are the rewrite limits.
    const UnitsTable full{.lang = u"en"_s, .unit = u"words"_s, .rewriteMin = 50, .rewriteMax = 20000,
                          .onbTarget = 3850, .onbPieceMin = 100, .onbWarmupMin = 150, .onbTaskMin = 180,
                          .uploadMinAny = 3000, .uploadMinFull = 7000, .uploadCap = 100000,
                          .pointsMin = 50, .pointsMax = 20000, .writeRoute = false};
    list.check(unitsOf(englishUnits) == full, u"wire: a full units table did not parse"_s);

    // A single zero limit must make the parser refuse the whole table, not just drop that field.
    QString zeroCap = englishUnits;
    zeroCap.replace(capPair, u"\"cap\": 0"_s);
    list.check(!unitsOf(zeroCap), u"wire: a units table with a zero was taken"_s);

    // Only a JSON true opens the route. The string "yes" and the number 1 must read as false, and
    // neither may make the table itself unreadable.
    const QList<std::pair<QString, bool>> writeRoutes{
        {u"true"_s, true}, {u"false"_s, false}, {u"\"yes\""_s, false}, {u"1"_s, false}};
    for (const auto& [value, expected] : writeRoutes) {
        // The flag goes in right after the cap, so it sits inside the "upload" object: {...,
        // "cap": 100000, "write_route": true}.
        const QString inserted = capPair + u", \"write_route\": "_s + value;
        QString text = englishUnits;
        text.replace(capPair, inserted);
        const std::optional<UnitsTable> read = unitsOf(text);
        // An unreadable table stays nullopt instead of becoming false. Since nullopt equals
        // neither true nor false, a parse failure cannot pass for one of the three cases that
        // expect false.
        const std::optional<bool> route = read ? std::optional<bool>(read->writeRoute) : std::nullopt;
        list.check(route == expected, u"wire: write_route "_s + inserted + u" read as "_s
                                          + CheckText::flag(route, u"nil"_s));
    }

    const std::optional<UnitsTable> closed = unitsOf(englishUnits);
    list.check(closed && !closed->writeRoute, u"wire: a table with no write_route is not closed"_s);

    // The engine's own reference tables.
    const UnitsTable englishBuiltIn{.lang = u"en"_s, .unit = u"words"_s, .rewriteMin = 24, .rewriteMax = 14000,
                                    .onbTarget = 2000, .onbPieceMin = 50, .onbWarmupMin = 75, .onbTaskMin = 90,
                                    .uploadMinAny = 8000, .uploadMinFull = 8000, .uploadCap = 100000,
                                    .pointsMin = 5, .pointsMax = 1900, .writeRoute = false};
    const UnitsTable japaneseBuiltIn{.lang = u"ja"_s, .unit = u"chars"_s, .rewriteMin = 50, .rewriteMax = 30000,
                                     .onbTarget = 2000, .onbPieceMin = 100, .onbWarmupMin = 150, .onbTaskMin = 180,
                                     .uploadMinAny = 8000, .uploadMinFull = 8000, .uploadCap = 200000,
                                     .pointsMin = 10, .pointsMax = 4000, .writeRoute = false};
    // Korean has no table of its own here: looking up "ko" must give a table equal to the Japanese
    // one.
    const bool reference = UnitsTable::builtIn(u"en"_s) == englishBuiltIn
        && UnitsTable::builtIn(u"ja"_s) == japaneseBuiltIn && UnitsTable::builtIn(u"ko"_s) == japaneseBuiltIn;
    list.check(reference, u"wire: the fallback table is not units.LIMITS"_s);
}

void checkAnswers(CheckList& list)
{
    const std::optional<StatusSnapshot> status = statusOf(
        u"{\"state\": \"ready\", \"model_ok\": true, \"lang\": \"en\", \"units\": "_s + englishUnits
        + u", \"styles\": {\"ja\": {\"sid\": \"onb-j.s130\", \"date\": \"2026-09-28\"}, "
          u"\"en\": {\"sid\": null, \"date\": null}}}"_s);
    // The "en" style has a null sid and must be left out of the map altogether, while "ja" keeps
    // its sid. contains is asked before value because value returns a default entry for a missing
    // key.
    const bool statusRight = status && status->writingLang == u"en"_s && status->units
        && status->units->unit == u"words"_s && status->styles.contains(u"ja"_s)
        && status->styles.value(u"ja"_s).sid == u"onb-j.s130"_s && !status->styles.contains(u"en"_s);
    list.check(statusRight, u"wire: status lang/styles/units read wrong"_s);

    // An answer without the language, units and styles keys must still parse. The absent parts
    // stay empty and are not filled with defaults.
    const std::optional<StatusSnapshot> older = statusOf(u"{\"state\": \"ready\", \"model_ok\": true}"_s);
    list.check(older && !older->writingLang && !older->units && older->styles.isEmpty(),
               u"wire: an older status grew fields it does not have"_s);

    const std::optional<OnbSession> english = sessionOf(
        u"{\"id\": \"onb-x\", \"pieces\": 1, \"chars\": 120, \"target\": 3850, \"lang\": \"en\", \"unit\": \"words\"}"_s);
    // Unlike a status, a session without "lang" and "unit" does get defaults: "ja" and "chars".
    const std::optional<OnbSession> plain =
        sessionOf(u"{\"id\": \"onb-y\", \"pieces\": 1, \"chars\": 120, \"target\": 3850}"_s);
    const bool sessionsRight = english && english->lang == u"en"_s && english->unit == u"words"_s && plain
        && plain->lang == u"ja"_s && plain->unit == u"chars"_s;
    list.check(sessionsRight, u"wire: a session's lang/unit read wrong"_s);
}

void checkPicker(CheckList& list)
{
    const QStringList& offered = Units::offeredWritingLanguages();
    QStringList withEnglish;
    // Builds the rows expected while English is the current language: the offered ones plus
    // English, in the order of writingLanguages. If that order were ja, en, ko and only ja were
    // offered, the result would be ja, en. An English that is already offered is not added twice.
    for (const QString& code : Units::writingLanguages()) {
        if (offered.contains(code) || code == u"en"_s)
            withEnglish.append(code);
    }
    // List comparison respects order, so rows that are right but arranged differently fail too.
    // For "ja" nothing is added, since the last condition requires it to be among the offered
    // languages.
    const bool rows = WritingLanguage::choices(u"ja"_s) == offered
        && WritingLanguage::choices(u"en"_s) == withEnglish && offered.contains(u"ja"_s);
    list.check(rows, u"wire: the picker's rows are not what this release offers"_s);
}

} // namespace

QStringList I18nSelftest::checkWritingLanguageWire()
{
    CheckList list;
    checkUnitsTables(list);
    checkAnswers(list);
    checkPicker(list);
    NativeLog::write(prefix + u"writing language wire "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s)
                     + u" (offered: "_s + Units::offeredWritingLanguages().join(u',') + u")"_s);
    return list.failures();
}
