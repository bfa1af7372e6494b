// Baseline: a minimal resident Qt program that reads the engine status once a second over one
// kept-alive connection and parses it, with nothing shown.
//
// baseline_poller PORT
#include <QApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace {

constexpr std::chrono::seconds pollInterval{1};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/api/status?lang=ja").arg(args[1].toInt()));
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QTimer poll;
    poll.setInterval(pollInterval);
    QObject::connect(&poll, &QTimer::timeout, &network, [&network, &address] {
        QNetworkReply* reply = network.get(QNetworkRequest(address));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
            const QJsonDocument status = QJsonDocument::fromJson(reply->readAll());
            Q_UNUSED(status);
            reply->deleteLater();
        });
    });
    poll.start();
    return QApplication::exec();
}
