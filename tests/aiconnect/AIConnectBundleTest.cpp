// Connecting the AI application and reading the written extension back, with this checkout's
// tool script; the application and its opening are stood in for.
#include "aiconnect/AIConnectFixture.h"

#include "core/AppPaths.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace AIConnectTesting;
using namespace std::chrono_literals;
using Outcome = AIConnect::ClaudeOutcome;

namespace {

const QString description = u"Sends text \u2014 to the box"_s;
const QString appEntry = u"/usr/share/applications/claude-desktop.desktop"_s;

Outcome connect()
{
    return TestSupport::runTask(AIConnect::connectClaude(description, u"en"_s), 60s).value_or(Outcome::Failed);
}

AIConnect::BundleCheck check(const AIConnect::Entry& entry)
{
    return TestSupport::runTask(AIConnect::checkWrittenBundle(entry, description), 60s).value_or(AIConnect::BundleCheck{});
}

// The opener records what it was asked to open and answers `accept`.
std::shared_ptr<AIConnectOpenedBox> recordOpens(bool accept)
{
    auto box = std::make_shared<AIConnectOpenedBox>();
    AIConnect::overrideOpener = [box, accept](QString bundle, QString app) -> QCoro::Task<bool> {
        box->bundle = bundle;
        box->app = app;
        co_return accept;
    };
    return box;
}

QStringList claudeLines(const LogTail& log)
{
    return log.starting(u"ai connect: claude: "_s);
}

} // namespace

TEST(AIConnectBundle, AFreshWriteOpensAndChecksWithNoProblems)
{
    HookScope hooks;
    const AIConnect::Entry entry = checkoutEntry();
    AIConnect::overrideEntry = entry;
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(appEntry); };
    const auto box = recordOpens(true);
    const LogTail log;

    EXPECT_EQ(connect(), Outcome::Opened);
    EXPECT_EQ(box->bundle, AIConnect::bundlePath());
    EXPECT_EQ(box->app, appEntry);
    const qint64 size = QFileInfo(AIConnect::bundlePath()).size();
    EXPECT_EQ(claudeLines(log),
              (QStringList{u"ai connect: claude: wrote KIVO Vavad.mcpb ("_s + QString::number(size)
                               + u" bytes, icon=true), asking claude-desktop.desktop to open it"_s,
                           u"ai connect: claude: opened=true"_s}));
    const QImage icon(QDir(AIConnect::claudeFolder()).filePath(u"icon.png"_s));
    EXPECT_EQ(icon.size(), QSize(512, 512));

    const AIConnect::BundleCheck checked = check(entry);
    EXPECT_EQ(checked.problems, QStringList());
    ASSERT_TRUE(checked.launch);
    EXPECT_EQ(checked.launch->command, entry.python);
    EXPECT_EQ(checked.launch->args, AIConnect::launchArgs(entry));
    EXPECT_EQ(checked.launch->env, (QMap<QString, QString>{{u"KIVO_VAVAD_STATE_DIR"_s, AppPaths::supportDir() + u"/state"_s}}));

    // The same connection refused by the application: the files are there, the outcome fails.
    recordOpens(false);
    EXPECT_EQ(connect(), Outcome::Failed);
}

TEST(AIConnectBundle, AnExtensionWrittenForTheDefaultFolderIsProblemElevenHere)
{
    HookScope hooks;
    const AIConnect::Entry entry = checkoutEntry();
    QDir().mkpath(AIConnect::claudeFolder());
    QJsonObject order = AIConnect::order(entry, AIConnect::bundlePath(), std::nullopt, description, u"en"_s);
    order.remove(u"env"_s);
    const std::optional<std::optional<QJsonObject>> written = TestSupport::runTask(
        AIConnect::runTool(entry.python, QStringLiteral(KIVO_SOURCE_DIR "/refengine/mcp_bundle.py"), {},
                           QJsonDocument(order).toJson(QJsonDocument::Compact), 30.0),
        60s);
    ASSERT_TRUE(written && *written && (*written)->value(u"ok"_s).toBool());

    EXPECT_EQ(check(entry).problems,
              (QStringList{u"the extension has no icon"_s,
                           u"a run with its own support folder did not name its state folder (env [:])"_s}));
}

