// What the style-training models ask of the application model, installed into their shared
// instances. Each closure holds the model weakly.
#include "model/AppModel.h"

#include "core/AppLanguage.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/Presenter.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

namespace {

// The parameter is the coroutine's own copy, so the weak pointer outlives the closure that passed
// it. With the model gone the task simply finishes.
QCoro::Task<void> refreshVia(QPointer<AppModel> model)
{
    if (model)
        co_await model->refreshStatusOnce();
}

// Gives the question closure a task to return when nobody can be asked, so that closure can stay a
// plain function instead of a coroutine that depends on its captures.
QCoro::Task<bool> answeredNo()
{
    co_return false;
}

} // namespace

void AppModel::wireTraining()
{
    const QPointer<AppModel> self(this);
    TrainingHost host;
    host.backend = [self] { return self ? self->backend() : nullptr; };
    host.isCloud = [self] { return self && self->isCloud(); };
    host.signedIn = [self] {
        // Without a model or a status the answer is none, not false, so "unknown" stays apart from
        // "signed out".
        return self && self->status() ? self->status()->signedIn : std::nullopt;
    };
    host.writingLang = [self] { return self ? self->writingLang() : u"ja"_s; };
    host.appStrings = [self] { return self ? self->strings() : Strings::placeholder(); };
    host.reopenAfterSignIn = [self] {
        if (self)
            self->reopenWritingScreenPending = true;
    };
    host.refreshStatus = [self] { return refreshVia(self); };
    host.profileCount = [self] {
        return self && self->status() ? static_cast<int>(self->status()->profiles.size()) : 0;
    };
    Onboarding& onboarding = Onboarding::shared();
    // Every closure has to be set before this point; one added to the local host later would not
    // reach the onboarding.
    onboarding.host = host;
    // Nobody to ask: nothing is replaced unasked.
    const Onboarding::Question askOkCancel = [self](QString text) -> QCoro::Task<bool> {
        if (!self || !self->m_presenter)
            return answeredNo();
        // The question appears in the application's language, which is separate from the writing
        // language handed out above.
        return self->m_presenter->askOkOrCancel(text, AppLanguage::current());
    };
    onboarding.confirmNewSession = askOkCancel;
    onboarding.confirmSwap = askOkCancel;
    TrainingMonitor::shared().host = host;
}
