/*
 * Takes a logind inhibitor over the system bus and ties its life to an object. The caller always
 * gets an activity back; one without an inhibitor means the lock was not taken, and the log says
 * why.
 */
#include "platform/KeepAwake.h"

#include "core/NativeLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

using namespace Qt::StringLiterals;

namespace {
// A local bus call; longer means logind is not answering and the activity goes on without it.
constexpr int inhibitCallTimeoutMs = 1000;
} // namespace

struct KeepAwakeActivity::Inhibitor
{
    QDBusUnixFileDescriptor descriptor;
};

KeepAwakeActivity::KeepAwakeActivity(QString reason)
    : m_reason(std::move(reason))
{
}

// Defined here because unique_ptr can destroy an Inhibitor only where that type is complete.
KeepAwakeActivity::~KeepAwakeActivity() = default;

bool KeepAwakeActivity::inhibiting() const
{
    return m_inhibitor && m_inhibitor->descriptor.isValid();
}

std::unique_ptr<KeepAwakeActivity> KeepAwakeActivity::begin(const QString& reason)
{
    std::unique_ptr<KeepAwakeActivity> activity(new KeepAwakeActivity(reason));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        NativeLog::write(u"awake: inhibit not taken (no system bus): "_s + reason);
        return activity;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s,
                                                       u"org.freedesktop.login1.Manager"_s, u"Inhibit"_s);
    call << u"idle:sleep"_s << u"KIVO Vavad"_s << reason << u"block"_s;
    // Blocks the calling thread until logind answers or the timeout passes.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, inhibitCallTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid()) {
        NativeLog::write(u"awake: inhibit not taken ("_s + reply.error().message() + u"): "_s + reason);
        return activity;
    }
    // This copy keeps the descriptor open once the reply is gone; destroying the activity drops
    // it, and logind then ends the inhibit.
    activity->m_inhibitor = std::make_unique<Inhibitor>(Inhibitor{reply.value()});
    return activity;
}
