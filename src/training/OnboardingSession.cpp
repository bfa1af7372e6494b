// How a session answer enters the state, and how the state is saved, emptied and put away.
#include "training/Onboarding.h"

#include "core/NativeLog.h"
#include "training/OnbStore.h"

using namespace Qt::StringLiterals;

namespace {

// Stand in until a session answer brings its own target and floor through adopt.
constexpr qint64 defaultTarget = 2000;
constexpr qint64 defaultFloor = 8000;

} // namespace

void Onboarding::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit changed();
}

// Takes over a session answer whole and derives the phase from it, so the screen follows the
// answer and not the button pressed. The members are written first and changed() is emitted once
// at the end, so listeners do not see a half-filled session.
void Onboarding::adopt(const OnbSession& session)
{
    // Must be worked out before m_sid is overwritten on the next line, or each answer would look
    // like the same session.
    const bool sameSession = m_sid && *m_sid == session.sid;
    m_sid = session.sid;
    m_lang = session.lang;
    m_use = session.use;
    m_pieces = session.pieces;
    m_chars = session.chars;
    m_target = session.target;
    m_started = session.started;
    m_variants = OnbStore::variants(session.sid);
    // Drafts are kept per piece count, so m_pieces has to be set already. When the count goes from
    // 2 to 3, the text becomes the draft stored for 3, or empty if there is none.
    m_text = OnbStore::draft(session.sid, m_pieces).value_or(QString());
    setRefusalKey(std::nullopt);
    m_pieceStarted = now();
    // A session without a stated route but with at least one piece is treated as a writing one;
    // with 0 pieces the route stays open and the choice is shown.
    if (session.route)
        m_route = session.route;
    else
        m_route = m_pieces >= 1 ? std::optional<QString>(u"write"_s) : std::nullopt;
    m_minAny = session.minAny;
    // One floor on every screen: a session without an upload block states it for the upload.
    if (session.upload) {
        m_upload = *session.upload;
    } else {
        m_upload = OnbUpload();
        m_upload.minAny = session.minAny;
    }
    // The paste box of the session on screen stays as the user left it.
    if (!sameSession)
        m_pasteText = OnbStore::pasteDraft(session.sid).value_or(QString());

    // With a target of 2000 on the write route, 1999 characters give Write and 2000 give Done. An
    // upload session stays at Upload here whatever its count.
    bool chooseUpload = false;
    if (m_use.isEmpty())
        m_phase = Phase::Intro;
    else if (m_route == u"upload"_s)
        m_phase = Phase::Upload;
    else if (m_route)
        m_phase = m_chars < m_target ? Phase::Write : Phase::Done;
    else {
        m_phase = Phase::Route;
        chooseUpload = !units().writeRoute;
    }
    emit changed();
    // Left until the phase is Route and the sid is set, since chooseRoute returns without doing
    // anything otherwise.
    if (chooseUpload)
        chooseRoute(u"upload"_s, true);
}

// Stores under the current sid and piece count, so it has to run before either is cleared. Phases
// other than Write and Upload store nothing.
void Onboarding::saveDraftNow()
{
    if (!m_sid)
        return;
    if (m_phase == Phase::Write) {
        if (m_draftTask)
            m_draftTask->cancel();
        OnbStore::setDraft(m_text, *m_sid, m_pieces);
    } else if (m_phase == Phase::Upload) {
        if (m_pasteTask)
            m_pasteTask->cancel();
        OnbStore::setPasteDraft(m_pasteText, *m_sid);
    }
}

void Onboarding::cancelConnect()
{
    if (m_connectTask)
        m_connectTask->cancel();
    // An empty m_connectTask is how forgetSession and writingLanguageChanged tell that no connect
    // is running.
    m_connectTask.reset();
}

// Neither saves drafts nor raises the epoch; callers do that first where they need it. The
// language and the guide are left as they are.
void Onboarding::clearSession()
{
    if (m_draftTask)
        m_draftTask->cancel();
    if (m_pasteTask)
        m_pasteTask->cancel();
    cancelConnect();
    m_sid.reset();
    m_use.clear();
    m_pieces = 0;
    m_chars = 0;
    m_started = 0;
    m_text.clear();
    m_target = defaultTarget;
    m_minAny = defaultFloor;
    m_variants.clear();
    m_resumeNotice.reset();
    setRefusalKey(std::nullopt);
    m_route.reset();
    m_upload = OnbUpload();
    m_useStored = false;
    m_sending = false;
    m_importing = false;
    m_maskBusy = false;
    m_maskSheetOpen = false;
    m_pasteText.clear();
    m_consentRefused = false;
    m_shotsSource.reset();
    m_phase = Phase::Connecting;
    emit changed();
}

void Onboarding::leftTab()
{
    if (m_clockTask)
        m_clockTask->cancel();
    // The clock task also marks the tab as open: writingLanguageChanged reopens the tab only while
    // it is set.
    m_clockTask.reset();
    saveDraftNow();
    NativeLog::write(u"onb: tab left (sid="_s + m_sid.value_or(u"-"_s) + u" phase="_s + toText(m_phase) + u')');
}

// The order matters: the draft is saved while the sid still exists, and the epoch rises before the
// state is emptied, so answers in flight are no longer taken for the current account.
void Onboarding::forgetSession()
{
    const bool nothingShown = !m_sid && m_phase == Phase::Connecting && !m_connectTask;
    saveDraftNow();
    ++m_epoch;
    clearSession();
    if (!nothingShown)
        NativeLog::write(u"onb: signed out; the session on screen is put away"_s);
}

// Saves no draft, and waiting guide follow-ups are discarded without being run.
void Onboarding::forgetForSelftest()
{
    ++m_epoch;
    clearSession();
    m_guide.reset();
    m_guideReadAt.reset();
    m_guideAnsweredAt.reset();
    m_guideAgain = false;
    m_guideThen.clear();
    emit changed();
}

void Onboarding::writingLanguageChanged(const QString& code)
{
    if (!m_sid && !m_connectTask)
        return;
    // Before any session `lang` still says "ja": a running connect is compared with the language
    // it was started for instead.
    const QString current = m_sid ? m_lang : m_connectLang;
    if (code == current)
        return;
    // Needs the old sid, so it comes before the reset below.
    saveDraftNow();
    cancelConnect();
    m_sid.reset();
    // Answers still in flight are dropped by their session check; their busy flags must not
    // close the controls of the next session.
    m_sending = false;
    m_importing = false;
    m_maskBusy = false;
    m_phase = Phase::Connecting;
    emit changed();
    NativeLog::write(u"onb: writing language "_s + current + u" -> "_s + code + u"; the tab follows"_s);
    if (m_clockTask)
        open();
}

void Onboarding::showWriteForSelftest(const QString& use, qint64 chars, qint64 pieces,
                                      const std::optional<QString>& lang)
{
    cancelConnect();
    m_sid = u"shots"_s;
    if (lang) {
        // Giving a language also sets the default target, so the picture does not depend on the
        // session shown before; without one, both stay.
        m_lang = *lang;
        m_target = defaultTarget;
    }
    m_use = use;
    m_pieces = pieces;
    m_chars = chars;
    m_route = u"write"_s;
    m_text.clear();
    m_phase = Phase::Write;
    emit changed();
}

void Onboarding::forgetTasksForSelftest()
{
    m_data = QJsonObject();
    m_dataLang.reset();
    emit changed();
}
