// The whole road with the reference engine: the written extension is read back, its MCP server
// is started exactly as the manifest says with no more environment than an AI application gives
// (no XDG folders, though this run's data folder is not the default one), an MCP client sends a
// text, and the input box shows it; the same again with the server started as the hand-made
// configuration of the sheet says. Both for a run whose own support folder the extension names,
// and for the user's own application, whose extension and configuration name none. A text sent
// while a rewrite runs is said to wait, and the user puts it in once the rewrite has ended.
#include "aiconnect/AIConnectFixture.h"
#include "model/AppModelAccess.h"

#include "core/AppPaths.h"
#include "engine/ServerLayout.h"
#include "support/EngineFixture.h"
#include "support/InEnvironment.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
        send(method, params);
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20'000))
                return {};
        }
        return QJsonDocument::fromJson(process.readLine()).object();
    }

    // The tool call that sends `text`; its answer is read with `answer()`.
    void sendText(const QString& text)
    {
        send(u"tools/call"_s, {{u"name"_s, u"send_to_kivo_vavad"_s}, {u"arguments"_s, QJsonObject{{u"text"_s, text}}}});
    }

    void send(const QString& method, const QJsonObject& params)
    {
        const QJsonObject message{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, ++nextId}, {u"method"_s, method}, {u"params"_s, params}};
        process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    }

    // The answer to what was sent, read while the event loop runs (the application polls on).
    QJsonObject answer()
    {
        if (!TestSupport::waitUntil([this] { return process.canReadLine(); }, 30s))
            return {};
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

// The launch in the configuration a person copies from the sheet and pastes into the AI app's
// own file.
AIConnect::Launch launchByHand(const QString& snippet)
{
    const QJsonObject byHand =
        QJsonDocument::fromJson(u"{"_s.append(snippet).append(u'}').toUtf8()).object().value(u"kivo-style"_s).toObject();
    AIConnect::Launch launch;
    launch.command = byHand.value(u"command"_s).toString();
    for (const QJsonValue& arg : byHand.value(u"args"_s).toArray())
        launch.args << arg.toString();
    const QJsonObject variables = byHand.value(u"env"_s).toObject();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        launch.env.insert(it.key(), it.value().toString());
    return launch;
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
        A::connect(*model, config, layout, mockEngine);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->status() != nullptr; }, 60s));
    }

    void TearDown() override
    {
        if (model) {
            EXPECT_TRUE(TestSupport::runTask(model->shutdown(), 20s));
        }
    }

    // Each launch in turn, a text of its own sent through it.
    void expectSentThrough(const AIConnect::Launch& written, const AIConnect::Launch& byHand)
    {
        const struct
        {
            const char* name;
            const AIConnect::Launch& launch;
            QString text;
        } launches[] = {
            {"the written extension", written, u"From the AI app \u2014 \u65e5\u672c\u8a9e."_s},
            {"the configuration made by hand", byHand, u"Configured by hand \u2014 \u65e5\u672c\u8a9e."_s},
        };
        for (const auto& l : launches) {
            SCOPED_TRACE(l.name);
            McpClient client;
            client.process.setProcessEnvironment(minimalEnvironment(l.launch.env));
            client.process.setProgram(l.launch.command);
            client.process.setArguments(l.launch.args);
            client.process.start();
            ASSERT_TRUE(client.process.waitForStarted());

            const QJsonObject init = client.request(
                u"initialize"_s, {{u"protocolVersion"_s, u"2025-06-18"_s}, {u"capabilities"_s, QJsonObject()}});
            EXPECT_EQ(init.value(u"result"_s).toObject().value(u"protocolVersion"_s).toString(), u"2025-06-18"_s);
            client.notify(u"notifications/initialized"_s);
            const QJsonObject sent = client.request(
                u"tools/call"_s, {{u"name"_s, u"send_to_kivo_vavad"_s}, {u"arguments"_s, QJsonObject{{u"text"_s, l.text}}}});
            EXPECT_FALSE(sent.value(u"result"_s).toObject().value(u"isError"_s).toBool(true))
                << QJsonDocument(sent).toJson().toStdString();
            EXPECT_TRUE(TestSupport::waitUntil([&] { return model->input() == l.text; }, 30s));
        }
    }

    // The checkout's MCP script, started with this run's state folder as the extension names it,
    // through its handshake.
    void startScript(McpClient& client) const
    {
        const AIConnect::Entry entry = checkoutEntry();
        client.process.setProcessEnvironment(minimalEnvironment({{u"KIVO_VAVAD_STATE_DIR"_s, layout.stateDir}}));
        client.process.start(entry.python, {u"-I"_s, u"-B"_s, entry.script});
        ASSERT_TRUE(client.process.waitForStarted());
        client.request(u"initialize"_s, {{u"protocolVersion"_s, u"2025-06-18"_s}, {u"capabilities"_s, QJsonObject()}});
        client.notify(u"notifications/initialized"_s);
    }

    // The engine in its test mode, signed in to its test account with a style: it rewrites.
    bool mockEngine = false;
    QTemporaryDir dir;
    ServerLayout layout;
    std::unique_ptr<AppModel> model;
};

