#include "model/AppModel.h"

#include "account/SignInFlow.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"

using namespace Qt::StringLiterals;

namespace {

// How long the status line says the model was unloaded.
constexpr std::chrono::seconds unloadOverride{3};

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

void AppModel::observeAccount()
{
    SignInPresenter next = m_signInPresenter;
    next.observe(isCloud(), m_status && m_status->asksForSignIn(), QDateTime::currentDateTimeUtc());
    if (next == m_signInPresenter)
        return;
    // A new request for sign-in never goes on with a stale browser wait.
    if (next.episode != m_signInPresenter.episode)
        SignInFlow::shared().startOver();
    if (next.shown != m_signInPresenter.shown)
        NativeLog::write(u"signin: sheet "_s + (next.shown ? u"shown"_s : u"hidden"_s) + u" (episode "_s
                         + QString::number(next.episode) + u", asking="_s + flag(next.asking) + u")"_s);
    m_signInPresenter = next;
    emit changed();
}

void AppModel::signInSucceeded()
{
    m_signInPresenter.signedIn(QDateTime::currentDateTimeUtc());
    m_signedInHere = true;
    emit changed();
    NativeLog::write(u"signin: sheet closed on success; re-reading status"_s);
    followAnotherUse();
    // The sheet promised the person to come back here: the browser they signed in with is in
    // front, and the window is asked forward as any other activation asks it.
    bringWindowForward();
    // The signed-in status arrives without waiting for the next poll.
    DetachedTask::start(u"status re-read after sign-in"_s, refreshStatusOnce());
}

void AppModel::cancelSignIn()
{
    if (!m_signInPresenter.shown)
        return;
    SignInFlow::shared().cancel();
    m_signInPresenter.putAway();
    emit changed();
    NativeLog::write(u"signin: sheet put away; the status line reopens it"_s);
}

void AppModel::reopenSignIn()
{
    if (!m_status || !m_status->asksForSignIn() || m_signInPresenter.shown)
        return;
    m_signInPresenter.reopen();
    emit changed();
    NativeLog::write(u"signin: sheet reopened"_s);
}

void AppModel::unload()
{
    if (!m_backend)
        return;
    QPointer<AppModel> self(this);
    QPointer<Backend> client(m_backend.get());
    auto run = [](QPointer<AppModel> self, QPointer<Backend> client) -> QCoro::Task<void> {
        try {
            if (client)
                co_await client->unload();
        } catch (const std::exception&) {
            // Whatever the engine answered, the line says the model was let go.
        }
        if (!self)
            co_return;
        NativeLog::write(u"unload: POST /api/unload"_s);
        self->showOverride(u"menu_unload_done"_s, unloadOverride);
    };
    DetachedTask::start(u"unload"_s, run(self, client));
}
