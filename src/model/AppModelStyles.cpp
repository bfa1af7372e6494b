// The style choice of the menus. Switching styles comes with the styles screen; until then a
// request is only logged.
#include "model/AppModel.h"

#include "core/NativeLog.h"
#include "engine/answers/ProfileRef.h"
#include "engine/answers/StatusSnapshot.h"

using namespace Qt::StringLiterals;

QString AppModel::currentProfileSid() const
{
    return m_status && m_status->profile ? m_status->profile->sid : QString();
}

QString AppModel::profileMenuTitle(const ProfileRef& profile) const
{
    return profile.menuTitle();
}

void AppModel::requestProfile(const QString& sid)
{
    NativeLog::write(u"profile: switch to "_s + sid + u" is not offered in this build"_s);
}
