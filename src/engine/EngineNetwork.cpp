#include "engine/EngineNetwork.h"

#include "engine/stubs/StubRegistry.h"

#include <QNetworkProxy>

EngineNetwork::EngineNetwork(QObject* parent)
    : QNetworkAccessManager(parent)
{
    setProxy(QNetworkProxy::NoProxy);
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

EngineNetwork& EngineNetwork::shared()
{
    // Kept for the life of the process, never torn down with the application object: the
    // manager's network thread is stopped when the manager goes, and whatever is still queued
    // for that thread is dropped unhandled. A request aborted just before the end (a time-out,
    // a cancelled search) has its clean-up queued there, so tearing down would lose that
    // request's connection and transfer objects, depending on which thread got there first.
    static EngineNetwork* const instance = new EngineNetwork(nullptr);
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
