/*
 * Checks how a JSON configuration becomes an AppConfig and how the start picks the file to read.
 * The first tests parse objects held in memory and show that a value of the wrong kind leaves its
 * key at the default instead of failing the whole configuration. The fixtures then write real
 * files into a temporary folder: ConfigFiles tests the loading of one file, and LoadConfig builds
 * on it to test the choice between config.json and the bundled default. There the result, the file
 * named in an error and the log lines are checked together.
 */
#include "core/AppConfig.h"
#include "core/Boot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Parses the text and hands its object to AppConfig. The check inside does not stop the test: for
// text that is no object, doc.object() would be empty and the defaults would come back, so the
// recorded failure is what tells a mistyped sample from a real default.
AppConfig fromText(const char* json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_TRUE(doc.isObject()) << json;
    return AppConfig::fromObject(doc.object());
}

TEST(AppConfig, EmptyObjectGivesDefaults)
{
    const AppConfig c = fromText("{}");
    EXPECT_EQ(c.researchRoot, QString());
    EXPECT_EQ(c.portStart, 8899);
    EXPECT_EQ(c.gpuLimitGB, 44);
    EXPECT_FALSE(c.hotkeyCapture);
    EXPECT_FALSE(c.hotkeyPaste);
}

TEST(AppConfig, WholeNumberKeysTakeOnlyExactWholeValuesThatFitAnInt)
{
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();
    // Each value is JSON source text, pasted as it stands after the key. The row "\"9000\""
    // therefore yields a JSON string and is refused, while 9000.0 and 9e3 are other spellings of
    // the whole number 9000 and are accepted.
    const struct {
        const char* value;
        std::optional<int> expected;  // none: the key's default
    } cases[] = {
        {"9000", 9000},
        {"9000.0", 9000},
        {"9e3", 9000},
        {"0", 0},          // no range test here
        {"-5", -5},
        {"2147483647", intMax},
        {"-2147483648", intMin},
        {"9000.5", std::nullopt},
        {"\"9000\"", std::nullopt},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"null", std::nullopt},
        {"[9000]", std::nullopt},
        {"{}", std::nullopt},
        {"2147483648", std::nullopt},  // past int: wrong kind, never wrapped
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both integer keys must follow the same rule; only their defaults differ. The value
        // 2147483648, for example, must give 8899 for port_start and 44 for gpu_limit_gb.
        for (const auto& [key, fallback] : {std::pair{"port_start", 8899}, std::pair{"gpu_limit_gb", 44}}) {
            const QByteArray json = "{\"" + QByteArray(key) + "\": " + c.value + "}";
            const AppConfig config = fromText(json.constData());
            const int got = QByteArray(key) == "port_start" ? config.portStart : config.gpuLimitGB;
            EXPECT_EQ(got, c.expected.value_or(fallback))
                << json.constData();
        }
    }
}

TEST(AppConfig, TextKeysTakeOnlyStrings)
{
    const AppConfig given = fromText(
        R"({"research_root": "/src/engine", "hotkey_capture": "cmd+shift+c", "hotkey_paste": "", "other": 1})");
    EXPECT_EQ(given.researchRoot, u"/src/engine"_s);
    EXPECT_EQ(given.hotkeyCapture, u"cmd+shift+c"_s);
    EXPECT_EQ(given.hotkeyPaste, u""_s);  // present but empty is not absent

    // A number, a null and a list each count as if the key were missing: the root stays empty and
    // the hotkeys stay unset.
    const AppConfig wrong = fromText(R"({"research_root": 5, "hotkey_capture": null, "hotkey_paste": ["opt+v"]})");
    EXPECT_EQ(wrong.researchRoot, QString());
    EXPECT_FALSE(wrong.hotkeyCapture);
    EXPECT_FALSE(wrong.hotkeyPaste);
}

TEST(AppConfig, TerminalClassesKeepOnlyTheTextsOfTheList)
{
    // The empty text, the number and the null are dropped one by one, and the two remaining names
    // keep their order. A lone string in place of the list, as below, is not taken as a list of
    // one.
    EXPECT_EQ(fromText(R"({"terminal_classes": ["Wezterm", "", 3, null, "cool-retro-term"]})").terminalClasses,
              QStringList({u"Wezterm"_s, u"cool-retro-term"_s}));
    EXPECT_EQ(fromText(R"({"terminal_classes": "Wezterm"})").terminalClasses, QStringList());
    EXPECT_EQ(fromText(R"({})").terminalClasses, QStringList());
}

