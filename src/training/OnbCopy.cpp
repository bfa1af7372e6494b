/*
 * Defines which text keys the training catalogue must contain and sorts real gaps from tolerated
 * ones. The required list starts from a handwritten block for the screens and is extended with the
 * key lists GuideRules derives from its tables, so a change to a use or an enabled upload source
 * reaches it without an edit here. A caller that has found keys missing passes them through
 * unexpectedMissing(), which drops those in the pending set. The lists are built on first use and
 * then shared by reference, so callers see the same contents throughout a run.
 */
#include "training/GuideRules.h"
#include "training/OnbCopy.h"

using namespace Qt::StringLiterals;

namespace {

// These keys are typed out by hand and nothing here ties them to the code that looks them up. The
// guide_step_ and guide_step_state_ entries have to match what GuideRules::nameKey and
// GuideRules::wordKey return. The use_label_ and register_hint_ entries repeat the ids of
// GuideRules::useGuides(), so a new use gets its collect and reason keys automatically but needs
// its own entries added here. The _words entries are separate keys, and each is required in
// addition to its plain counterpart.
const QStringList& onboardingKeys()
{
    static const QStringList keys{
        u"intro_h1"_s,
        u"intro_lead"_s,
        u"use_prompt"_s,
        u"use_hint"_s,
        u"use_len_suffix"_s,
        u"use_note"_s,
        u"warmup_h1"_s,
        u"warmup_lead"_s,
        u"task_h1_pattern"_s,
        u"task_lead_pattern"_s,
        u"scene_pattern"_s,
        u"hint_material_order"_s,
        u"swap_confirm"_s,
        u"textarea_placeholder"_s,
        u"count_pattern"_s,
        u"count_remaining_pattern"_s,
        u"count_ok_suffix"_s,
        u"next_button"_s,
        u"milestone_pattern"_s,
        u"status_chars_pattern"_s,
        u"status_pieces_pattern"_s,
        u"status_minutes_pattern"_s,
        u"done_h1"_s,
        u"done_lead_pattern"_s,
        u"privacy_line"_s,
        u"route_prompt"_s,
        u"route_write_title"_s,
        u"route_write_desc"_s,
        u"route_upload_title"_s,
        u"route_upload_desc"_s,
        u"route_note"_s,
        u"upload_h1"_s,
        u"upload_lead"_s,
        u"upload_own_only"_s,
        u"upload_drop_hint"_s,
        u"upload_choose_button"_s,
        u"upload_formats"_s,
        u"upload_mail_hint"_s,
        u"upload_paste_label"_s,
        u"upload_paste_item"_s,
        u"upload_paste_placeholder"_s,
        u"upload_paste_button"_s,
        u"upload_file_pattern"_s,
        u"upload_file_error_unsupported"_s,
        u"upload_file_error_unreadable"_s,
        u"upload_file_error_too_large"_s,
        u"upload_remove_button"_s,
        u"upload_senders_prompt"_s,
        u"upload_sender_pattern"_s,
        u"upload_count_pattern"_s,
        u"upload_need_more_pattern"_s,
        u"upload_ready"_s,
        u"upload_ready_more_pattern"_s,
        u"upload_full_ready"_s,
        u"upload_excluded_title"_s,
        u"upload_ex_short_pattern"_s,
        u"upload_ex_not_ja_pattern"_s,
        u"upload_ex_dup_pattern"_s,
        u"upload_ex_sender_pattern"_s,
        u"upload_ex_over_cap_pattern"_s,
        u"upload_boiler_pattern"_s,
        u"upload_boiler_lines_pattern"_s,
        u"upload_privacy_note"_s,
        u"upload_reading"_s,
        u"upload_start_button"_s,
        u"upload_use_stored"_s,
        u"upload_use_stored_note"_s,
        u"intro_lead_app"_s,
        u"privacy_line_app"_s,
        u"guide_blocked_policy_consent"_s,
        u"guide_blocked_heading"_s,
        u"guide_blocked_job_busy"_s,
        u"guide_blocked_other"_s,
        u"guide_recheck"_s,
        u"guide_no_answer"_s,
        u"onb_use_line_pattern"_s,
        u"upload_mix_note"_s,
        u"use_badge_held"_s,
        u"guide_step_use"_s,
        u"guide_step_prepare"_s,
        u"guide_step_train"_s,
        u"guide_step_state_done"_s,
        u"guide_step_state_current"_s,
        u"guide_step_state_upcoming"_s,
        u"guide_progress_upload_pattern"_s,
        u"guide_progress_upload_pattern_words"_s,
        u"onb_back_button"_s,
        u"onb_start_over_button"_s,
        u"onb_reconnect_button"_s,
        u"onb_signin_needed"_s,
        u"onb_signin_button"_s,
        u"training_failed_h1"_s,
        u"training_add_writing_button"_s,
        u"guide_step_state_failed"_s,
        u"upload_need_more_than_last"_s,
        u"use_label_work_mail"_s,
        u"use_label_work_doc"_s,
        u"use_label_blog"_s,
        u"use_label_sns"_s,
        u"use_label_essay"_s,
        u"use_label_paper"_s,
        u"use_label_article"_s,
        u"swap_button"_s,
        u"swap_note"_s,
        u"register_hint_work_mail"_s,
        u"register_hint_work_doc"_s,
        u"register_hint_blog"_s,
        u"register_hint_sns"_s,
        u"register_hint_essay"_s,
        u"register_hint_paper"_s,
        u"register_hint_article"_s,
        u"register_hint_default"_s,
        u"use_len_suffix_words"_s,
        u"task_lead_pattern_words"_s,
        u"count_pattern_words"_s,
        u"count_remaining_pattern_words"_s,
        u"milestone_pattern_words"_s,
        u"status_chars_pattern_words"_s,
        u"done_lead_pattern_words"_s,
        u"resume_notice_pattern_words"_s,
        u"route_write_desc_words"_s,
        u"route_upload_desc_words"_s,
        u"upload_file_pattern_words"_s,
        u"upload_count_pattern_words"_s,
        u"upload_need_more_pattern_words"_s,
        u"upload_ready_more_pattern_words"_s,
        u"upload_ex_over_cap_pattern_words"_s,
        u"upload_boiler_pattern_words"_s,
        u"upload_ex_not_lang_pattern"_s,
        u"upload_masked_pattern"_s,
        u"upload_masked_none"_s,
        u"upload_masked_view"_s,
        u"upload_masked_note"_s,
        u"upload_masked_title"_s,
        u"upload_masked_intro"_s,
        u"upload_masked_kind_name"_s,
        u"upload_masked_kind_company"_s,
        u"upload_masked_count_pattern"_s,
        u"upload_masked_keep"_s,
        u"upload_masked_unkeep"_s,
        u"upload_masked_kept"_s,
        u"upload_masked_more_pattern"_s,
        u"upload_masked_stored_note"_s,
        u"upload_masked_close"_s,
        u"upload_words_title"_s,
        u"upload_words_hint"_s,
        u"upload_words_placeholder"_s,
        u"upload_words_count_pattern"_s,
        u"upload_words_add"_s,
        u"upload_words_remove"_s,
        u"upload_words_none"_s,
        u"upload_file_error_no_text"_s,
        u"upload_file_error_pdf_vertical"_s,
        u"upload_note_mbox_capped_pattern"_s,
    };
    return keys;
}

} // namespace

