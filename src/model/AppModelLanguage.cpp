// The writing language and the input form as the user chooses them.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/InputForm.h"
#include "core/NativeLog.h"
#include "core/UserDefaults.h"
#include "core/WritingLanguage.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/KeypointFieldsModel.h"
#include "training/Onboarding.h"

using namespace Qt::StringLiterals;

// Choosing the current language again ends at the comparison, so nothing is stored, logged or
// asked of the engine.
void AppModel::setWritingLang(const QString& value)
{
    const QString old = m_writingLang;
    if (value == old)
        return;
    // Set before the status refresh starts, because readStatus copies this value for its request.
    // A poll read still out for the old language is then dropped when it returns, since its
    // language no longer matches.
    m_writingLang = value;
    WritingLanguage::store(value);
    m_noteKey.reset();
    emit changed();
    NativeLog::write(u"writing language: "_s + old + u" -> "_s + value);
    Onboarding::shared().writingLanguageChanged(value);
    scheduleSplitPlan();
    // The units table, the limits and the styles follow the new language at once.
    DetachedTask::start(u"status refresh"_s, refreshStatusOnce());
}

void AppModel::setChosenInputForm(const std::optional<QString>& value)
{
    const std::optional<QString> old = m_chosenInputForm;
    if (value == old)
        return;
    m_chosenInputForm = value;
    // No value means the user's choice is withdrawn: the stored key goes too, except while
    // InputForm reports a forced form.
    if (value)
        InputForm::store(*value);
    else if (!InputForm::forced())
        UserDefaults::remove(u"rariz.kivo.vavad.inputForm"_s);
    m_noteKey.reset();
    emit changed();
    NativeLog::write(u"input form: "_s + old.value_or(u"-"_s) + u" -> "_s + value.value_or(u"-"_s));
    m_kp->formChanged();
    scheduleSplitPlan();
    warmForRewriteScreen(u"form"_s);
}

// Unlike the user's choice, this value is neither stored nor logged; views are only told to read
// it again.
void AppModel::setSelftestInputForm(const std::optional<QString>& value)
{
    if (value == m_selftestInputForm)
        return;
    m_selftestInputForm = value;
    emit changed();
}

void AppModel::setSelftestFormSwitch(std::optional<bool> value)
{
    if (value == m_selftestFormSwitch)
        return;
    m_selftestFormSwitch = value;
    emit changed();
}

void AppModel::rememberVavadRow()
{
    if (!m_status || !m_status->profile || stylesOfNobody())
        return;
    const QString& sid = m_status->profile->sid;
    // A profile missing from the listed rows leaves the last remembered sid as it was, so
    // m_lastVavadRowSid only takes sids that had a row when they were noted.
    const bool listed = std::any_of(m_status->profiles.begin(), m_status->profiles.end(),
                                    [&](const ProfileRef& row) { return row.sid == sid; });
    if (listed)
        m_lastVavadRowSid = sid;
}