// The same road with an engine that rewrites and takes its time over a part: far longer than the
// engine waits to tell the AI app what became of a text, so the answer comes while it runs.
class AIConnectLiveBehindARewrite : public AIConnectLive
{
protected:
    AIConnectLiveBehindARewrite() { mockEngine = true; }

    // Set before the fixture's set-up spawns the engine, which takes it.
    InEnvironment slowParts{"KIVO_REFENGINE_PART_SEC", "10"};
};

// What the tool answered: its text and whether it is a tool error.
std::pair<QString, bool> toolAnswer(const QJsonObject& message)
{
    const QJsonObject result = message.value(u"result"_s).toObject();
    return {result.value(u"content"_s).toArray().first().toObject().value(u"text"_s).toString(),
            result.value(u"isError"_s).toBool(true)};
}

// The MCP script's diagnostic once the engine holds the text.
constexpr QByteArrayView heldLine = "the engine holds the text";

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
    const AIConnect::Launch byHand = launchByHand(AIConnect::snippet(entry));
    ASSERT_FALSE(byHand.command.isEmpty()) << AIConnect::snippet(entry).toStdString();
    expectSentThrough(*checked->launch, byHand);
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

    // And the configuration by hand as the sheet of the user's own application shows it.
    const AIConnect::Launch byHand = launchByHand(AIConnect::snippet(entry, std::nullopt));
    ASSERT_TRUE(byHand.env.isEmpty());

    ASSERT_TRUE(AIConnect::writeStatePointer(AIConnect::stateDir()));
    const QFileInfo pointer(AIConnect::statePointerPath());
    EXPECT_EQ(pointer.absoluteFilePath(), QDir::home().filePath(u".local/share/KIVO Vavad/state-folder"_s));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(pointer.permissions() & others) << "no one else may read or write it";
    expectSentThrough(*checked->launch, byHand);
}

TEST_F(AIConnectLive, ATextSentAsTheUserTypesIsSaidToWaitAndReplacesNotTheirRewrittenDraft)
{
    const QString own = u"my own words"_s;
    const QString text = u"From the AI app \u2014 \u65e5\u672c\u8a9e."_s;
    // The user types, and the AI app's text reaches the engine before the next status read says so.
    A::stop(*model);
    model->setInput(own);
    McpClient client;
    startScript(client);
    if (HasFatalFailure())
        return;
    client.sendText(text);
    QByteArray diagnostics;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        diagnostics += client.process.readAllStandardError();
        return diagnostics.contains(heldLine);
    }, 30s)) << diagnostics.toStdString();
    A::startPolling(*model);

    const auto [said, isError] = toolAnswer(client.answer());
    EXPECT_TRUE(said.startsWith(u"KIVO Vavad's input box holds text the user has not sent yet, so this text waits"_s))
        << said.toStdString();
    EXPECT_FALSE(isError);
    EXPECT_EQ(model->input().toStdString(), own.toStdString());

    // The user rewrites their own draft: it stays in the box beside its result.
    A::setInputBaseline(*model, own);
    EXPECT_FALSE(TestSupport::waitUntil([&] { return model->input() != own; }, 3s)) << model->input().toStdString();
    // Emptied by the user, the box takes the text that waited.
    model->setInput(QString());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return model->input() == text; }, 30s));
}

TEST_F(AIConnectLiveBehindARewrite, ATextSentWhileARewriteRunsIsShownWaitingAndPutInWhenTheUserSaysSo)
{
    const QString own = u"来週の定例会議の時間を、午後一時から"
                        u"午後三時に変えたいと考えています。"
                        u"ご都合はいかがでしょうか。資料は前日までにお送りします。"_s;
    const QString text = u"From the AI app — 日本語."_s;
    McpClient client;
    startScript(client);
    if (HasFatalFailure())
        return;
    // The user rewrites their draft; the AI app sends its text while the rewrite runs.
    model->setInput(own);
    ASSERT_TRUE(model->rewrite(std::nullopt));
    client.sendText(text);
    const auto [said, isError] = toolAnswer(client.answer());
    ASSERT_TRUE(model->working()) << "the rewrite ended before the answer came";
    EXPECT_TRUE(said.contains(u"waits in KIVO Vavad until the user empties the box or puts it in"_s)) << said.toStdString();
    EXPECT_FALSE(isError);
    EXPECT_TRUE(model->inboxWaits()) << "the window does not say that a text waits";
    EXPECT_FALSE(model->canTakeInbox()) << "offered while the rewrite runs";

    // The rewrite ends: the draft stays beside its result, and the window offers the text.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->working(); }, 60s));
    ASSERT_NE(model->result().done(), nullptr);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return model->canTakeInbox(); }, 10s));
    EXPECT_FALSE(TestSupport::waitUntil([&] { return model->input() != own; }, 3s)) << model->input().toStdString();
    EXPECT_TRUE(model->inboxWaits());

    // The user puts it in: it takes the draft's place, and the next text is no longer refused.
    model->takeInbox();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return model->input() == text; }, 30s)) << model->input().toStdString();
    EXPECT_FALSE(model->inboxWaits());
    const QString next = u"The next text from the AI app."_s;
    client.sendText(next);
    const auto [nextSaid, nextIsError] = toolAnswer(client.answer());
    EXPECT_FALSE(nextIsError) << nextSaid.toStdString();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return model->input() == next; }, 30s)) << model->input().toStdString();
}
