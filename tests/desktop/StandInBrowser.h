#pragma once

// The browser a person signs in with, as the engine's "BROWSER": a program the engine's opener
// does not know, which shows a window of its own (a text field, as a page's) and stays in the
// foreground until it is closed. It keeps the address it was handed; the page it names is
// signed in on by `signIn`, as the person does in the browser. It ends with this object.
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

class StandInBrowser
{
public:
    static constexpr std::chrono::milliseconds limit{10000};

    StandInBrowser()
    {
        const QDir folder(m_dir.path());
        // The window stays while this end is open: its standard input ends when it closes.
        const QByteArray held = folder.filePath(QStringLiteral("held")).toLocal8Bit();
        if (::mkfifo(held.constData(), 0600) == 0)
            m_held = ::open(held.constData(), O_RDWR | O_CLOEXEC);
        QFile opener(program());
        if (opener.open(QIODevice::WriteOnly)) {
            // A temporary folder's name holds no quote.
            const auto quoted = [&](const char* name) {
                return "'" + folder.filePath(QString::fromLatin1(name)).toLocal8Bit() + "'";
            };
            opener.write("#!/bin/sh\necho $$ > " + quoted("pid") + "\nprintf '%s\\n' \"$1\" > "
                         + quoted("address.part") + " && mv " + quoted("address.part") + " " + quoted("address")
                         + "\nexec '" + QByteArray(KIVO_TEST_TEXTWINDOW) + "' --cursor 'The sign-in page' < "
                         + quoted("held") + "\n");
            opener.close();
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    ~StandInBrowser()
    {
        if (m_held >= 0)
            ::close(m_held);
        const std::optional<qint64> pid = process();
        if (!pid)
            return;
        const QDeadlineTimer deadline(limit);
        while (QFile::exists(QStringLiteral("/proc/%1").arg(*pid)) && !deadline.hasExpired())
            QThread::msleep(20);
        if (!deadline.hasExpired())
            return;
        ::kill(static_cast<pid_t>(*pid), SIGKILL);
    }

    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;

    bool ready() const { return m_held >= 0; }
    QString program() const { return QDir(m_dir.path()).filePath(QStringLiteral("opener")); }

    // The address the engine handed it, once it has written it whole.
    std::optional<QUrl> address() const
    {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("address")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray text = file.readAll();
        if (!text.endsWith('\n'))
            return std::nullopt;
        return QUrl(QString::fromLocal8Bit(text.trimmed()));
    }

    // Signs in as `email` on the page the handed address leads to, as the page's own form posts;
    // the page's text, empty when it could not be reached. The address is used up: a next
    // sign-in waits for the one the engine hands next.
    QString signIn(const QString& email) const
    {
        const std::optional<QUrl> handed = address();
        if (!handed)
            return {};
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("address")));
        // The engine hands a private file that forwards to the page.
        QFile forward(handed->toLocalFile());
        if (!forward.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpression refresh(QStringLiteral("content=\"0;url=([^\"]+)\""));
        const QRegularExpressionMatch found = refresh.match(QString::fromUtf8(forward.readAll()));
        if (!found.hasMatch())
            return {};
        const QUrl page(QTextDocumentFragment::fromHtml(found.captured(1)).toPlainText());
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(page.port());
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("t"), QUrlQuery(page).queryItemValue(QStringLiteral("t")));
        form.addQueryItem(QStringLiteral("email"), email);
        QNetworkRequest request(QUrl(origin + page.path()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Origin", origin.toLatin1());
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.post(request, form.toString(QUrl::FullyEncoded).toLatin1()));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        return QTextDocumentFragment::fromHtml(QString::fromUtf8(reply->readAll())).toPlainText().trimmed();
    }

private:
    std::optional<qint64> process() const
    {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("pid")));
        bool number = false;
        const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong(&number) : 0;
        return number && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
    }

    QTemporaryDir m_dir;
    int m_held = -1;
};
