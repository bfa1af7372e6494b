// The whole road with the reference engine: the written extension is read back, its MCP server
// is started as the manifest says, an MCP client sends a text, and the input box shows it.
#include "aiconnect/AIConnectFixture.h"
#include "model/AppModelAccess.h"

#include "core/AppPaths.h"
#include "engine/ServerLayout.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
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

    {
        McpClient client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = checked->launch->env.begin(); it != checked->launch->env.end(); ++it)
            env.insert(it.key(), it.value());
        client.process.setProcessEnvironment(env);
        client.process.setProgram(checked->launch->command);
        client.process.setArguments(checked->launch->args);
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
    EXPECT_TRUE(TestSupport::runTask(model->shutdown(), 20s));
}
