/*
 * Builds the one application model and answers the basic questions about its state. The
 * constructor makes the key-point and file models, passes their changes on as `changed()`, and
 * installs the hooks through which they and the shared sign-in flow reach back here. The
 * predicates are worked out on each call from the latest status, the stored choices and the
 * self-check overrides, so nothing derived can go stale. Without a status, the ones that depend on
 * it alone answer no.
 */
#include "model/AppModel.h"

#include "account/SignInFlow.h"
#include "core/Boot.h"
#include "core/InputForm.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "core/Units.h"
#include "core/UnitsTable.h"
#include "core/WritingLanguage.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/KeypointFieldsModel.h"
#include "model/Presenter.h"
#include "platform/KeepAwake.h"

#include <QDesktopServices>


using namespace Qt::StringLiterals;

namespace {

// How long the status line says the model was unloaded.
constexpr std::chrono::seconds unloadOverride{3};

} // namespace

QString AppModel::toText(Tab tab)
{
    return tab == Tab::Onboarding ? u"onboarding"_s : u"rewrite"_s;
}

AppModel& AppModel::shared()
{
    // Built once on first use and never deleted, so no destructor runs at exit. The training is
    // wired only after the constructor has finished.
    static AppModel* instance = [] {
        auto* model = new AppModel();
        model->wireTraining();
        return model;
    }();
    return *instance;
}

AppModel::AppModel()
    : m_kp(std::make_unique<KeypointFieldsModel>())
    , m_files(std::make_unique<FilesFlow>())
    , m_strings(Strings::placeholder())
    , m_isMock(Boot::mock())
    , m_writingLang(WritingLanguage::stored())
    , m_chosenInputForm(InputForm::stored())
    , m_selftest(Boot::selftest())
{
    connect(m_kp.get(), &KeypointFieldsModel::changed, this, &AppModel::changed);
    wireKeypoints();
    wireFiles();
    connect(m_files.get(), &FilesFlow::changed, this, &AppModel::changed);

    // Defaults for public hooks, which can be replaced later. They may capture `this` plainly
    // because the model owns them.
    rewriteScreenShowing = [this] { return rewriteScreenShowingNow(); };
    openURL = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    watchAnotherUse();
    // The shared sign-in flow reaches the engine through this model's client, whichever it is
    // at the time of each call.
    SignInFlow::shared().setTransport(
        SignInFlow::Transport::backend([self = QPointer<AppModel>(this)] { return self ? self->backend() : nullptr; }));
    stoppedWatchIsActive = [this] { return m_presenter && m_presenter->applicationActive(); };
    writeStoppedCopy = [this](const QString& text) { writeCopy(text); };
    // The sign-in flow is shared and can outlive a model, hence the guarded pointer.
    SignInFlow::shared().onSignedIn = [self = QPointer<AppModel>(this)] {
        if (self)
            self->signInSucceeded();
    };
}

// Defined here because the `unique_ptr` members need their forward-declared types complete to
// delete them.
AppModel::~AppModel() = default;

void AppModel::wireKeypoints()
{
    const QPointer<AppModel> self(this);
    m_kp->backend = [self]() -> Backend* { return self ? self->backend() : nullptr; };
    m_kp->vavadUse = [self]() -> std::optional<QString> {
        return self && self->m_status ? self->m_status->kpUse : std::nullopt;
    };
    m_kp->isCloud = [self] { return self && self->isCloud(); };
    m_kp->isKeypointForm = [self] { return self && self->inputForm() == u"keypoints"_s; };
    m_kp->currentInput = [self] { return self ? self->input() : QString(); };
    m_kp->setInput = [self](const QString& text) {
        if (self)
            self->setInput(text);
    };
}

void AppModel::setInput(const QString& text)
{
    // Setting the same text again still goes through while a note shows, so that the note is
    // cleared.
    if (text == m_input && !m_noteKey)
        return;
    m_input = text;
    m_noteKey.reset();
    emit changed();
    scheduleSplitPlan();
}

QString AppModel::inputForm() const
{
    // The self-check's form goes before the forced one.
    const std::optional<QString> forced = m_selftestInputForm ? m_selftestInputForm : InputForm::forced();
    return InputForm::effective(forced, offersInputForm(), m_chosenInputForm,
                                m_status ? m_status->form : std::nullopt);
}

bool AppModel::offersInputForm() const
{
    // An override of false counts too: it hides the switch even when the status offers it.
    if (m_selftestFormSwitch)
        return *m_selftestFormSwitch;
    return m_status && m_status->formSwitch;
}

bool AppModel::offersWritingLanguage() const
{
    // With "en" chosen the choice stays on offer on any engine, so the user can get back to "ja".
    return isCloud() || m_writingLang != u"ja"_s;
}

bool AppModel::isCloud() const
{
    return m_status && m_status->engine == u"cloud"_s;
}

bool AppModel::isReady() const
{
    return m_status && m_status->state == u"ready"_s;
}

bool AppModel::isSignedIn() const
{
    return m_status && m_status->signedIn == true;
}

bool AppModel::accountIsKnown(const StatusSnapshot& status)
{
    if (status.engine != u"cloud"_s)
        return true;
    if (status.signedIn != true)
        return false;
    // A signed-in account without a profile is settled too; any other error, or a state such as
    // loading, is not.
    return status.state == u"ready"_s
        || (status.state == u"error"_s && status.errorKey == u"status_error_no_profile"_s);
}

bool AppModel::inputIsUnsent() const
{
    // An open input-method composition is typing too, even in an empty box.
    if (composing())
        return true;
    if (Units::norm(m_input).isEmpty())
        return false;
    // With a baseline of "abc", "abc" counts as sent and "abcd" as unsent.
    return m_input != m_inputBaseline;
}

void AppModel::setFatal(const QString& key)
{
    if (m_fatalKey == key)
        return;
    m_fatalKey = key;
    emit changed();
}

// --- Sign-in sheet ------------------------------------------------------------------------------

bool AppModel::signInSheetShown() const
{
    return m_signInPresenter.shown;
}
