#pragma once

// The engine client against the real reference engine, started in mock mode on a free port of
// its own. One engine serves each test program and is quit (then killed if it lingers) at its
// end; its state lives in a temporary folder.
#include "engine/Backend.h"
#include "engine/EngineTestSupport.h"

#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace Live {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TestSupport::runTask;
using TestSupport::waitUntil;

// How a call ended; none (and a failure) when it did not end in time.
template <typename Call>
auto outcome(Call task, std::chrono::milliseconds limit)
{
    auto out = runTask(EngineTest::capture(std::move(task)), limit);
    if (!out)
        ADD_FAILURE() << "the call did not end in time";
    return out;
}

// A refusal or a missing answer where none was expected, as a test failure.
template <typename T>
void reportFailure(const EngineTest::Outcome<T>& out)
{
    if (out.api)
        ADD_FAILURE() << "refused: " << out.api->key.toStdString() << " (" << out.api->code << ")";
    if (out.transport)
        ADD_FAILURE() << "no answer: " << out.transport->description.toStdString();
}

// The answer of a call that must succeed; none (and a failure) otherwise.
template <typename T>
std::optional<T> live(QCoro::Task<T> task, std::chrono::milliseconds limit = 10s)
{
    auto out = outcome(std::move(task), limit);
    if (!out)
        return std::nullopt;
    reportFailure(*out);
    return std::move(out->value);
}

inline bool liveVoid(QCoro::Task<void> task, std::chrono::milliseconds limit = 10s)
{
    const auto out = outcome(std::move(task), limit);
    if (!out)
        return false;
    reportFailure(*out);
    return out->value.has_value();
}

// The refusal a call must end in; none (and a failure) when it succeeded or never answered.
template <typename T>
std::optional<APIError> refused(QCoro::Task<T> task, std::chrono::milliseconds limit = 10s)
{
    const auto out = outcome(std::move(task), limit);
    if (!out)
        return std::nullopt;
    if (out->value)
        ADD_FAILURE() << "the call was accepted";
    if (out->transport)
        ADD_FAILURE() << "no answer: " << out->transport->description.toStdString();
    return out->api;
}

inline void pause(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// A Japanese draft of `length` characters that splits into sentences.
inline QString draft(qsizetype length)
{
    const QString sentence = u"今日は朝から雨が降っていて、駅までの道がとても長く感じられた。"_s;
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length - 1);
    return text + u'。';
}

// The training material of the engine's own tests, written into `root` by its fixture module:
// {"paths": {"txt", "md", "docx", "eml" (a folder), "mbox", "pdf"}, "letter", "company", "manager"}.
inline QJsonObject materialFolder(const QString& root)
{
    QProcess python;
    python.start(EngineFixture::realPython(),
                 {u"-B"_s, u"-c"_s,
                  u"import json, sys\n"
                  "sys.path.insert(0, sys.argv[1])\n"
                  "from tests import fixtures_training as fx\n"
                  "print(json.dumps({'paths': fx.material_folder(sys.argv[2]), 'letter': fx.LETTER,\n"
                  "                  'company': fx.COMPANY, 'manager': fx.MANAGER}))\n"_s,
                  QStringLiteral(KIVO_SOURCE_DIR "/refengine"), root});
    python.waitForFinished(20000);
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (out.isEmpty())
        ADD_FAILURE() << "no material: " << python.readAllStandardError().toStdString();
    return out;
}

class LiveEngine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const int port = EngineFixture::freePort();
        const QString portFile = QDir(s_dir->path()).filePath(u"engine.port"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"KIVO_VAVAD_AUTH_FILE"_s);
        env.insert(u"KIVO_VAVAD_STATE_DIR"_s, QDir(s_dir->path()).filePath(u"state"_s));
        env.insert(u"KIVO_REFENGINE_PART_SEC"_s, u"0.3"_s);
        env.insert(u"KIVO_REFENGINE_LOAD_SEC"_s, u"0.1"_s);
        env.insert(u"KIVO_REFENGINE_ACCOUNT_LOADING_SEC"_s, u"0"_s);
        env.insert(u"KIVO_REFENGINE_SIGNIN_POLLS"_s, u"2"_s);
        env.insert(u"KIVO_REFENGINE_TRAIN_SEC"_s, u"1"_s);
        s_engine = new QProcess;
        s_engine->setProcessEnvironment(env);
        s_engine->setWorkingDirectory(s_dir->path());
        s_engine->setProcessChannelMode(QProcess::MergedChannels);
        s_engine->start(EngineFixture::realPython(),
                        {EngineFixture::referenceServer(), u"--mock"_s, u"--port"_s, QString::number(port),
                         u"--port-file"_s, portFile, u"--parent-pid"_s,
                         QString::number(QCoreApplication::applicationPid())});
        if (!s_engine->waitForStarted())
            return;
        // The engine may move on to a higher port when the free one was taken meanwhile.
        std::optional<int> bound;
        waitUntil([&] {
            bound = Backend::readPortFile(portFile);
            return bound.has_value() || s_engine->state() != QProcess::Running;
        });
        if (!bound)
            return;
        AppConfig config;
        config.portStart = *bound;
        ServerLayout layout;
        layout.kind = ServerLayout::Kind::Development;
        layout.stateDir = QDir(s_dir->path()).filePath(u"client"_s);
        s_backend = new Backend(config, true, layout);
        s_backend->adopt(*bound);
    }

    static void TearDownTestSuite()
    {
        if (s_backend)
            runTask(s_backend->sendQuit(), 10s);
        if (s_engine) {
            if (!s_engine->waitForFinished(5000)) {
                s_engine->kill();
                s_engine->waitForFinished(5000);
            }
        }
        delete s_backend;
        delete s_engine;
        delete s_dir;
        s_backend = nullptr;
        s_engine = nullptr;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        if (!s_backend) {
            const QString out = s_engine ? QString::fromUtf8(s_engine->readAll()) : QString();
            GTEST_FAIL() << "the reference engine did not start: " << out.toStdString();
        }
        // Every case starts from an engine that answers and has its account loaded.
        ASSERT_TRUE(waitUntil([] {
            const auto status = runTask(probeStatus());
            return status && *status && (*status)->signedIn.value_or(false);
        })) << "the engine is not signed in";
    }

    static QCoro::Task<std::optional<StatusSnapshot>> probeStatus()
    {
        try {
            co_return co_await s_backend->status(u"ja"_s, false);
        } catch (...) {
            co_return std::nullopt;
        }
    }

    // The engine's state folder (sessions, training records, its test settings file).
    static QString engineStateDir() { return QDir(s_dir->path()).filePath(u"state"_s); }

    static std::optional<StatusSnapshot> status() { return live(s_backend->status(u"ja"_s, false)); }

    // The AI extension's door: not a call of the application's client.
    static int postInbox(const QString& text)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(u"http://127.0.0.1:"_s + QString::number(*s_backend->port()) + u"/api/inbox"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        const QByteArray body = QJsonDocument(QJsonObject{{u"text"_s, text}, {u"form"_s, u"draft"_s}}).toJson();
        std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5s, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QProcess* s_engine = nullptr;
    static inline Backend* s_backend = nullptr;
};

} // namespace Live