const QStringList& OnbCopy::required()
{
    // Copies the handwritten block first, since that list is a shared constant, and appends to the
    // copy. GuideRules adds 15 keys for the seven uses (one fixed, two per use), 44 for the upload
    // sources and 2 for another use, 61 in total. Nothing removes duplicates, so a key added to
    // the block above that GuideRules also supplies would be listed twice.
    static const QStringList keys = [] {
        QStringList list = onboardingKeys();
        list.append(GuideRules::useGuideKeys());
        list.append(GuideRules::sourceKeys());
        list.append(GuideRules::anotherUseKeys());
        return list;
    }();
    return keys;
}

const QSet<QString>& OnbCopy::pendingCopyKeys()
{
    // While this set is empty, each missing key counts as unexpected. Adding a key here leaves it
    // in required(); it only stops unexpectedMissing() from passing it on, so it should go again
    // once the catalogue has the text.
    static const QSet<QString> keys;
    return keys;
}

QStringList OnbCopy::unexpectedMissing(const QStringList& missing)
{
    // Filters without sorting or merging, so a key given twice comes back twice. With nothing
    // pending, {intro_h1, use_hint} is returned whole; were use_hint pending, only intro_h1 would
    // remain. An empty result means that no gap needs attention.
    QStringList unexpected;
    for (const QString& key : missing) {
        if (!pendingCopyKeys().contains(key))
            unexpected.append(key);
    }
    return unexpected;
}
