/*
 * Claims a bus name for this process or, when another process holds it, passes the request on to
 * that one. The public claiming methods differ only in the connection, the text and whether they
 * forward; all run through `claimOnBus`, whose outcome tells the caller how the launch stands.
 * Calls that arrive over the bus come out as Qt signals, so the application has to connect to
 * those before it claims the name.
 */
#include "platform/ReopenService.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

// A running copy answers at once; a hung one must not hold the new launch up for long.
constexpr int reopenCallTimeoutMs = 5000;
constexpr int digestHexLength = 16;

} // namespace

// The path is hashed as spelled, so two spellings of one folder give two names. The 16 hex digits
// kept are the first 8 bytes of the SHA-256 digest; a digest starting "3fa9" gives an element
// starting "s3fa9".
QString ReopenService::serviceName(const QString& bundleID, const QString& supportDir)
{
    const QByteArray digest = QCryptographicHash::hash(supportDir.toUtf8(), QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(digestHexLength);
    // A bus name element must not begin with a digit.
    return bundleID + u".s"_s + QString::fromLatin1(digest);
}

ReopenService::ReopenService(QObject* parent)
    : QObject(parent)
{
}

namespace {

// `text` none with `forward` false: takes the name when it is free and asks nobody anything.
ReopenService::Outcome claimOnBus(ReopenService* service, const QString& serviceName, QDBusConnection bus,
                                  const std::optional<QString>& text, bool forward = true)
{
    using Outcome = ReopenService::Outcome;
    const QString objectPath = ReopenService::objectPath;
    if (!bus.isConnected() || !bus.interface())
        return Outcome::NoBus;

    // The object is in place before the name is ours, so a forwarded call never misses it.
    if (!bus.registerObject(objectPath, service, QDBusConnection::ExportScriptableSlots))
        return Outcome::NoBus;

    // Without queueing, a taken name is reported at once instead of falling to this process later,
    // when its owner quits.
    const auto reply = bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Outcome::Registered;
    // The name went to someone else or the request failed, so the object registered above is
    // withdrawn again.
    bus.unregisterObject(objectPath);
    if (!reply.isValid())
        return Outcome::NoBus;
    if (!forward)
        return Outcome::Unanswered;

    // Presence decides, not length: an empty but given text still goes to "rewriteSelection".
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, ReopenService::interfaceName,
                                                       text ? u"rewriteSelection"_s : u"Reopen"_s);
    if (text)
        call << *text;
    // The wait lasts at most 5000 ms and keeps the event loop running, so other events may be
    // handled before this returns. An error reply and a timeout both count as unanswered.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, reopenCallTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage ? Outcome::Forwarded : Outcome::Unanswered;
}

} // namespace

ReopenService::Outcome ReopenService::claim(const QString& serviceName, const std::optional<QString>& text)
{
    return claimOnBus(this, serviceName, QDBusConnection::sessionBus(), text);
}

ReopenService::Outcome ReopenService::serve(const QString& serviceName)
{
    return claimOnBus(this, serviceName, QDBusConnection::sessionBus(), std::nullopt, false);
}

// A connection name Qt does not know yields an unconnected bus, and so NoBus.
ReopenService::Outcome ReopenService::claimOn(const QString& serviceName, const QString& connectionName,
                                              const std::optional<QString>& text)
{
    return claimOnBus(this, serviceName, QDBusConnection(connectionName), text);
}

QString ReopenService::logLine(Outcome outcome, const QString& serviceName)
{
    switch (outcome) {
    case Outcome::Registered:
        return u"launch: single instance as "_s + serviceName;
    case Outcome::Forwarded:
        return u"launch: already running as "_s + serviceName + u"; asked it to reopen, exiting"_s;
    case Outcome::Unanswered:
        return u"launch: "_s + serviceName + u" is taken but did not answer; running anyway"_s;
    case Outcome::NoBus:
        return u"launch: no session bus; not checking for a running copy"_s;
    }
    // Reached only by a value outside the enum; every listed outcome returns above.
    return {};
}

void ReopenService::Reopen()
{
    emit reopenRequested();
}

void ReopenService::rewriteSelection(const QString& text)
{
    emit rewriteSelectionRequested(text);
}
