/*
 * Turns the model's state into the one status line and tells which error, if any, that line stands
 * for. The sources are tried in a fixed order: a temporary override, a fatal problem, the progress
 * of a run in parts, then the engine's last status. statusErrorKey() follows the same order for
 * the override, the fatal key and the engine error, and statusLineReopensSignIn() builds on its
 * answer. The methods only read the model, so the line is worked out anew at each call.
 */
#include "model/AppModel.h"

#include "core/Fmt.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int secondsPerMinute = 60;

// The text of an engine state without an error, progress or override.
QString stateText(const StatusSnapshot& s, const Strings& strings)
{
    if (s.state == u"busy"_s)
        return strings.t(u"status_busy"_s);
    if (s.state == u"ready"_s) {
        const QString date = Fmt::vavadDate(s.ckptDate);
        // Without a trained style there is no date to name: plain "Ready", not "Ready (style of )".
        if (date.isEmpty() && strings.values().contains(u"status_ready"_s))
            return strings.t(u"status_ready"_s);
        // Also reached with an empty date when the catalogue has no status_ready text.
        return strings.fill(u"status_ready_pattern"_s, {{u"date"_s, date}});
    }
    if (s.state == u"loading"_s && s.stage) {
        if (*s.stage == u"check_files"_s)
            return strings.t(u"status_checking"_s);
        if (*s.stage == u"load_model"_s || *s.stage == u"apply_vavad"_s)
            return strings.t(u"status_loading_vavad"_s);
        if (*s.stage == u"warmup"_s)
            return strings.t(u"status_warming"_s);
    }
    // Catches what is left: an idle engine, an unknown state, and loading with no stage or an
    // unlisted one.
    return strings.t(u"status_starting"_s);
}

} // namespace

// Call only with m_fatalKey set, as statusLine() does: the key is read without a check at the end.
QString AppModel::fatalText() const
{
    // A development engine is the developer's to put in place, not the installation's: the line
    // names the file that is missing instead of asking for the app to be installed again.
    const bool development = m_backend && m_backend->layout().kind == ServerLayout::Kind::Development;
    if (development && m_fatalKey == u"status_error_model_missing"_s && m_fatalDetail)
        return m_strings.fill(u"status_error_engine_file_missing_pattern"_s, {{u"path"_s, *m_fatalDetail}});
    return m_strings.t(*m_fatalKey);
}

QString AppModel::statusLine() const
{
    if (m_statusOverrideKey)
        return m_strings.t(*m_statusOverrideKey);
    if (m_fatalKey)
        return fatalText();
    // Part 2 of 5 with 180 seconds left fills i with 2, n with 5 and min with 3. A run in a single
    // part falls through to the engine's status.
    if (const Running* running = m_result.busy(); running && running->chunks >= 2) {
        QHash<QString, QString> vars{{u"i"_s, QString::number(running->chunk)},
                                     {u"n"_s, QString::number(running->chunks)}};
        if (!running->etaSec)
            return m_strings.fill(u"progress_chunks_pattern"_s, vars);
        vars.insert(u"min"_s, QString::number(*running->etaSec / secondsPerMinute));
        return m_strings.fill(u"progress_chunks_eta_pattern"_s, vars);
    }
    // Before the first status there is no state to read.
    if (!m_status)
        return m_strings.t(u"status_starting"_s);
    if (m_status->state == u"error"_s) {
        const QString key = m_status->errorKey.value_or(u"status_error_generic"_s);
        // The text that names the writing language is used only if the catalogue has it; otherwise
        // the plain text of the key is shown.
        if (key == u"status_error_no_profile"_s && m_strings.values().contains(u"status_error_no_vavad_lang_pattern"_s))
            return m_strings.fill(u"status_error_no_vavad_lang_pattern"_s,
                                  {{u"lang"_s, m_strings.t(u"writing_lang_name_"_s + m_writingLang)}});
        return m_strings.t(key);
    }
    return stateText(*m_status, m_strings);
}

std::optional<QString> AppModel::statusErrorKey() const
{
    // While an override covers the line, no error is reported, so the line does not act as an
    // error the person cannot see.
    if (m_statusOverrideKey)
        return std::nullopt;
    if (m_fatalKey)
        return m_fatalKey;
    if (m_status && m_status->state == u"error"_s)
        return m_status->errorKey.value_or(u"status_error_generic"_s);
    return std::nullopt;
}

bool AppModel::statusLineReopensSignIn() const
{
    // The status asking for sign-in is not enough: an override or another fatal key makes the
    // comparison fail, and a sheet already shown needs no reopening.
    return m_status && m_status->asksForSignIn() && statusErrorKey() == u"status_error_signin"_s
        && !m_signInPresenter.shown;
}
