/*
 * Takes a failed upload session back to the upload screen and checks that it starts again once
 * writing has been added. The steps share the model and the session id, and their failed checks
 * gather in m_failures. First a start with nothing added must be refused by both the screen and
 * the engine; then a draft in the paste box must outlive a light relaunch and vanish once emptied;
 * last, a real paste raises the count and the same session is trained to its end. The last two
 * steps press no button to reach the upload screen at their start, so the model must already be
 * there.
 */
#include "selfcheck/onboarding/V3RelaunchLeg.h"

#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "selfcheck/onboarding/V3Selftest.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

namespace {

using Phase = Onboarding::Phase;

// Upper limits in seconds for waitFor, which returns as soon as its condition holds, so a generous
// limit costs time on a failure and not on a pass.
constexpr double reopenSeconds = 30;
constexpr double draftSeconds = 5;
constexpr double importSeconds = 20;

// This text is put in the paste box but not passed to addPaste, so it tests the draft without
// raising the counted writing.
const QString pasteBoxText = u"v13-pb の貼り付けの欄(まだ追加していない文)"_s;
// 164 characters that share no sentence with the notes of the first upload.
const QString addedWriting =
    u"週の終わりに、記録の欄を一つずつ見直した。入力が遅れがちな欄には短い説明を添え、迷いやすい項目は選ぶ形に改めた。"
    u"担当が替わる夕方の引き継ぎでも、同じ欄を同じ順に確かめるだけで済むようになった。小さな直しでも続けることで効果が見えてきた。"
    u"来週は夜間の担当者にも意見を聞き、文字の大きさと並び順をもう一度考えたい。(week 51)"_s;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// Gives "-" while the monitor has no status, so that a failure text can be built without reading
// through an empty one.
QString stateOf(const TrainingMonitor& training)
{
    return training.status() ? training.status()->state : u"-"_s;
}

} // namespace

// Opens the upload screen from the failed one and asks for a start with nothing added, first
// through the model's rules and then directly at the engine. A failed check is recorded and the
// step goes on.
QCoro::Task<void> RelaunchLeg::addWriting()
{
    m_model.addWritingAfterFailure();
    // The session id must stay the same as well as the phase being right: a new session on the
    // upload screen would pass the phase test but lose the failed run's writing.
    check(m_model.phase() == Phase::Upload && m_model.sid() == m_sid,
          u"relaunch: 「文章を足す」 did not lead to the upload screen (phase="_s + Onboarding::toText(m_model.phase())
              + u")"_s);
    // Empty when no count was recorded for an earlier start; the failure text then shows "-" in
    // its place.
    const std::optional<qint64> fired = m_model.upload().firedCounted;
    // Two conditions, because a disabled start alone could have another cause;
    // needsMoreThanLastRun ties it to the comparison with the last run.
    check(!m_model.canStartUpload() && m_model.needsMoreThanLastRun(),
          u"add writing: 「この内容で始める」 could be pressed with nothing added (counted="_s
              + QString::number(m_model.upload().counted) + u" fired="_s
              + (fired ? QString::number(*fired) : u"-"_s) + u")"_s);
    co_await V3Selftest::shot(u"v13-add-writing-waits"_s, true);

    try {
        // Goes to the client and not through the model, whose own check would stop the start
        // before the engine was asked. Reaching the line after the await is therefore the failure,
        // and the exception is the expected way out.
        QCoro::Task<void> starting = m_client.train(m_sid, false, false);
        co_await std::move(starting);
        m_failures.append(u"add writing: the server started the same run again with nothing added"_s);
    } catch (const APIError& refusal) {
        // Both the code and the key must match: a 400 with another key, or this key under another
        // code, is recorded as a failure.
        if (refusal.code != 400 || refusal.key != u"upload_too_little"_s)
            m_failures.append(u"add writing: nothing added answered "_s + QString::number(refusal.code) + u" "_s
                              + refusal.key + u", not 400 upload_too_little"_s);
    } catch (...) {
        m_failures.append(u"add writing: nothing added: "_s + V3Text::error(std::current_exception()));
    }
    // Content in the upload is started over, not stepped back from.
    check(m_model.wayBack() == Onboarding::WayBack::StartOver,
          u"relaunch: the upload with content has no 「最初からやり直す」"_s);
}

