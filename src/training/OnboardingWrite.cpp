// The write route: pieces sent with Next, topic swaps, drafts kept while typing, the way back.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/Units.h"
#include "training/OnbStore.h"
#include "training/SessionCall.h"
#include "training/TrainingMonitor.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Above this much written text a topic swap asks first.
constexpr qint64 swapQuestionChars = 100;
// Takes the place of the limit above when the language is counted in words.
constexpr qint64 swapQuestionWords = 50;

} // namespace

bool Onboarding::canGoNext() const
{
    return !m_sending && Units::count(m_text, m_lang) >= minimum(task(m_pieces));
}

void Onboarding::submit()
{
    if (m_phase != Phase::Write || !m_sid || m_sending)
        return;
    // Judged on the trimmed text, which is also the form that is sent. Too short a text is ignored
    // without a message.
    if (Units::count(m_text.trimmed(), m_lang) >= minimum(task(m_pieces)))
        sendPiece();
}

void Onboarding::sendPiece()
{
    if (m_phase != Phase::Write || !m_sid || m_sending)
        return;
    // Index, task and text are fixed here, because m_pieces moves on with the answer and the field
    // may change meanwhile.
    const qint64 idx = m_pieces;
    const OnbTask current = task(idx);
    const QString piece = m_text.trimmed();
    if (Units::count(piece, m_lang) < minimum(current))
        return;
    const double seconds = static_cast<double>(m_pieceStarted.msecsTo(now())) / 1000.0;
    // Below one second the time is 0, which also covers a clock set back; 1.5 becomes 2. The cap
    // of 2.0e9 keeps the value within an int of 32 bits.
    const int sec = seconds < 1 ? 0 : static_cast<int>(std::min(std::round(seconds), 2.0e9));
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    // A save still pending could otherwise write the sent text back as a draft after postPiece has
    // emptied it.
    if (m_draftTask)
        m_draftTask->cancel();
    DetachedTask::start(u"piece post"_s, postPiece(current, piece, idx, sec, m_epoch, *m_sid, ticket));
}

QCoro::Task<void> Onboarding::postPiece(OnbTask task, QString piece, qint64 idx, int sec, int epoch, QString sid,
                                        int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    const SessionCall::Call<OnbPieceResult> call = [sid, task, piece, sec](Backend& client) {
            return client.onbPiece(sid, task.prompt, task.scene, task.material, piece, sec);
        };
    const CallEnd<OnbPieceResult> end = co_await SessionCall::settle<OnbPieceResult>(client, call);
    if (!self || !keepAnswer(epoch, sid, Busy::Sending, ticket))
        co_return;
    // The text and the piece number stay untouched, so the same piece can be sent again.
    if (!end.value) {
        showFailure(end, u"onb: piece refused "_s, u"onb: piece failed "_s);
        releaseBusy(Busy::Sending, ticket);
        co_return;
    }
    const OnbPieceResult& result = *end.value;
    // Emptied under the index it was written for, before m_pieces takes its new value.
    OnbStore::setDraft(QString(), sid, idx);
    // The engine's own count is adopted rather than idx + 1, so both sides agree on which piece
    // comes next.
    m_pieces = result.n;
    m_chars = result.chars;
    m_target = result.target;
    m_resumeNotice.reset();
    // A draft already kept for the next piece is brought back, otherwise the field starts empty.
    m_text = OnbStore::draft(sid, result.n).value_or(QString());
    m_pieceStarted = now();
    NativeLog::write(u"onb: piece idx="_s + QString::number(idx) + u" u="_s + QString::number(piece.toUcs4().size())
                     + u" sec="_s + QString::number(sec) + u" chars="_s + QString::number(result.chars)
                     + u" target="_s + QString::number(result.target) + u" n="_s + QString::number(result.n));
    // Reaching the target ends the writing without a train call from here. The monitor simply
    // begins to watch the session.
    if (m_chars >= m_target) {
        m_phase = Phase::Done;
        m_monitor.watch(sid);
        NativeLog::write(u"onb: target reached at "_s + QString::number(m_chars) + u" chars, watching training"_s);
    }
    releaseBusy(Busy::Sending, ticket);
    emit changed();
}

void Onboarding::swapTopic()
{
    const qint64 idx = m_pieces;
    // Piece 0 is the warm-up and has no topic to swap.
    if (m_phase != Phase::Write || !m_sid || idx < 1)
        return;
    const QString kept = m_text.trimmed();
    const qint64 written = Units::count(kept, m_lang);
    const qint64 limit = units().unit == u"words"_s ? swapQuestionWords : swapQuestionChars;
    // The limit itself already asks: at 100 the question opens, at 99 the swap happens at once.
    if (written >= limit) {
        DetachedTask::start(u"swap question"_s, swapAfterQuestion(idx));
        return;
    }
    swapVariant(idx);
}

