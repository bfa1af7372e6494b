#pragma once

#include <QNetworkAccessManager>

// The process's one network manager for engine calls: no proxy, no cache, redirects handed to
// the caller. Requests that an in-process stub claims never reach a socket.
class EngineNetwork final : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // Made on first use on the calling thread (the GUI thread); lives as long as the process.
    static EngineNetwork& shared();

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    explicit EngineNetwork(QObject* parent);
};