// Gives each test its own temporary folder, removed with the fixture, so files written by one test
// cannot be seen by another.
class ConfigFiles : public ::testing::Test
{
protected:
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        // Opening a file for writing does not create its parent folders, and the bundled default
        // lies several levels deep.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ConfigFiles, LoadKeepsSourceAndBundledFlag)
{
    const QString file = write(u"config.json"_s, R"({"port_start": 9100, "gpu_limit_gb": 8})");
    // The same file is loaded with both flags: isBundled repeats what the caller passed and is not
    // worked out from the path or the content.
    for (const bool bundled : {false, true}) {
        const ConfigResult r = AppConfig::load(file, bundled);
        const auto* c = std::get_if<AppConfig>(&r);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->portStart, 9100);
        EXPECT_EQ(c->gpuLimitGB, 8);
        EXPECT_EQ(c->sourcePath, file);
        EXPECT_EQ(c->isBundled, bundled);
    }
}

TEST_F(ConfigFiles, UnreadableFilesFailNamingTheFile)
{
    // A folder with a file's name exists but cannot be read as a file.
    QDir(m_dir.path()).mkpath(u"folder.json"_s);
    // The last three rows are valid JSON whose top level is not an object, which is an error for
    // the whole file, unlike a wrong value inside an object.
    const struct {
        QString name;
        std::optional<QByteArray> data;  // none: no file written
    } cases[] = {
        {u"missing.json"_s, std::nullopt},
        {u"folder.json"_s, std::nullopt},
        {u"empty.json"_s, QByteArray()},
        {u"broken.json"_s, QByteArray(R"({"port_start": )")},
        {u"array.json"_s, QByteArray(R"([{"port_start": 9000}])")},
        {u"string.json"_s, QByteArray(R"("config")")},
        {u"null.json"_s, QByteArray("null")},
    };
    for (const auto& c : cases) {
        // The optional tells "no file" from "empty file": empty.json holds an empty QByteArray and
        // is written, while missing.json and folder.json only get their path.
        const QString file = c.data ? write(c.name, *c.data) : path(c.name);
        const ConfigResult r = AppConfig::load(file, false);
        const auto* e = std::get_if<ConfigError>(&r);
        ASSERT_TRUE(e) << c.name.toStdString();
        EXPECT_EQ(e->path, file);
        EXPECT_TRUE(e->description.contains(c.name)) << e->description.toStdString();
    }
}

// Settings discovery: which file is read, what is logged, and which file a failure names.
class LoadConfig : public ConfigFiles
{
protected:
    // Runs the discovery on the files that the test has written before. withBundled says whether a
    // bundled path is passed at all, which differs from a path whose file is missing. The log is
    // cleared first, so m_lines holds the lines of this run alone.
    ConfigResult run(bool embedded, bool withBundled)
    {
        Boot::ConfigSources sources;
        sources.embeddedBuild = embedded;
        sources.appConfigPath = appConfig();
        if (withBundled)
            sources.bundledPath = bundled();
        m_lines.clear();
        return Boot::loadConfig(sources, [this](const QString& line) { m_lines.append(line); });
    }
    QString appConfig() const { return path(u"build/config.json"_s); }
    QString bundled() const { return path(u"build/KIVO Vavad/resources/config.default.json"_s); }
    void writeAppConfig(const QByteArray& data) { write(u"build/config.json"_s, data); }
    void writeBundled(const QByteArray& data) { write(u"build/KIVO Vavad/resources/config.default.json"_s, data); }

    QStringList m_lines;
};

// The two good files carry different ports, so the port in the result tells which one was read:
// 9100 for config.json, 8899 for the default. The broken one is cut off before its closing brace.
const QByteArray kAppConfig = R"({"port_start": 9100})";
const QByteArray kDefault = R"({"port_start": 8899})";
const QByteArray kBroken = R"({"port_start": 9)";

