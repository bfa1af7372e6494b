// Opening the tab: waiting for the engine and the account, resuming the newest stored session of
// the writing language or starting a fresh one, the tasks answer, and the 30 s clock.
#include "training/Onboarding.h"

#include "core/DetachedTask.h"
#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/TransportError.h"
#include "training/GuideRules.h"
#include "training/OnbStore.h"
#include "training/SessionCall.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

namespace {

// Passes without an engine port before the connect gives up (120 waits).
constexpr int portPassLimit = 121;
// A failed attempt at this pass or later gives up.
constexpr int failurePassLimit = 5;
constexpr int unavailable = 503;

const QString accountLoading = u"onb_account_loading"_s;

bool isAccountLoading(const APIError& error)
{
    return error.code == unavailable && error.key == accountLoading;
}

// Refusals that say this session will never be read: gone, no session id, or another
// account's. Any other refusal (a busy or failing engine) says nothing about the session.
bool saysSessionIsGone(const APIError& error)
{
    constexpr int badRequest = 400;
    constexpr int forbidden = 403;
    constexpr int notFound = 404;
    constexpr int gone = 410;
    return error.code == badRequest || error.code == forbidden || error.code == notFound || error.code == gone;
}

// Whether a stored session holds anything of the user's. Written pieces count on the write
// route; an upload session counts no pieces, its material being the imported files (pasted
// texts among them), the words to mask and a paste typed but not added yet.
bool holdsWork(const OnbSession& session)
{
    if (session.pieces >= 1)
        return true;
    if (session.route != u"upload"_s)
        return false;
    if (session.upload && (!session.upload->files.empty() || !session.upload->maskWords.empty()))
        return true;
    const std::optional<QString> paste = OnbStore::pasteDraft(session.sid);
    return paste && !paste->trimmed().isEmpty();
}

// A client that went away is as good as no engine: nothing can be sent.
void requireClient(const QPointer<Backend>& client)
{
    if (!client)
        throw APIError::generic(0);
}

} // namespace

bool Onboarding::waitsForSignIn()
{
    if (!host.cloud() || host.signIn() != false)
        return false;
    if (host.reopenAfterSignIn)
        host.reopenAfterSignIn();
    return true;
}

bool Onboarding::signInNeeded() const
{
    return m_phase == Phase::Connecting && !m_sid && host.cloud() && host.signIn() == false;
}

void Onboarding::open()
{
    startClock();
    if (m_phase == Phase::Intro || !m_sid)
        refreshGuide(false, {});
    if (m_sid || m_connectTask)
        return;
    setPhase(Phase::Connecting);
    if (waitsForSignIn()) {
        NativeLog::write(u"onb: nobody is signed in; the session is opened after the next sign-in"_s);
        return;
    }
    auto token = std::make_shared<TaskHandle>(this);
    m_connectTask = token;
    m_connectLang = host.writing();
    DetachedTask::start(u"training connect"_s, runConnect(token, m_epoch, m_connectLang));
}

bool Onboarding::superseded(int epoch, const std::shared_ptr<TaskHandle>& token) const
{
    return m_epoch != epoch || (token && token->cancelled());
}

QCoro::Task<void> Onboarding::runConnect(std::shared_ptr<TaskHandle> token, int epoch, QString lang)
{
    QPointer<Onboarding> self(this);
    co_await connect(token, epoch, lang);
    // A newer connect (after a writing-language change) keeps its own handle.
    if (self && m_epoch == epoch && m_connectTask == token)
        m_connectTask.reset();
}

QCoro::Task<void> Onboarding::connect(std::shared_ptr<TaskHandle> token, int epoch, QString lang)
{
    QPointer<Onboarding> self(this);
    int pass = 0;
    int accountWaits = 0;
    QString reason;
    for (;;) {
        if (!self || m_sid || superseded(epoch, token))
            co_return;
        ++pass;
        const QPointer<Backend> client = host.client();
        if (!client || !client->port()) {
            if (pass < portPassLimit) {
                co_await token->sleep(timings.portLook);
                continue;
            }
            reason = u"no backend port after "_s + QString::number(pass) + u" tries"_s;
            break;
        }

        std::optional<APIError> refusal;
        std::optional<QString> failure;
        try {
            co_await resumeOrStart(client, epoch, lang, token);
        } catch (const APIError& error) {
            refusal = error;
            failure = SessionCall::describe(error);
        } catch (const std::exception& error) {
            failure = SessionCall::describe(error);
        }
        if (!self)
            co_return;
        if (!failure)
            co_return;
        if (superseded(epoch, token))
            co_return;
        if (refusal && isAccountLoading(*refusal)) {
            ++accountWaits;
            if (accountWaits == 1)
                NativeLog::write(u"onb: the engine does not know the account yet; waiting for it"_s);
            if (accountWaits > accountLoadingTries) {
                reason = u"the account was not known after "_s + QString::number(accountWaits) + u" tries"_s;
                break;
            }
            // Waiting for the account is no failed attempt.
            --pass;
            co_await token->sleep(timings.accountLook);
            continue;
        }
        NativeLog::write(u"onb: connect attempt "_s + QString::number(pass) + u" failed: "_s + *failure);
        if (pass < failurePassLimit) {
            co_await token->sleep(timings.retryAfterFailure);
            continue;
        }
        reason = *failure;
        break;
    }
    giveUp(epoch, reason);
}

