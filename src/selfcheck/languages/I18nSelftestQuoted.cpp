/*
 * Checks in each available language that a note telling the person to press a button names it with
 * the label the button really has. Note and label come from the same loaded catalogue, so
 * rewording a button without its note fails. No-break spaces in the note are turned into plain
 * ones before the search.
 */
#include "selfcheck/languages/I18nSelftest.h"

#include "core/AppLanguage.h"
#include "core/NativeLog.h"
#include "core/Strings.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/CheckText.h"

using namespace Qt::StringLiterals;

namespace {

// Notes that tell the person to press a button, and the buttons they name.
struct QuotedName
{
    // Both fields hold catalogue keys, not texts; the wording is looked up for each language.
    QString note;
    QStringList buttons;
};

// A note that names a further button needs that button's key added to its row, as nothing here
// finds such mentions by itself.
const QList<QuotedName>& quotedNames()
{
    static const QList<QuotedName> table{
        {u"ax_permission_body"_s, {u"ax_permission_open"_s}},
        {u"status_error_no_profile"_s, {u"tab_onboarding"_s}},
        {u"status_error_no_vavad_lang_pattern"_s, {u"tab_onboarding"_s}},
        {u"signin_lead"_s, {u"signin_browser_button"_s}},
        {u"ai_connect_intro"_s, {u"rewrite_button"_s}},
        {u"ai_connect_claude_hint"_s, {u"ai_connect_claude_button"_s}},
        {u"kp_replace_note"_s, {u"kp_replace_button"_s}},
    };
    return table;
}

} // namespace

QStringList I18nSelftest::checkQuotedNames()
{
    CheckList list;
    for (const QString& code : AppLanguage::available()) {
        const Strings strings = Strings::load(u"app_strings"_s, Strings::required(), code);
        for (const QuotedName& pair : quotedNames()) {
            // A translation may keep a label's words together with no-break spaces.
            const QString note = strings.t(pair.note).replace(QChar(0x00A0), u' ');
            for (const QString& button : pair.buttons) {
                const QString label = strings.t(button);
                // The label must occur in the note letter for letter, case included, so an
                // inflected or recapitalised form fails.
                list.check(note.contains(label), u"quoted: "_s + code + u" "_s + pair.note + u" does not quote "_s
                                                     + button + u" "_s + CheckText::quoted(label));
            }
        }
    }
    NativeLog::write(prefix + u"quoted names "_s + (list.count() == 0 ? u"ok"_s : u"FAILED"_s) + u" ("_s
                     + QString::number(AppLanguage::available().size()) + u" languages)"_s);
    return list.failures();
}