TEST_F(LoadConfig, DevelopmentBuildReadsConfigJson)
{
    writeAppConfig(kAppConfig);
    writeBundled(kDefault);
    const ConfigResult r = run(false, true);
    ASSERT_TRUE(std::holds_alternative<AppConfig>(r));
    EXPECT_EQ(std::get<AppConfig>(r).portStart, 9100);
    EXPECT_FALSE(std::get<AppConfig>(r).isBundled);
    EXPECT_EQ(m_lines, QStringList{u"config: read "_s + appConfig()});
}

// Here config.json is never written. The first log line reports that it could not be read, the
// second names the bundled file that was read instead.
TEST_F(LoadConfig, MissingConfigJsonFallsBackToTheDefault)
{
    writeBundled(kDefault);
    const ConfigResult r = run(false, true);
    ASSERT_TRUE(std::holds_alternative<AppConfig>(r));
    const AppConfig& c = std::get<AppConfig>(r);
    EXPECT_TRUE(c.isBundled);
    EXPECT_EQ(c.sourcePath, bundled());
    ASSERT_EQ(m_lines.size(), 2);
    // Only the start and the end are compared, since the reason in the parentheses comes from the
    // failed read.
    EXPECT_TRUE(m_lines[0].startsWith(u"config: "_s + appConfig() + u" unreadable ("_s)) << m_lines[0].toStdString();
    EXPECT_TRUE(m_lines[0].endsWith(u"); using the bundled default"_s)) << m_lines[0].toStdString();
    EXPECT_EQ(m_lines[1], u"config: read bundled:config.default.json portStart=8899"_s);
}

TEST_F(LoadConfig, BrokenConfigJsonAndBrokenDefaultFailOnTheDefault)
{
    writeAppConfig(kBroken);
    writeBundled(kBroken);
    const ConfigResult r = run(false, true);
    const auto* e = std::get_if<ConfigError>(&r);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->path, bundled());
    EXPECT_TRUE(e->description.contains(u"config.default.json"_s)) << e->description.toStdString();
    // One line only: the failure of the default is not logged here but returned as the error. The
    // size is asserted first because m_lines[0] needs an entry.
    ASSERT_EQ(m_lines.size(), 1);
    EXPECT_TRUE(m_lines[0].endsWith(u"); using the bundled default"_s));
}

TEST_F(LoadConfig, NothingAtAllIsABrokenBuild)
{
    const ConfigResult r = run(false, false);
    const auto* e = std::get_if<ConfigError>(&r);
    ASSERT_TRUE(e);
    // With no bundled path to fall back on, the error names config.json.
    EXPECT_EQ(e->path, appConfig());
    EXPECT_EQ(m_lines, QStringList{u"config: "_s + appConfig()
                                   + u" unreadable and NOTHING IS BUNDLED — this build is broken"_s});
}

TEST_F(LoadConfig, EmbeddedBuildIgnoresConfigJson)
{
    writeAppConfig(kAppConfig);
    writeBundled(kDefault);
    const ConfigResult r = run(true, true);
    ASSERT_TRUE(std::holds_alternative<AppConfig>(r));
    EXPECT_EQ(std::get<AppConfig>(r).portStart, 8899);
    EXPECT_TRUE(std::get<AppConfig>(r).isBundled);
    EXPECT_EQ(m_lines, QStringList{u"config: embedded build — read bundled:config.default.json portStart=8899"_s});
}

// An embedded build with a bundled path does not fall back: the good config.json with port 9100 is
// left alone, and the error names the default.
TEST_F(LoadConfig, EmbeddedBuildWithBrokenDefaultFailsEvenBesideAGoodConfigJson)
{
    writeAppConfig(kAppConfig);
    writeBundled(kBroken);
    const ConfigResult r = run(true, true);
    const auto* e = std::get_if<ConfigError>(&r);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->path, bundled());
    EXPECT_EQ(m_lines, QStringList{u"config: embedded build — bundled config unreadable: "_s + e->description});
}

// The embedded flag alone does not rule out config.json. Without a bundled path the start reads it
// and logs the same line as a development build.
TEST_F(LoadConfig, EmbeddedBuildWithoutDefaultReadsConfigJson)
{
    writeAppConfig(kAppConfig);
    const ConfigResult r = run(true, false);
    ASSERT_TRUE(std::holds_alternative<AppConfig>(r));
    EXPECT_EQ(std::get<AppConfig>(r).portStart, 9100);
    EXPECT_EQ(m_lines, QStringList{u"config: read "_s + appConfig()});
}

} // namespace