TEST(AIConnectBundle, OutcomesThatStopBeforeOpening)
{
    HookScope hooks;
    ScriptFolder scripts;
    const auto box = recordOpens(true);
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(appEntry); };
    // A tool beside a stand-in MCP script answers as the case says.
    const AIConnect::Entry fake{systemPython(), scripts.write(u"kivostyle_mcp.py"_s, "")};
    const struct
    {
        const char* name;
        QByteArray tool;
        QString line;
    } cases[] = {
        {"ok as a string", "print('{\"ok\": \"true\", \"bytes\": 3}')",
         u"the extension was not written: why=no answer detail=-"_s},
        {"refusal", "print('{\"ok\": false, \"why\": \"cannot write\", \"detail\": \"disk full\"}')",
         u"the extension was not written: why=cannot write detail=disk full"_s},
        {"no answer", "print('packing')", u"the extension was not written: why=no answer detail=-"_s},
    };
    AIConnect::overrideEntry = fake;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripts.write(u"mcp_bundle.py"_s, c.tool);
        const LogTail log;
        EXPECT_EQ(connect(), Outcome::Failed);
        EXPECT_EQ(claudeLines(log), QStringList{u"ai connect: claude: "_s + c.line});
    }
    // "bytes" missing counts as 0 in the log.
    scripts.write(u"mcp_bundle.py"_s, "print('{\"ok\": true}')");
    {
        const LogTail log;
        EXPECT_EQ(connect(), Outcome::Opened);
        EXPECT_TRUE(claudeLines(log).value(0).contains(u"(0 bytes, icon=true)"_s));
    }

    box->bundle.reset();
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(); };
    {
        const LogTail log;
        EXPECT_EQ(connect(), Outcome::Missing);
        EXPECT_EQ(claudeLines(log), QStringList{u"ai connect: claude: not installed, or too old to open .mcpb"_s});
    }
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(appEntry); };
    AIConnect::overrideUnavailable = AIConnect::Unavailable::Translocated;
    {
        const LogTail log;
        EXPECT_EQ(connect(), Outcome::Failed);
        EXPECT_EQ(claudeLines(log), QStringList{u"ai connect: claude: no lines in this build, nothing to install"_s});
    }
    EXPECT_FALSE(box->bundle) << "nothing was opened";
}

