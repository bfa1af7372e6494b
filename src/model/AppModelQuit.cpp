// The questions asked on quit while long work runs.
#include "model/AppModel.h"

#include "model/Presenter.h"

using namespace Qt::StringLiterals;

bool AppModel::askQuitQuestion(const QString& titleKey, const QString& bodyKey)
{
    if (m_selftest)
        return true;
    // Nobody to ask: keeping the work is the default.
    if (!m_presenter)
        return false;
    return m_presenter->askKeepOrQuit(m_strings.t(titleKey), m_strings.t(bodyKey), m_strings.t(u"split_quit_keep"_s),
                                      m_strings.t(u"split_quit_confirm"_s), m_strings.language());
}
