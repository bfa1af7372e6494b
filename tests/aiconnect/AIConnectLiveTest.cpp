// The whole road with the reference engine: the written extension is read back, its MCP server
// is started exactly as the manifest says with no more environment than an AI application gives
// (no XDG folders, though this run's data folder is not the default one), an MCP client sends a
// text, and the input box shows it. Both extensions: a run's own support folder named in the
// manifest, and the user's own application, whose manifest names none.
#include "aiconnect/AIConnectFixture.h"
#include "model/AppModelAccess.h"

#include "core/AppPaths.h"
#include "engine/ServerLayout.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace AIConnectTesting;
using namespace std::chrono_literals;
using A = AppModelTestAccess;

namespace {

// One JSON-RPC message a line, both ways.
struct McpClient
{
    QProcess process;
    int nextId = 0;

    QJsonObject request(const QString& method, const QJsonObject& params)
    {
        const QJsonObject message{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, ++nextId}, {u"method"_s, method}, {u"params"_s, params}};
        process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20'000))
                return {};
        }
        return QJsonDocument::fromJson(process.readLine()).object();
    }

    void notify(const QString& method)
    {
        const QJsonObject message{{u"jsonrpc"_s, u"2.0"_s}, {u"method"_s, method}};
        process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    }

    ~McpClient()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// What an AI application hands the servers it starts.
QProcessEnvironment minimalEnvironment(const QMap<QString, QString>& manifestEnv)
{
    QProcessEnvironment env;
    for (const char* name : {"HOME", "PATH", "USER"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    for (auto it = manifestEnv.begin(); it != manifestEnv.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// The application model on the reference engine in the bundle layout, its state in this run's
// support folder; `sent` starts the MCP server as `launch` says and sends a text through it.
class AIConnectLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(qEnvironmentVariable("XDG_DATA_HOME"), QDir::home().filePath(u".local/share"_s))
            << "the data folder must not be the default one";
        const AppConfig config = EngineFixture::embeddedConfig(dir.path());
        const QDir root(dir.path());
        layout = ServerLayout::resolve(config, ServerLayout::Places{root.filePath(u"resources"_s), root.filePath(u"app"_s),
                                                                    AppPaths::supportDir(), QCoreApplication::applicationPid()});
        ASSERT_EQ(layout.stateDir, AIConnect::stateDir());
        model = A::make(false);
        A::connect(*model, config, layout);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->status() != nullptr; }, 60s));
    }

    void TearDown() override
    {
        if (model)
            EXPECT_TRUE(TestSupport::runTask(model->shutdown(), 20s));
    }

    void expectSentThrough(const AIConnect::Launch& launch)
    {
        McpClient client;
        client.process.setProcessEnvironment(minimalEnvironment(launch.env));
        client.process.setProgram(launch.command);
        client.process.setArguments(launch.args);
        client.process.start();
        ASSERT_TRUE(client.process.waitForStarted());

        const QJsonObject init = client.request(
            u"initialize"_s, {{u"protocolVersion"_s, u"2025-06-18"_s}, {u"capabilities"_s, QJsonObject()}});
        EXPECT_EQ(init.value(u"result"_s).toObject().value(u"protocolVersion"_s).toString(), u"2025-06-18"_s);
        client.notify(u"notifications/initialized"_s);
        const QString text = u"From the AI app \u2014 \u65e5\u672c\u8a9e."_s;
        const QJsonObject sent = client.request(
            u"tools/call"_s, {{u"name"_s, u"send_to_kivo_vavad"_s}, {u"arguments"_s, QJsonObject{{u"text"_s, text}}}});
        EXPECT_FALSE(sent.value(u"result"_s).toObject().value(u"isError"_s).toBool(true))
            << QJsonDocument(sent).toJson().toStdString();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return model->input() == text; }, 30s));
    }

    QTemporaryDir dir;
    ServerLayout layout;
    std::unique_ptr<AppModel> model;
};

} // namespace

TEST_F(AIConnectLive, ATextSentThroughTheExtensionLandsInTheInputBox)
{
    HookScope hooks;
    const AIConnect::Entry entry = checkoutEntry();
    AIConnect::overrideEntry = entry;
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(u"/apps/claude-desktop.desktop"_s); };
    AIConnect::overrideOpener = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    ASSERT_EQ(TestSupport::runTask(AIConnect::connectClaude(u"Sends text"_s, u"en"_s), 60s), AIConnect::ClaudeOutcome::Opened);
    const std::optional<AIConnect::BundleCheck> checked =
        TestSupport::runTask(AIConnect::checkWrittenBundle(entry, u"Sends text"_s), 60s);
    ASSERT_TRUE(checked && checked->launch);
    EXPECT_EQ(checked->problems, QStringList());
    // The engine keeps its state where this run's extension says: the support folder's "state".
    ASSERT_EQ(checked->launch->env.value(u"KIVO_VAVAD_STATE_DIR"_s), layout.stateDir);
    expectSentThrough(*checked->launch);
}

TEST_F(AIConnectLive, TheUsersOwnExtensionFindsTheEngineThroughTheApplicationsPointer)
{
    // The extension as the user's own application writes it: its order names no state folder.
    const AIConnect::Entry entry = checkoutEntry();
    QJsonObject order = AIConnect::order(entry, AIConnect::bundlePath(), std::nullopt, u"Sends text"_s, u"en"_s);
    order.remove(u"env"_s);
    ASSERT_TRUE(QDir().mkpath(AIConnect::claudeFolder()));
    const QString tool = QFileInfo(entry.script).dir().filePath(AIConnect::toolScriptName.toString());
    const QStringList noArgs;
    const std::optional<QByteArray> input = QJsonDocument(order).toJson(QJsonDocument::Compact);
    const auto written = TestSupport::runTask(AIConnect::runTool(entry.python, tool, noArgs, input, 30.0), 60s);
    ASSERT_TRUE(written && *written && (*written)->value(u"ok"_s).toBool());
    const std::optional<AIConnect::BundleCheck> checked =
        TestSupport::runTask(AIConnect::checkWrittenBundle(entry, u"Sends text"_s), 60s);
    ASSERT_TRUE(checked && checked->launch);
    ASSERT_TRUE(checked->launch->env.isEmpty());

    ASSERT_TRUE(AIConnect::writeStatePointer(AIConnect::stateDir()));
    const QFileInfo pointer(AIConnect::statePointerPath());
    EXPECT_EQ(pointer.absoluteFilePath(), QDir::home().filePath(u".local/share/KIVO Vavad/state-folder"_s));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(pointer.permissions() & others) << "no one else may read or write it";
    expectSentThrough(*checked->launch);
}
