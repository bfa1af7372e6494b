#include "model/AppModel.h"

#include "app/Boot.h"
#include "app/InputForm.h"
#include "app/NativeLog.h"
#include "app/Units.h"
#include "app/UnitsTable.h"
#include "app/WritingLanguage.h"
#include "engine/Backend.h"
#include "engine/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/TaskHandle.h"
#include "platform/KeepAwake.h"
#include "window/KeypointFieldsModel.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

bool validForm(const std::optional<QString>& form)
{
    return form && InputForm::forms().contains(*form);
}

} // namespace

QString AppModel::toText(Tab tab)
{
    return tab == Tab::Onboarding ? u"onboarding"_s : u"rewrite"_s;
}

AppModel& AppModel::shared()
{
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
    connect(m_files.get(), &FilesFlow::changed, this, &AppModel::changed);
    m_files->app = this;

    askSplitQuit = [this] { return askQuitQuestion(u"split_quit_title"_s, u"split_quit_body"_s); };
    askFilesQuit = [this] { return askQuitQuestion(u"files_quit_title"_s, u"files_quit_body"_s); };
    rewriteScreenShowing = [this] { return rewriteScreenShowingNow(); };
    m_showStartupAlert = [](const QString& message, const QString& problems) {
        QMessageBox alert(QMessageBox::Critical, QString(), message);
        alert.setInformativeText(problems);
        alert.exec();
    };
}

AppModel::~AppModel() = default;

void AppModel::setInput(const QString& text)
{
    if (text == m_input && !m_noteKey)
        return;
    m_input = text;
    m_noteKey.reset();
    emit changed();
}

bool AppModel::isRunningSplit() const
{
    // The result pane's running state carries the part count; until it reports two or more
    // parts, a running job is not a rewrite in parts.
    return m_working && m_runningChunks >= 2;
}

QString AppModel::inputForm() const
{
    const std::optional<QString> forced = m_selftestInputForm ? m_selftestInputForm : InputForm::forced();
    if (validForm(forced))
        return *forced;
    const QString base = m_status && validForm(m_status->form) ? *m_status->form : u"draft"_s;
    if (offersInputForm() && validForm(m_chosenInputForm))
        return *m_chosenInputForm;
    return base;
}

bool AppModel::offersInputForm() const
{
    if (m_selftestFormSwitch)
        return *m_selftestFormSwitch;
    return m_status && m_status->formSwitch;
}

bool AppModel::offersWritingLanguage() const
{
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
    return status.state == u"ready"_s
        || (status.state == u"error"_s && status.errorKey == u"status_error_no_profile"_s);
}

QString AppModel::statusLine() const
{
    if (m_fatalKey)
        return m_strings.t(*m_fatalKey);
    if (!m_status)
        return m_strings.t(u"status_starting"_s);
    const StatusSnapshot& s = *m_status;
    if (s.state == u"error"_s)
        return m_strings.t(s.errorKey.value_or(u"status_error_generic"_s));
    if (s.state == u"busy"_s)
        return m_strings.t(u"status_busy"_s);
    if (s.state == u"ready"_s)
        return m_strings.fill(u"status_ready_pattern"_s, {{u"date"_s, s.ckptDate.value_or(QString())}});
    if (s.state == u"loading"_s && s.stage) {
        if (*s.stage == u"check_files"_s)
            return m_strings.t(u"status_checking"_s);
        if (*s.stage == u"load_model"_s || *s.stage == u"apply_vavad"_s)
            return m_strings.t(u"status_loading_vavad"_s);
        if (*s.stage == u"warmup"_s)
            return m_strings.t(u"status_warming"_s);
    }
    return m_strings.t(u"status_starting"_s);
}

bool AppModel::inputIsUnsent() const
{
    if (Units::norm(m_input).isEmpty())
        return false;
    return m_input != m_inputBaseline;
}

void AppModel::setFatal(const QString& key)
{
    if (m_fatalKey == key)
        return;
    m_fatalKey = key;
    emit changed();
}

// --- Menu and window commands: the windows and flows behind them come with their own screens.

void AppModel::openOnboarding()
{
    setTab(Tab::Onboarding);
}

void AppModel::openAnotherUse()
{
    setTab(Tab::Onboarding);
}

void AppModel::openAIConnect()
{
    NativeLog::write(u"ai connect: claude: not offered in this build"_s);
}

void AppModel::unload()
{
    NativeLog::write(u"unload: not offered in this build"_s);
}

void AppModel::openAccountPage()
{
    NativeLog::write(u"account: the account page is not offered in this build"_s);
}

void AppModel::signOut()
{
    NativeLog::write(u"account: sign-out is not offered in this build"_s);
}
