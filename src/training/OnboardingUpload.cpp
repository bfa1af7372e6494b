// The upload route: files, pasted text, removals and senders handed to the engine, the paste
// draft, the rules that open the start, and the start with every answer it can get.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "training/OnbStore.h"
#include "training/SessionCall.h"
#include "training/TrainingMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString consentRequired = u"policy_consent_required"_s;
constexpr int alreadyRunning = 409;

} // namespace

// Common entry for files, pasted text, removals and senders. When the guard below turns a call
// away, done is never run, so callers must not count on it for cleanup.
void Onboarding::runImport(const QString& label, SessionChange call, std::function<void()> done)
{
    // A masking call running meanwhile does not hold an import back.
    if (!m_sid || m_phase != Phase::Upload || m_importing || m_sending)
        return;
    const int ticket = markBusy(Busy::Importing);
    setRefusalKey(std::nullopt);
    // The epoch, session id and ticket are passed by value, as they must describe the moment of
    // sending and not that of the answer.
    DetachedTask::start(u"import"_s, sendChange(Busy::Importing, u"import "_s + label, std::move(call), std::move(done),
                                                m_epoch, *m_sid, ticket));
}

QCoro::Task<void> Onboarding::sendChange(Busy which, QString logLabel, SessionChange change, std::function<void()> done,
                                         int epoch, QString sid, int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    // The session id is bound now, so the change goes to the session it was made for even if m_sid
    // is replaced before the answer.
    const SessionCall::Call<OnbSession> call = [change, sid](Backend& c) { return change(c, sid); };
    const CallEnd<OnbSession> end = co_await SessionCall::settle<OnbSession>(client, call);
    if (!self || !keepAnswer(epoch, sid, which, ticket))
        co_return;
    if (end.value) {
        // The new session state is taken over before done runs, so the callback already sees it. A
        // refused or failed call skips done, which is why a pasted text stays in its field then.
        adopt(*end.value);
        if (done)
            done();
        // Masking shares this path with the imports but alters places rather than amounts, hence
        // the different figures in the log.
        if (which == Busy::Masking)
            NativeLog::write(u"onb: "_s + logLabel + u" -> masked="_s + QString::number(m_upload.maskedPlaces)
                             + u" kept="_s + QString::number(m_upload.maskedKept));
        else
            NativeLog::write(u"onb: "_s + logLabel + u" -> units="_s + QString::number(m_upload.units)
                             + u" counted="_s + QString::number(m_upload.counted));
    } else {
        showFailure(end, u"onb: "_s + logLabel + u" refused "_s, u"onb: "_s + logLabel + u" failed "_s);
    }
    releaseBusy(which, ticket);
}

void Onboarding::addFiles(const QList<QUrl>& urls)
{
    const QStringList taken = m_sid ? m_takenPaths.value(*m_sid) : QStringList();
    // The engine names a row after the last piece of its path.
    const auto listed = [this, &taken](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        // Both must hold: the path was sent in this session and a row of that name is still there.
        // A file whose row was removed can thus be added again, and one of the same name from
        // another folder still goes through.
        return taken.contains(path) && std::any_of(m_upload.files.cbegin(), m_upload.files.cend(), [&](const OnbFile& file) {
                   return file.name == name;
               });
    };
    QStringList paths;
    QStringList cleaned;
    qsizetype again = 0;
    for (const QUrl& url : urls) {
        // Addresses that are not local files are passed over and do not count as repeats.
        if (!url.isLocalFile())
            continue;
        // Cleaning lets two spellings match: /a/./b.txt and /a/b.txt are one file. It catches
        // repeats within a single drop as well as earlier ones.
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (cleaned.contains(path) || listed(path)) {
            ++again;
            continue;
        }
        cleaned.append(path);
        // The engine gets the path as it was dropped. The cleaned form serves the comparison and
        // the memory of sent paths.
        paths.append(url.toLocalFile());
    }
    if (again > 0)
        NativeLog::write(u"onb: add: "_s + QString::number(again) + u" already in the list, not sent again"_s);
    if (paths.isEmpty() || !m_sid)
        return;
    const QPointer<Onboarding> self(this);
    const QString sid = *m_sid;
    runImport(u"add "_s + QString::number(paths.size()) + u" file(s)"_s,
              [paths](Backend& client, QString sid) { return client.onbImport(sid, paths, std::nullopt); },
              [self, sid, cleaned] {
                  // Remembered only after the engine has taken the files, so a failed import can
                  // be tried again with the same paths.
                  if (self)
                      self->m_takenPaths[sid] += cleaned;
              });
}

void Onboarding::addPaste()
{
    const QString paste = m_pasteText.trimmed();
    if (paste.isEmpty() || !m_sid)
        return;
    const QString sid = *m_sid;
    QPointer<Onboarding> self(this);
    // Counted in code points, so a character stored as a surrogate pair is one and not two.
    runImport(u"paste "_s + QString::number(paste.toUcs4().size()) + u" chars"_s,
              [paste](Backend& client, QString sid) { return client.onbImport(sid, {}, paste); },
              [self, sid] {
                  if (!self)
                      return;
                  // A save still waiting would write the pasted text back into the draft after it
                  // is emptied below.
                  if (self->m_pasteTask)
                      self->m_pasteTask->cancel();
                  self->m_pasteText.clear();
                  // Uses the id captured at sending, the session whose draft was just handed over.
                  OnbStore::setPasteDraft(QString(), sid);
              });
}

void Onboarding::removeFile(qint64 n)
{
    runImport(u"remove "_s + QString::number(n),
              [n](Backend& client, QString sid) { return client.onbImportRemove(sid, n); }, {});
}

