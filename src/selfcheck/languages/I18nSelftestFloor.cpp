/*
 * Checks that the notes about the least writing are in each language's bundled catalogue and carry
 * exactly the placeholders the application fills. For each language the catalogue is read straight
 * from its JSON file, so no fallback can hide an untranslated line. Each key of the table, and its
 * "_words" form where there is one, is scanned for names in braces, and the result is compared
 * with the table's list.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The notes about the least writing a training takes, and the placeholders the application
// fills into each.
struct FloorKey
{
    QString key;
    // Must be written in sorted order, because placeholdersOf() sorts its result and the two lists
    // are compared element by element.
    QStringList placeholders; // sorted
    // Whether the key followed by "_words" must exist too, with the same placeholders.
    bool wordsVariant = true;
};

const QList<FloorKey>& floorKeys()
{
    static const QList<FloorKey> table{
        {u"upload_floor_note"_s, {u"min_any"_s}},
        {u"upload_short_note"_s, {u"min_any"_s, u"remaining"_s}},
        {u"upload_too_little"_s, {u"min_any"_s}},
        {u"upload_too_little_plain"_s, {}},
        {u"route_upload_desc_floor"_s, {u"min_any"_s}},
        {u"upload_write_route_closed_note"_s, {u"min_any"_s}},
        {u"intro_lead_app_upload_only"_s, {}, false},
    };
    return table;
}

// Every name between a "{" and the next "}"; an unclosed "{" gives "<open>" and ends the scan.
QStringList placeholdersOf(const QString& text)
{
    // "{remaining} of {min_any}, {min_any}" gives [min_any, remaining]: order and repetition in a
    // translation do not matter, only which names occur.
    QStringList names;
    qsizetype at = 0;
    while ((at = text.indexOf(u'{', at)) >= 0) {
        const qsizetype close = text.indexOf(u'}', at + 1);
        if (close < 0) {
            // No row of the table lists this name, so a text with an unclosed brace fails the
            // comparison.
            names.append(u"<open>"_s);
            break;
        }
        names.append(text.mid(at + 1, close - at - 1));
        at = close + 1;
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

// The bundle's own catalogue, never the development copy.
std::optional<QJsonObject> bundledCatalogue(const QString& code)
{
    const std::optional<QString> path = AppPaths::mainBundle().resource(u"app_strings."_s + code, u"json"_s);
    // An unreadable file and an absent one both give none, and the caller reports them with the
    // same message.
    return path ? I18nSelftest::readObject(*path) : std::nullopt;
}

} // namespace

QStringList I18nSelftest::checkFloorCopy()
{
    CheckList list;
    // Counts only texts that were found. Six keys with two forms and one with a single form make
    // 13 for a complete language.
    int lines = 0;
    for (const QString& code : AppLanguage::available()) {
        const std::optional<QJsonObject> catalogue = bundledCatalogue(code);
        if (!catalogue) {
            list.fail(u"floor copy: app_strings."_s + code + u" is not in the bundle"_s);
            continue;
        }
        for (const FloorKey& floor : floorKeys()) {
            QStringList candidates{floor.key};
            if (floor.wordsVariant)
                candidates.append(floor.key + u"_words"_s);
            for (const QString& candidate : candidates) {
                const QJsonValue value = catalogue->value(candidate);
                // An absent key yields an undefined value, which is no string, so absent, wrongly
                // typed and empty texts all end here.
                if (!value.isString() || value.toString().isEmpty()) {
                    list.fail(u"floor copy: "_s + code + u" has no "_s + candidate);
                    continue;
                }
                ++lines;
                const QStringList found = placeholdersOf(value.toString());
                list.check(found == floor.placeholders, u"floor copy: "_s + code + u" "_s + candidate + u" has slots "_s
                                                     + CheckText::list(found) + u", not "_s
                                                     + CheckText::list(floor.placeholders));
            }
        }
    }
    NativeLog::write(prefix + u"floor copy "_s + QString::number(lines) + u" lines in "_s
                     + QString::number(AppLanguage::available().size()) + u" languages "_s
                     + (list.count() == 0 ? u"ok"_s : u"FAILED"_s));
    return list.failures();
}
