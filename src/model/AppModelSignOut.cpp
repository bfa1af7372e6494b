// Sign-out and the put-away of an account's state: the question, the logout request with its
// status re-read, and what goes when a status first says that nobody is signed in.
#include "model/AppModel.h"

#include "account/SignInRules.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/TransportError.h"
#include "files/FilesFlow.h"
#include "model/HeldInbox.h"
#include "model/KeypointFieldsModel.h"
#include "model/Presenter.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// How long a refused sign-out shows its key on the status line.
constexpr std::chrono::seconds signOutOverride{4};

QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& refusal) {
        return refusal.key + u" "_s + QString::number(refusal.code);
    } catch (const TransportError& failure) {
        return failure.description;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    }
}

} // namespace

std::optional<QString> AppModel::signOutDetail(const std::function<bool(const QString&)>& has) const
{
    const QString files = u"account_signout_confirm_files"_s;
    if (m_files->runs() && has(files))
        return m_strings.t(files);
    // A rewrite in parts stops at the sign-out; the engine keeps what it wrote, as at a quit.
    const QString rewrite = u"account_signout_confirm_rewrite"_s;
    if (isRunningSplit() && has(rewrite))
        return m_strings.t(rewrite);
    return std::nullopt;
}

std::pair<QString, std::optional<QString>> AppModel::signOutQuestion() const
{
    return {m_strings.t(u"account_signout_confirm"_s),
            signOutDetail([this](const QString& key) { return m_strings.values().contains(key); })};
}

QCoro::Task<bool> AppModel::askSignOutQuestion(QString message, std::optional<QString> detail)
{
    // Asked under the self-check switches too: a run that signs out answers it itself.
    if (!m_presenter)
        co_return false;
    co_return co_await m_presenter->askConfirm(message, detail, m_strings.language());
}

void AppModel::signOut()
{
    if (!m_backend || !isCloud() || !isSignedIn())
        return;
    DetachedTask::start(u"sign-out question"_s, signOutAfterQuestion());
}

QCoro::Task<void> AppModel::signOutAfterQuestion()
{
    QPointer<AppModel> self(this);
    const std::pair<QString, std::optional<QString>> question = signOutQuestion();
    const bool yes = co_await askSignOutQuestion(question.first, question.second);
    if (!self)
        co_return;
    if (!yes) {
        NativeLog::write(u"account: sign-out cancelled at the confirmation"_s);
        co_return;
    }
    // The question was open while the event loop ran: the account may have gone meanwhile.
    if (!m_backend || !isCloud() || !isSignedIn())
        co_return;
    NativeLog::write(u"account: POST /api/account/logout"_s);
    m_files->beginSignOut();
    DetachedTask::start(u"sign-out"_s, runSignOut(m_accountEpoch));
}

QCoro::Task<void> AppModel::runSignOut(int account)
{
    QPointer<AppModel> self(this);
    const QPointer<Backend> client(m_backend.get());
    std::exception_ptr failure;
    try {
        if (!client)
            throw APIError::generic(0);
        co_await client->accountLogout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString key = SignInRules::messageKey(failure);
        NativeLog::write(u"account: logout refused ("_s + describe(failure) + u") -> "_s + key);
        // A refusal that comes after the account changed is not the next account's business.
        if (self && m_accountEpoch == account)
            showOverride(key, signOutOverride);
    }
    if (!self)
        co_return;
    co_await refreshStatusOnce();
    if (!self)
        co_return;
    m_files->signOutAnswered();
}

void AppModel::seenSignedOut()
{
    m_guideDecided = false;
    m_engineWarmed = false;
    ++m_accountEpoch;
    // A status read before an accepted sign-in took effect still says signed out: only the
    // account's own sign-out ends what the sign-in began.
    if (m_signedInSeen)
        m_signedInHere = false;
    Onboarding::shared().forgetGuide();
    followAnotherUse();
    if (!m_signedInSeen)
        return;
    m_signedInSeen = false;
    const bool trainingInFront = m_tab == Tab::Onboarding;
    TrainingMonitor::shared().forgetAll();
    Onboarding::shared().forgetSession();
    forgetHistory();
    m_kp->forgetAccount();
    forgetWritingPanes();
    // Sent for the account that left: it reaches no other.
    if (m_heldInbox) {
        m_heldInbox.reset();
        HeldInbox::drop();
    }
    if (trainingInFront)
        reopenWritingScreenPending = true;
    m_restoreWatchPending = true;
}
