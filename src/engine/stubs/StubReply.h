#pragma once

#include "engine/stubs/StubRegistry.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

// What a stub and its waiting reply share. The reply clears `reply` under the mutex when it
// goes, so an answer from a worker thread is posted only while the reply exists.
struct StubResponder::Link
{
    QMutex mutex;
    StubReply* reply = nullptr;
    bool answered = false;
    bool stopped = false;
};

// The in-process answer to one request: status, headers and body, delivered on the thread the
// request was made on, like any network reply.
class StubReply final : public QNetworkReply
{
    Q_OBJECT
public:
    StubReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent);
    ~StubReply() override;

    std::shared_ptr<StubResponder::Link> link() const { return m_link; }

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    friend class StubResponder;
    void deliver(const StubResponse& response);
    void fail(QNetworkReply::NetworkError error, const QString& text);

    std::shared_ptr<StubResponder::Link> m_link;
    QByteArray m_body;
    qsizetype m_offset = 0;
    QTimer m_timeout;
};