void Onboarding::giveUp(int epoch, const QString& reason)
{
    if (m_epoch != epoch)
        return;
    setPhase(Phase::Unreachable);
    NativeLog::write(u"onb: giving up for now — "_s + reason);
}

QCoro::Task<void> Onboarding::resumeOrStart(QPointer<Backend> client, int epoch, QString lang,
                                            std::shared_ptr<TaskHandle> token)
{
    QPointer<Onboarding> self(this);
    const QStringList stored = OnbStore::sidsFor(lang);
    for (const QString& sid : stored) {
        requireClient(client);
        std::optional<OnbSession> session;
        try {
            session = co_await client->onbSession(sid);
        } catch (const APIError& error) {
            // Only an answer that the session is gone skips it. Anything else (the account
            // still loading, a busy or failing engine, no answer at all) fails the attempt, which
            // is made again: skipping would start a fresh session and bury this one for good.
            if (!saysSessionIsGone(error))
                throw;
        }
        // TransportError (no answer, time-out) goes up to the connect as it is.
        if (!self || superseded(epoch, token))
            co_return;
        // Refused (gone, another account's) or of the other writing language: left stored.
        if (!session || session->lang != lang)
            continue;

        co_await loadTasks(client, session->lang);
        if (!self || superseded(epoch, token))
            co_return;

        requireClient(client);
        TrainStatus status = TrainStatus::none(sid);
        try {
            status = co_await client->trainStatus(sid);
        } catch (const APIError& error) {
            if (isAccountLoading(error))
                throw;
        } catch (const TransportError&) {
        }
        if (!self || superseded(epoch, token))
            co_return;

        if (holdsWork(*session) && status.state != u"done"_s) {
            decideResume(*session, status);
            co_return;
        }
        NativeLog::write(u"onb: "_s + sid + u" is not resumable (pieces="_s + QString::number(session->pieces)
                         + u" training="_s + status.state + u"); a fresh session starts"_s);
        OnbStore::dropSid(sid);
        break;
    }
    co_await startFresh(client, epoch, lang, token);
}

void Onboarding::decideResume(const OnbSession& session, const TrainStatus& status)
{
    adopt(session);
    const QString noticeKey = session.unit == u"words"_s ? u"onb_resume_notice_words"_s : u"onb_resume_notice"_s;
    // An upload session's amount is what its material counts; its written pieces are none.
    const qint64 amount = session.route == u"upload"_s && session.upload ? session.upload->counted : session.chars;
    m_resumeNotice = host.strings().fill(noticeKey, {{u"chars"_s, grouped(amount)}});
    NativeLog::write(u"onb: resumed "_s + session.sid + u" pieces="_s + QString::number(session.pieces)
                     + u" chars="_s + QString::number(session.chars) + u" training="_s + status.state);
    const bool upload = session.route == u"upload"_s;
    const bool failed = status.state == u"failed"_s;
    const bool watch = (!upload && session.chars >= session.target) || status.state == u"running"_s
        || (failed && status.retry)
        || (failed && upload && status.errorKey && GuideRules::addWritingFailures().contains(*status.errorKey));
    if (watch) {
        m_phase = Phase::Done;
        m_monitor.watch(session.sid);
    }
    emit changed();
}

QCoro::Task<bool> Onboarding::startFresh(QPointer<Backend> client, int epoch, QString lang,
                                         std::shared_ptr<TaskHandle> token)
{
    QPointer<Onboarding> self(this);
    co_await loadTasks(client, lang);
    if (!self || superseded(epoch, token))
        co_return false;
    requireClient(client);
    const QString sid = co_await client->onbStart(lang);
    if (!self || superseded(epoch, token))
        co_return false;
    // Remembered before the read, so a session the engine made is never lost to a failed read.
    OnbStore::setLastSid(sid, lang);
    requireClient(client);
    const OnbSession session = co_await client->onbSession(sid);
    if (!self || superseded(epoch, token))
        co_return false;
    adopt(session);
    NativeLog::write(u"onb: started "_s + sid + u" lang="_s + session.lang + u" target="_s
                     + QString::number(session.target) + u' ' + session.unit);
    co_return true;
}

QCoro::Task<void> Onboarding::loadTasks(QPointer<Backend> client, QString lang)
{
    if (!m_data.isEmpty() && m_dataLang == lang)
        co_return;
    QPointer<Onboarding> self(this);
    requireClient(client);
    const QJsonObject answer = co_await client->onbTasks(lang);
    if (!self)
        co_return;
    // Kept by its language whatever happened meanwhile: no epoch check.
    m_data = answer;
    m_dataLang = lang;
    emit changed();
    NativeLog::write(u"onb: tasks loaded ("_s + lang + u"), uses="_s + QString::number(OnbTasks::uses(answer).size()));
}

void Onboarding::startClock()
{
    if (m_clockTask)
        return;
    m_clockTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"training clock"_s, runClock(m_clockTask));
}

QCoro::Task<void> Onboarding::runClock(std::shared_ptr<TaskHandle> token)
{
    QPointer<Onboarding> self(this);
    while (!token->cancelled()) {
        co_await token->sleep(timings.clock);
        if (!self || token->cancelled())
            co_return;
        ++m_tick;
        emit changed();
    }
}