// Leaves text in the paste box unadded, relaunches within the process and looks for the same text,
// then empties the box and waits for the stored draft to go.
QCoro::Task<void> RelaunchLeg::pasteAcrossRelaunch()
{
    // The conditions below capture copies of the id and the text, so they compare against fixed
    // values while the relaunch changes the model.
    const QString sid = m_sid;
    m_model.setPasteText(pasteBoxText);
    m_model.pasteChanged();
    // Read back from the model, so the later comparisons use the text as the model holds it.
    const QString kept = m_model.pasteText();
    const std::function<bool()> stored = [sid, kept] { return OnbStore::pasteDraft(sid) == kept; };
    // The wait must come before the relaunch: what memory holds is dropped there, so a draft not
    // yet stored would be lost and the reopen check would fail for the wrong reason.
    const bool storedInTime = co_await V3Selftest::waitFor(draftSeconds, stored);
    check(storedInTime, u"paste: the paste box was not kept on this Mac"_s);

    relaunch(false);
    const std::function<bool()> reopened = [this] { return onAddWritingScreen(); };
    if (co_await V3Selftest::waitFor(reopenSeconds, reopened)) {
        // The reopened session stands on its failed screen, so the upload screen has to be entered
        // again before the paste box can be read.
        m_model.addWritingAfterFailure();
        check(m_model.pasteText() == kept, u"paste: the paste box came back empty after a reopen"_s);
    } else {
        m_failures.append(u"paste: the failed upload did not reopen on its failed screen (phase="_s
                          + Onboarding::toText(m_model.phase()) + u")"_s);
    }

    // Empties the box for the next step, which expects nothing added.
    m_model.setPasteText(QString());
    m_model.pasteChanged();
    // The draft must be absent altogether; a stored empty string would still have a value and fail
    // this check.
    const std::function<bool()> forgotten = [sid] { return !OnbStore::pasteDraft(sid).has_value(); };
    const bool forgottenInTime = co_await V3Selftest::waitFor(draftSeconds, forgotten);
    check(forgottenInTime, u"paste: an emptied paste box is still kept"_s);
}

// Adds a paste, waits until it counts, then starts the session and follows it to the end. It gives
// up early if the start is still not possible.
QCoro::Task<void> RelaunchLeg::addAndRestart()
{
    check(!m_model.canStartUpload(), u"add writing: 「この内容で始める」 could be pressed after a reopen with nothing added"_s);
    const qint64 before = m_model.upload().counted;
    m_model.setPasteText(addedWriting);
    m_model.addPaste();
    // A raised count is not enough while the import is running, so both must hold. With 300
    // counted before, a count of 300 fails and 301 passes once importing has ended.
    const std::function<bool()> raised = [this, before] {
        return m_model.upload().counted > before && !m_model.importing();
    };
    const bool raisedInTime = co_await V3Selftest::waitFor(importSeconds, raised);
    check(raisedInTime, u"add writing: the added paste did not raise the usable writing ("_s
                            + QString::number(m_model.upload().counted) + u" from "_s + QString::number(before) + u")"_s);
    check(!m_model.needsMoreThanLastRun(), u"add writing: the start still waits after more writing was added"_s);
    // Without this return the step would go on to watch for a restart that cannot come, and add
    // misleading failures to the real one.
    if (!m_model.canStartUpload()) {
        m_failures.append(u"add writing: 「この内容で始める」 cannot be pressed on the upload screen"_s);
        co_return;
    }

    m_model.reallyStartUpload();
    const Restart restart = co_await watchRestart();
    const bool restarted = restart.restarted;
    const bool done = restart.done;
    NativeLog::write(V3Selftest::prefix + u"add writing: restarted="_s + flag(restarted) + u" done="_s + flag(done)
                     + u" phase="_s + Onboarding::toText(m_model.phase()) + u" refusal="_s
                     + V3Text::orDash(m_model.refusalKey()));
    check(restarted, u"add writing: the start did not start the failed session again (state="_s + stateOf(m_training)
                         + u" refusal="_s + V3Text::orDash(m_model.refusalKey()) + u")"_s);
    check(done, u"add writing: the training did not finish (state="_s + stateOf(m_training) + u")"_s);
    // Checked apart from the two results above, since a refusal left on the screen is a failure
    // even when the training finished.
    check(!m_model.refusalKey(), u"add writing: a refusal was shown ("_s + V3Text::orDash(m_model.refusalKey()) + u")"_s);
}
