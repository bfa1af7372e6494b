/*
 * Turns the engine's warning codes into copy keys, dropping codes that are not in a fixed list.
 * The result keeps the input's order and any repeated code.
 */
#include "window/WarnCopy.h"

using namespace Qt::StringLiterals;

const QStringList& WarnCopy::known()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const QStringList codes = {
        u"entity_new"_s,      u"entity_lost"_s,     u"broken"_s,          u"keitai"_s,
        u"keitai_lost"_s,     u"names_lost"_s,      u"greeting"_s,        u"length"_s,
        u"train_copy"_s,      u"points_missing"_s,  u"not_in_points"_s,   u"quotes_added"_s,
        u"empty_brackets"_s,  u"meta_line"_s,       u"num_flip"_s,        u"weekday_added"_s,
        u"kana_symbol"_s,     u"katakana_person"_s, u"typo"_s,            u"register_mixed"_s,
        u"honor_flip"_s,      u"num_vavad"_s,       u"lang_mismatch"_s,   u"lang_script_mix"_s,
        u"lang_simp_trad"_s,  u"lang_latin_word"_s, u"lang_register"_s,   u"lang_short"_s,
        u"lang_form"_s,       u"lang_notes_copy"_s, u"lang_tail"_s,
        // The engine could not save the finished rewrite in the history (a full disk).
        u"history_not_kept"_s,
    };
    return codes;
}

QStringList WarnCopy::keys(const QStringList& codes, const QString& form,
                           const std::function<bool(const QString&)>& has)
{
    QStringList out;
    const bool points = form == u"keypoints"_s;
    for (const QString& code : codes) {
        // The match is exact and case-sensitive, so "Typo" is dropped.
        if (!known().contains(code, Qt::CaseSensitive))
            continue;
        const QString key = u"warn_"_s + code;
        const QString variant = key + u"_points"_s;
        // For "keypoints", "typo" gives "warn_typo_points" if the lookup finds that key, else
        // "warn_typo". An empty lookup function is tested first, as calling it would throw, and
        // gives the plain key.
        out.append(points && has && has(variant) ? variant : key);
    }
    return out;
}