void Onboarding::setSender(const QString& addr, bool on)
{
    // The engine receives the whole selection, not the single change, so the current picks are
    // gathered first and each address is taken once.
    QStringList picked;
    for (const OnbSender& sender : m_upload.senders) {
        if (sender.picked && !picked.contains(sender.addr))
            picked.append(sender.addr);
    }
    if (on && !picked.contains(addr))
        picked.append(addr);
    if (!on)
        picked.removeAll(addr);
    // Sorting makes the same choice produce the same list, whatever order the boxes were ticked
    // in.
    std::sort(picked.begin(), picked.end());
    runImport(u"senders "_s + QString::number(picked.size()),
              [picked](Backend& client, QString sid) { return client.onbImportSenders(sid, picked); }, {});
}

void Onboarding::pasteChanged()
{
    if (!m_sid || m_phase != Phase::Upload)
        return;
    // Every change cancels the save before it, so the store is written once typing has paused and
    // not at each key.
    if (m_pasteTask)
        m_pasteTask->cancel();
    m_pasteTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"paste save"_s, savePasteLater(m_pasteTask, *m_sid, m_pasteText));
}

QCoro::Task<void> Onboarding::savePasteLater(std::shared_ptr<TaskHandle> token, QString sid, QString text)
{
    QPointer<Onboarding> self(this);
    co_await token->sleep(timings.draftPause);
    // The token is asked after the pause because cancelling may have happened during it. Session
    // and text were copied when the change came in, so the save cannot land in another session.
    if (!self || token->cancelled())
        co_return;
    OnbStore::setPasteDraft(text, sid);
}

bool Onboarding::canStartUpload() const
{
    // Masking does not block an import but does block the start, so that training waits for its
    // outcome.
    return m_phase == Phase::Upload && !m_importing && !m_sending && !m_maskBusy
        && m_upload.counted >= m_upload.minAny && !needsMoreThanLastRun();
}

bool Onboarding::needsMoreThanLastRun() const
{
    if (m_phase != Phase::Upload || !m_sid || !m_upload.firedCounted)
        return false;
    // The limit applies only when this session's last run failed for too little text. Other
    // failures leave the start open at the same amount.
    if (m_monitor.sid() != m_sid || !m_monitor.isFailed() || m_monitor.failureKey() != u"upload_too_little"_s)
        return false;
    // Choosing the stored texts anew counts as more writing; choosing them again does not.
    if (offersUseStored() && m_useStored && !m_monitor.status()->usedStored)
        return false;
    // If the failed run began at 9000 counted, 9000 or less keeps the start closed and 9001 opens
    // it.
    return *m_upload.firedCounted >= m_upload.counted;
}

bool Onboarding::offersUseStored() const
{
    if (m_phase != Phase::Upload || !m_upload.storedTexts)
        return false;
    // When the guide does not tell styles apart by use, stored texts are offered for any use.
    // Otherwise a style for this use and language is needed, and the dereferences below rely on
    // this test.
    if (!perUse(m_guide))
        return true;
    return m_guide->train->styles->has(m_use, m_lang);
}

void Onboarding::markStoredTextsForSelftest()
{
    if (m_upload.storedTexts)
        return;
    m_upload.storedTexts = true;
    emit changed();
}

void Onboarding::reallyStartUpload()
{
    if (!m_sid || !canStartUpload())
        return;
    const int ticket = markBusy(Busy::Sending);
    setRefusalKey(std::nullopt);
    m_consentRefused = false;
    // m_useStored can still be set after the offer has gone, for instance through a new guide, so
    // the offer is asked again at the moment of sending.
    DetachedTask::start(u"upload start"_s, sendUploadStart(*m_sid, offersUseStored() && m_useStored, m_epoch, ticket));
}

QCoro::Task<void> Onboarding::sendUploadStart(QString sid, bool useStored, int epoch, int ticket)
{
    QPointer<Onboarding> self(this);
    const QPointer<Backend> client = host.client();
    const SessionCall::Call<void> call = [sid, useStored](Backend& client) { return client.train(sid, useStored, false); };
    const CallEnd<void> end = co_await SessionCall::settle<void>(client, call);
    if (!self || !keepAnswer(epoch, sid, Busy::Sending, ticket))
        co_return;
    const auto refusedLine = [](const APIError& refusal) {
        NativeLog::write(u"onb: upload train refused "_s + QString::number(refusal.code) + u' ' + refusal.key);
    };
    if (end.accepted()) {
        startedTraining(sid);
    } else if (end.refusal && end.refusal->key == consentRequired) {
        // The phase stays at Upload and the material is kept. The guide is read again so that its
        // view of the consent matches the refusal.
        m_consentRefused = true;
        refreshGuide(true, {});
        refusedLine(*end.refusal);
    } else if (end.refusal && end.refusal->code == alreadyRunning) {
        // Someone else's or an earlier start is as good as this one, so the session goes on to
        // watch that run.
        startedTraining(sid);
    } else if (end.refusal) {
        setRefusalKey(end.refusal->key);
        // Leaving the choice on would repeat the same refusal at the next try.
        if (end.refusal->key == u"no_stored_texts"_s)
            m_useStored = false;
        refusedLine(*end.refusal);
    } else {
        // No answer came that could name a reason, so a general key is shown and the detail goes
        // to the log.
        setRefusalKey(u"status_error_generic"_s);
        NativeLog::write(u"onb: upload train failed "_s + end.failure);
    }
    releaseBusy(Busy::Sending, ticket);
    emit changed();
}
