/*
 * Reads the style profiles from the latest status and asks the engine to switch between them. The
 * queries keep no list of their own, so without a status the list is empty and switching is off. A
 * switch runs as a detached task: it posts the sid, then either shows the refusal on the status
 * line or reads the status again, and that new status is what moves the current style here.
 */
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/TransportError.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"

using namespace Qt::StringLiterals;

namespace {

// How long a refused style switch shows its key on the status line.
constexpr std::chrono::seconds profileRefusalOverride{4};

bool lists(const QList<ProfileRef>& profiles, const QString& sid)
{
    return std::any_of(profiles.begin(), profiles.end(), [&](const ProfileRef& row) { return row.sid == sid; });
}

} // namespace

QList<ProfileRef> AppModel::profiles() const
{
    return m_status ? m_status->profiles : QList<ProfileRef>();
}

std::optional<QString> AppModel::currentProfileSid() const
{
    if (!m_status || !m_status->profile)
        return std::nullopt;
    return m_status->profile->sid;
}

QString AppModel::profileMenuTitle(const ProfileRef& profile) const
{
    return profile.menuTitle();
}

bool AppModel::showsVavadSwitch() const
{
    // One profile leaves nothing to choose: a list of 1 gives false, 2 gives true.
    return m_status && m_status->profiles.size() > 1;
}

bool AppModel::stylesOfNobody() const
{
    // An engine that is not cloud passes whether or not anyone is signed in.
    return isCloud() && !isSignedIn();
}

bool AppModel::canSwitchProfile() const
{
    return !m_working && !m_files->busy() && !stylesOfNobody() && showsVavadSwitch();
}

// The row to mark is tried in order: the current style, the last remembered row, the first row.
// With rows a, b, c, a current x that is not listed and a remembered b, the answer is b; with
// nothing remembered it is a.
QString AppModel::vavadRowSelection() const
{
    if (stylesOfNobody())
        return QString();
    const QList<ProfileRef> rows = profiles();
    if (const std::optional<QString> current = currentProfileSid(); current && lists(rows, *current))
        return *current;
    if (m_lastVavadRowSid && lists(rows, *m_lastVavadRowSid))
        return *m_lastVavadRowSid;
    return rows.isEmpty() ? QString() : rows.first().sid;
}

void AppModel::requestProfile(const QString& sid)
{
    selectProfile(sid, false);
}

void AppModel::selectProfile(const QString& sid, bool evenIfCurrent)
{
    if (!m_backend)
        return;
    // Without a status the current sid is none, which equals no sid, so the switch still goes out.
    if (!evenIfCurrent && currentProfileSid() == sid)
        return;
    NativeLog::write(u"profile: POST /api/profile sid="_s + sid);
    // The lambda captures nothing and takes its values as parameters, because the coroutine keeps
    // those in its own frame after this method has returned.
    auto run = [](QPointer<AppModel> self, QPointer<Backend> client, QString sid) -> QCoro::Task<void> {
        std::optional<QString> refusal;
        try {
            if (!client)
                co_return;
            co_await client->setProfile(sid);
        } catch (const APIError& error) {
            NativeLog::write(u"profile: switch to "_s + sid + u" refused: "_s + QString::number(error.code) + u' '
                             + error.key);
            refusal = error.key;
        } catch (const TransportError& error) {
            NativeLog::write(u"profile: switch to "_s + sid + u" refused: "_s + error.description);
            refusal = u"status_error_generic"_s;
        } catch (const std::exception& error) {
            NativeLog::write(u"profile: switch to "_s + sid + u" refused: "_s + QString::fromUtf8(error.what()));
            refusal = u"status_error_generic"_s;
        }
        // The model may have been destroyed during the request, so it is tested again before use.
        if (!self)
            co_return;
        if (refusal) {
            self->showOverride(*refusal, profileRefusalOverride);
            co_return;
        }
        // The new style and what follows from it (limits, key-point use, picker) show at once.
        co_await self->refreshStatusOnce();
    };
    DetachedTask::start(u"style switch"_s, run(QPointer<AppModel>(this), QPointer<Backend>(m_backend.get()), sid));
}