QCoro::Task<void> Onboarding::swapAfterQuestion(qint64 idx)
{
    QPointer<Onboarding> self(this);
    const qint64 scalars = m_text.trimmed().toUcs4().size();
    // Kept from before the question so that the session can be compared with the one present when
    // the answer comes.
    const std::optional<QString> sid = m_sid;
    const QString text = m_copy.t(u"swap_confirm"_s);
    const Question question = confirmSwap;
    const bool yes = co_await ask(question, text);
    if (!self)
        co_return;
    if (!yes) {
        NativeLog::write(u"onb: swap declined at "_s + QString::number(scalars) + u" chars"_s);
        co_return;
    }
    // The piece on screen may have been sent or the session replaced while the question was open.
    if (m_phase != Phase::Write || !m_sid || m_sid != sid || m_pieces != idx)
        co_return;
    swapVariant(idx);
}

void Onboarding::swapVariant(qint64 idx)
{
    const qint64 scalars = m_text.trimmed().toUcs4().size();
    const QList<QJsonObject> tasks = OnbTasks::taskList(m_data, m_use);
    if (tasks.isEmpty())
        return;
    // Tasks are numbered from piece 1 and start over at the end of the list: with five tasks,
    // piece 1 and piece 6 both use entry 0.
    const QJsonObject base = tasks.at(static_cast<qsizetype>((idx - 1) % tasks.size()));
    // Every entry counts here, objects or not, as the engine numbers them.
    const QJsonValue alts = base.value(u"alts"_s);
    // The task's own topic counts as one variant besides its alternatives, so a missing list still
    // gives 1 and the remainder below stays defined.
    const qint64 k = (alts.isArray() ? alts.toArray().size() : 0) + 1;
    // With two alternatives k is 3 and repeated swaps go 0, 1, 2 and back to 0. With none the
    // variant stays 0.
    const qint64 v = (variant(idx) + 1) % k;
    m_variants.insert(idx, v);
    OnbStore::setVariants(m_variants, *m_sid);
    // The swap changes the topic and leaves the written text in place, so the draft is kept with
    // it.
    saveDraftNow();
    // Time spent on the former topic does not count towards the piece.
    m_pieceStarted = now();
    emit changed();
    NativeLog::write(u"onb: swap idx="_s + QString::number(idx) + u" variant="_s + QString::number(v) + u'/'
                     + QString::number(k) + u" kept="_s + QString::number(scalars) + u" chars"_s);
}

void Onboarding::textChanged()
{
    if (!m_sid || m_phase != Phase::Write)
        return;
    if (m_draftTask)
        m_draftTask->cancel();
    m_draftTask = std::make_shared<TaskHandle>(this);
    // Piece index and text are copied now, so a late save still belongs to the piece that was
    // being typed.
    DetachedTask::start(u"draft save"_s, saveDraftLater(m_draftTask, *m_sid, m_pieces, m_text));
}

QCoro::Task<void> Onboarding::saveDraftLater(std::shared_ptr<TaskHandle> token, QString sid, qint64 idx, QString text)
{
    QPointer<Onboarding> self(this);
    co_await token->sleep(timings.draftPause);
    if (!self || token->cancelled())
        co_return;
    OnbStore::setDraft(text, sid, idx);
}

bool Onboarding::hasWorkInProgress() const
{
    // Text merely typed counts as work here, though wayBack looks just at what was accepted.
    if (m_phase == Phase::Write)
        return m_pieces > 0 || !m_text.trimmed().isEmpty();
    if (m_phase == Phase::Upload)
        return m_upload.units > 0 || !m_upload.files.empty() || !m_pasteText.trimmed().isEmpty();
    return false;
}

std::optional<Onboarding::WayBack> Onboarding::wayBack() const
{
    switch (m_phase) {
    case Phase::Route:
        return WayBack::Back;
    case Phase::Write:
        // Going back is offered until the first piece is accepted. After that the session holds
        // work, and the way out is to start over. The upload follows the same rule with its units
        // and files.
        return m_pieces == 0 ? WayBack::Back : WayBack::StartOver;
    case Phase::Upload:
        return m_upload.units == 0 && m_upload.files.empty() ? WayBack::Back : WayBack::StartOver;
    default:
        return std::nullopt;
    }
}

void Onboarding::goBack()
{
    if (wayBack() != WayBack::Back || wayBackBusy() || !m_sid)
        return;
    // Saved while the phase and piece are still the ones the text belongs to.
    saveDraftNow();
    setRefusalKey(std::nullopt);
    m_consentRefused = false;
    // Writing returns to the choice of route. An upload does so only if the language offers
    // writing, since a choice with one route would be pointless, and goes to the intro otherwise.
    if (m_phase == Phase::Write)
        m_phase = Phase::Route;
    else if (m_phase == Phase::Upload)
        m_phase = units().writeRoute ? Phase::Route : Phase::Intro;
    else
        m_phase = Phase::Intro;
    emit changed();
    // The intro depends on the guide, so it is refreshed on arrival there.
    if (m_phase == Phase::Intro)
        refreshGuide(false, {});
    NativeLog::write(u"onb: back to "_s + toText(m_phase));
}
