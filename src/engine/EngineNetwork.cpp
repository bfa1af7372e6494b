#include "engine/EngineNetwork.h"

#include "engine/stubs/StubRegistry.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QPointer>

EngineNetwork::EngineNetwork(QObject* parent)
    : QNetworkAccessManager(parent)
{
    setProxy(QNetworkProxy::NoProxy);
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

EngineNetwork& EngineNetwork::shared()
{
    static QPointer<EngineNetwork> instance;
    if (!instance)
        instance = new EngineNetwork(QCoreApplication::instance());
    return *instance;
}

QNetworkReply* EngineNetwork::createRequest(Operation operation, const QNetworkRequest& request,
                                            QIODevice* outgoingData)
{
    StubRegistry& stubs = StubRegistry::shared();
    if (stubs.claims(request.url())) {
        const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
        if (QNetworkReply* reply = stubs.open(operation, request, body, this))
            return reply;
    }
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}
