// The whole road with the reference engine: the written extension is read back, its MCP server
// is started as the manifest says, an MCP client sends a text, and the input box shows it; the
// same again with the server started as the hand-made configuration of the sheet says.
#include "aiconnect/AIConnectFixture.h"
#include "model/AppModelAccess.h"

#include "core/AppPaths.h"
#include "engine/ServerLayout.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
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

} // namespace

TEST(AIConnectLive, ATextSentThroughTheExtensionLandsInTheInputBox)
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
    QTemporaryDir dir;
    const AppConfig config = EngineFixture::embeddedConfig(dir.path());
    const QDir root(dir.path());
    const ServerLayout layout = ServerLayout::resolve(
        config, ServerLayout::Places{root.filePath(u"resources"_s), root.filePath(u"app"_s), AppPaths::supportDir(),
                                     QCoreApplication::applicationPid()});
    ASSERT_EQ(layout.stateDir, checked->launch->env.value(u"KIVO_VAVAD_STATE_DIR"_s));
    auto model = A::make(false);
    A::connect(*model, config, layout);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->status() != nullptr; }, 60s));

    // The configuration a person copies from the sheet and pastes into the AI app's own file.
    const QJsonObject byHand = QJsonDocument::fromJson(u"{"_s.append(AIConnect::snippet(entry)).append(u'}').toUtf8())
                                   .object()
                                   .value(u"kivo-style"_s)
                                   .toObject();
    ASSERT_FALSE(byHand.isEmpty()) << AIConnect::snippet(entry).toStdString();
    QMap<QString, QString> byHandEnv;
    const QJsonObject byHandVariables = byHand.value(u"env"_s).toObject();
    for (auto it = byHandVariables.begin(); it != byHandVariables.end(); ++it)
        byHandEnv.insert(it.key(), it.value().toString());
    QStringList byHandArgs;
    for (const QJsonValue& arg : byHand.value(u"args"_s).toArray())
        byHandArgs << arg.toString();

    struct Launch {
        const char* name;
        QString command;
        QStringList args;
        QMap<QString, QString> env;
        QString text;
    };
    const QList<Launch> launches{
        {"the written extension", checked->launch->command, checked->launch->args, checked->launch->env,
         u"From the AI app \u2014 \u65e5\u672c\u8a9e."_s},
        {"the configuration made by hand", byHand.value(u"command"_s).toString(), byHandArgs, byHandEnv,
         u"Configured by hand \u2014 \u65e5\u672c\u8a9e."_s},
    };
    for (const Launch& launch : launches) {
        SCOPED_TRACE(launch.name);
        McpClient client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The AI app starts its servers with its own environment, which names no state folder.
        env.remove(u"KIVO_VAVAD_STATE_DIR"_s);
        for (auto it = launch.env.begin(); it != launch.env.end(); ++it)
            env.insert(it.key(), it.value());
        client.process.setProcessEnvironment(env);
        client.process.setProgram(launch.command);
        client.process.setArguments(launch.args);
        client.process.start();
        ASSERT_TRUE(client.process.waitForStarted());

        const QJsonObject init = client.request(
            u"initialize"_s, {{u"protocolVersion"_s, u"2025-06-18"_s}, {u"capabilities"_s, QJsonObject()}});
        EXPECT_EQ(init.value(u"result"_s).toObject().value(u"protocolVersion"_s).toString(), u"2025-06-18"_s);
        client.notify(u"notifications/initialized"_s);
        const QString& text = launch.text;
        const QJsonObject sent = client.request(
            u"tools/call"_s, {{u"name"_s, u"send_to_kivo_vavad"_s}, {u"arguments"_s, QJsonObject{{u"text"_s, text}}}});
        EXPECT_FALSE(sent.value(u"result"_s).toObject().value(u"isError"_s).toBool(true))
            << QJsonDocument(sent).toJson().toStdString();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return model->input() == text; }, 30s));
    }
    EXPECT_TRUE(TestSupport::runTask(model->shutdown(), 20s));
}
