#include "platform/ReopenRequest.h"

#include "platform/ReopenService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

using namespace Qt::StringLiterals;

void ReopenRequest::send(const QString& serviceName, std::function<void(const QString& error)> onFailure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        onFailure(u"no session bus"_s);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, ReopenService::objectPath,
                                                             ReopenService::interfaceName, u"Reopen"_s);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onFailure = std::move(onFailure)](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             onFailure(done->error().message());
                         done->deleteLater();
                     });
}
