/*
 * Keeps the copy keys in one place and maps a key to the form that fits a counting unit. The set
 * from unitKeys drives both unitForm and the tail of the list from all, so each "_words" key that
 * unitForm can build is also listed. The containers are function statics, built on the first call
 * and handed out by reference for the rest of the run.
 */
#include "core/FileKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

const QSet<QString>& FileKeys::unitKeys()
{
    static const QSet<QString> keys{u"files_confirm_body"_s, u"files_confirm_row_pattern"_s};
    return keys;
}

QString FileKeys::unitForm(const QString& key, const QString& unit)
{
    // For the unit "words", "files_confirm_body" becomes "files_confirm_body_words", while
    // "files_button" stays as it is. The suffix must stay the same as the one appended in all(),
    // or the key shown would not be a listed one.
    return unitKeys().contains(key) && unit == u"words"_s ? key + u"_words"_s : key;
}

const QSet<QString>& FileKeys::pending()
{
    static const QSet<QString> keys;
    return keys;
}

const QStringList& FileKeys::all()
{
    static const QStringList keys = [] {
        QStringList list{
            u"files_button"_s,
            u"files_pick_title"_s,
            u"files_drop_hint"_s,
            u"files_confirm_title"_s,
            u"files_confirm_body"_s,
            u"files_confirm_note_save"_s,
            u"files_confirm_note_pdf"_s,
            u"files_confirm_start"_s,
            u"files_confirm_cancel"_s,
            u"files_confirm_none_ok"_s,
            u"files_confirm_row_pattern"_s,
            u"files_state_waiting"_s,
            u"files_state_unchanged"_s,
            u"files_state_running"_s,
            u"files_state_saved"_s,
            u"files_state_failed"_s,
            u"files_state_stopped"_s,
            u"files_state_skipped"_s,
            u"files_reveal_mac"_s,
            u"files_stop"_s,
            u"files_close"_s,
            u"files_done_summary"_s,
            u"files_out_suffix"_s,
            u"files_error_unsupported"_s,
            u"files_error_unreadable"_s,
            u"files_error_too_big"_s,
            u"files_error_too_many"_s,
            u"files_error_failed"_s,
            u"files_error_save_failed"_s,
            u"files_state_partial"_s,
            u"files_out_suffix_partial"_s,
            u"files_done_summary_partial"_s,
            u"files_quit_title"_s,
            u"files_quit_body"_s,
            u"files_pdf_cut"_s,
            u"files_error_not_writing_lang"_s,
            u"files_state_running_parts"_s,
            u"files_state_not_written"_s,
            u"files_kept_paragraphs"_s,
            u"files_out_encoding"_s,
        };
        QStringList twins(unitKeys().begin(), unitKeys().end());
        // A QSet has no dependable iteration order, so without the sort the twins could change
        // places from run to run.
        std::sort(twins.begin(), twins.end());
        for (const QString& key : std::as_const(twins))
            list.append(key + u"_words"_s);
        return list;
    }();
    return keys;
}