TEST(AIConnectBundle, ChecksOfAReadBackAnswer)
{
    const AIConnect::Entry entry{u"/b/python3.14"_s, u"/b/engine/kivostyle_mcp.py"_s};
    const QJsonArray goodArgs{u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s, entry.script};
    const auto answerWith = [&](const std::function<void(QJsonObject& manifest, QJsonObject& config, QJsonArray& files)>& change) {
        QJsonObject config{{u"command"_s, entry.python}, {u"args"_s, goodArgs}};
        QJsonObject manifest{{u"name"_s, u"kivo-style"_s},
                             {u"description"_s, u"d"_s},
                             {u"version"_s, u"1.2.3"_s},
                             {u"compatibility"_s, QJsonObject{{u"platforms"_s, QJsonArray{u"linux"_s}}}}};
        QJsonArray files{u"icon.png"_s, u"manifest.json"_s};
        change(manifest, config, files);
        if (!manifest.contains(u"server"_s))
            manifest.insert(u"server"_s, QJsonObject{{u"type"_s, u"binary"_s}, {u"mcp_config"_s, config}});
        return QJsonObject{{u"ok"_s, true}, {u"manifest"_s, manifest}, {u"files"_s, files}};
    };
    AIConnect::Expected real{entry, u"d"_s, u"1.2.3"_s, false, u"/s/state"_s};
    AIConnect::Expected separate = real;
    separate.supportIsSeparate = true;

    using Change = std::function<void(QJsonObject&, QJsonObject&, QJsonArray&)>;
    const struct
    {
        const char* name;
        Change change;
        const AIConnect::Expected& expected;
        QStringList problems;
    } cases[] = {
        {"as written", [](auto&, auto&, auto&) {}, real, {}},
        {"state folder named", [](auto&, QJsonObject& c, auto&) { c.insert(u"env"_s, QJsonObject{{u"KIVO_VAVAD_STATE_DIR"_s, u"/s/state"_s}}); },
         separate, {}},
        {"other state folder", [](auto&, QJsonObject& c, auto&) { c.insert(u"env"_s, QJsonObject{{u"KIVO_VAVAD_STATE_DIR"_s, u"/t"_s}}); },
         separate, {u"a run with its own support folder did not name its state folder (env [\"KIVO_VAVAD_STATE_DIR\": \"/t\"])"_s}},
        {"empty env in the real run", [](auto&, QJsonObject& c, auto&) { c.insert(u"env"_s, QJsonObject()); }, real,
         {u"the real run's extension carries an environment [:]"_s}},
        {"manifest alone", [](auto&, auto&, QJsonArray& f) { f = QJsonArray{u"manifest.json"_s}; }, real,
         {u"the extension has no icon"_s}},
        {"a third file", [](auto&, auto&, QJsonArray& f) { f = QJsonArray{u"manifest.json"_s, u"x"_s}; }, real,
         {u"the extension holds [\"manifest.json\", \"x\"]"_s, u"the extension has no icon"_s}},
        {"another build", [](QJsonObject& m, auto&, auto&) { m.insert(u"version"_s, u"0.9.1"_s); }, real,
         {u"version is 0.9.1"_s}},
        {"settings asked, even null", [](QJsonObject& m, auto&, auto&) { m.insert(u"user_config"_s, QJsonValue::Null); },
         real, {u"the extension asks for settings (user_config)"_s}},
        {"made for another platform",
         [](QJsonObject& m, auto&, auto&) { m.insert(u"compatibility"_s, QJsonObject{{u"platforms"_s, QJsonArray{u"darwin"_s}}}); },
         real, {u"compatibility is [\"platforms\": [\"darwin\"]]"_s}},
        {"no server",
         [](QJsonObject& m, auto&, auto&) { m.insert(u"server"_s, 5); }, real,
         {u"server.type is -"_s, u"command is , not this build's interpreter"_s, u"args are []"_s}},
        {"wrong name, description, command, args",
         [](QJsonObject& m, QJsonObject& c, auto&) {
             m.remove(u"name"_s);
             m.insert(u"description"_s, u"other"_s);
             c.insert(u"command"_s, u"/usr/bin/python3"_s);
             c.insert(u"args"_s, QJsonArray{u"-I"_s, 3});
         },
         real,
         {u"name is -"_s, u"command is /usr/bin/python3, not this build's interpreter"_s, u"args are []"_s,
          u"the description is not the copy key's"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AIConnect::BundleCheck checked = AIConnect::checkAnswer(answerWith(c.change), c.expected);
        EXPECT_EQ(checked.problems, c.problems);
        EXPECT_TRUE(checked.launch);
    }

    const QStringList unreadable{u"the extension could not be read back"_s};
    QJsonObject refused = answerWith([](auto&, auto&, auto&) {});
    refused.insert(u"ok"_s, false);
    for (const std::optional<QJsonObject>& answer :
         {std::optional<QJsonObject>(), std::optional<QJsonObject>(QJsonObject()), std::optional<QJsonObject>(refused),
          std::optional<QJsonObject>(QJsonObject{{u"ok"_s, true}, {u"manifest"_s, u"x"_s}})}) {
        const AIConnect::BundleCheck checked = AIConnect::checkAnswer(answer, real);
        EXPECT_EQ(checked.problems, unreadable);
        EXPECT_FALSE(checked.launch);
    }
}
