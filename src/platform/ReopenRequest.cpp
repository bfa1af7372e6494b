/*
 * Sends the "Reopen" method call to a named service on the session bus in two ways. One waits for
 * the answer on the event loop and hands an error to a callback; the other sends the message and
 * returns at once, with a reason if it could not go out.
 */
#include "platform/ReopenRequest.h"

#include "platform/ReopenService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

using namespace Qt::StringLiterals;

void ReopenRequest::send(const QString& serviceName, std::function<void(const QString& error)> onFailure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Here the callback runs before `send` returns; a failed call reaches it later, from the
        // event loop.
        onFailure(u"no session bus"_s);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, ReopenService::objectPath,
                                                             ReopenService::interfaceName, u"Reopen"_s);
    // The watcher must outlive this function, so the application owns it until it deletes itself
    // after the answer.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onFailure = std::move(onFailure)](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             onFailure(done->error().message());
                         done->deleteLater();
                     });
}

std::optional<QString> ReopenRequest::sendNoReply(const QString& serviceName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return u"no session bus"_s;
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, ReopenService::objectPath,
                                                             ReopenService::interfaceName, u"Reopen"_s);
    // A method call sent this way is marked as wanting no reply.
    if (!bus.send(call)) {
        const QString why = bus.lastError().message();
        return why.isEmpty() ? u"the request could not be sent"_s : why;
    }
    return std::nullopt;
}
