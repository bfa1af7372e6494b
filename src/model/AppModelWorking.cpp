// The working flag and its keep-awake activity, the main window's tab, and the limits in force.
#include "model/AppModel.h"

#include "core/NativeLog.h"
#include "core/UnitsTable.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "platform/KeepAwake.h"
#include "training/Onboarding.h"

using namespace Qt::StringLiterals;

// The flag is stored before anything else runs, because updateKeepAwake and the listeners of
// changed() read the new value.
void AppModel::setWorking(bool value)
{
    const bool old = m_working;
    m_working = value;
    if (value != old) {
        updateKeepAwake();
        emit changed();
    }
    // A finished file job leaves the window when a rewrite begins; a running one stays.
    if (!old && value && m_files->hasJob() && !m_files->busy())
        m_files->close();
}

void AppModel::updateKeepAwake()
{
    // An activity already held is kept, so a repeated call while working does not begin a second
    // one.
    if (m_working && !m_keepAwakeActivity) {
        m_keepAwakeActivity = KeepAwakeActivity::begin(u"KIVO Vavad is writing a rewrite"_s);
        NativeLog::write(u"awake: held while a rewrite runs"_s);
    } else if (!m_working) {
        letGoKeepAwake();
    }
}

void AppModel::letGoKeepAwake()
{
    if (!m_keepAwakeActivity)
        return;
    m_keepAwakeActivity.reset();
    NativeLog::write(u"awake: let go"_s);
}

bool AppModel::keepingAwake() const
{
    return m_keepAwakeActivity != nullptr;
}

void AppModel::setTab(Tab value)
{
    const Tab old = m_tab;
    // Choosing the tab already shown does nothing, so the onboarding is not opened a second time.
    if (value == old)
        return;
    m_tab = value;
    NativeLog::write(u"tab: "_s + toText(old) + u" -> "_s + toText(value));
    emit changed();
    if (value == Tab::Onboarding) {
        Onboarding::shared().open();
    } else {
        Onboarding::shared().leftTab();
        warmForRewriteScreen(u"tab"_s);
    }
}

// The engine's units count only for the language being written. If the status still carries units
// for "ja" after the writing language became "en", the built-in table for "en" applies until a
// matching status arrives.
UnitsTable AppModel::limits() const
{
    if (m_status && m_status->units && m_status->units->lang == m_writingLang)
        return *m_status->units;
    return UnitsTable::builtIn(m_writingLang);
}
