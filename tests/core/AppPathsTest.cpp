/*
 * Checks the rules that turn a bundle's identity, overrides and run switches into a data folder
 * name, a data path, a keychain service and a yes or no on being the user's own application. The
 * rule tests pass plain values through tables, so no bundle on disk plays a part. The fixture
 * tests build small bundle trees in a temporary folder and read them back through Bundle. The last
 * tests ask about the running test process and the built bundle, so they depend on how the tests
 * are built and launched.
 */
#include "core/AppPaths.h"
#include "core/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Compared with exact case: "Rariz.Kivo.Vavad" counts as another application and gets a folder of
// its own.
const QString kReleased = u"rariz.kivo.vavad"_s;
const QString kPersons = u"KIVO Vavad"_s;
const QString kTestBuild = u"KIVO Vavad (test build)"_s;
// Used when the identifier is absent or blank after trimming, whatever the display name and the
// debug flag say.
const QString kNoID = u"KIVO Vavad (no bundle id)"_s;

TEST(AppPathsRules, SupportFolderName)
{
    // The identifier decides first: blank gives kNoID, and one other than the released becomes the
    // folder name itself, with display name and debug flag ignored. For the released one, a debug
    // build or a display name that differs gives kTestBuild; an absent display name passes, an
    // empty one does not. In a foreign identifier each unsuitable character becomes one "_", so
    // "my app/x" gives "my_app_x", and a leading dot gets "_" in front, so "..up" gives "_..up"
    // and cannot climb out of the data folder.
    const struct {
        std::optional<QString> id;
        std::optional<QString> display;
        bool debug;
        QString folder;
    } cases[] = {
        {kReleased, std::nullopt, false, kPersons},
        {kReleased, u"  KIVO Vavad\t "_s, false, kPersons},
        {u" rariz.kivo.vavad\t"_s, u"KIVO Vavad"_s, false, kPersons},
        {kReleased, u"KIVO Vavad Beta"_s, false, kTestBuild},
        {kReleased, u"kivo vavad"_s, false, kTestBuild},
        {kReleased, u""_s, false, kTestBuild},
        {kReleased, u"KIVO Vavad\n"_s, false, kTestBuild},  // only spaces and tabs are trimmed
        {kReleased, std::nullopt, true, kTestBuild},
        {kReleased, u"KIVO Vavad"_s, true, kTestBuild},
        {u"Rariz.Kivo.Vavad"_s, std::nullopt, false, u"Rariz.Kivo.Vavad"_s},
        {u"rariz.kivo.vavad.beta2"_s, std::nullopt, false, u"rariz.kivo.vavad.beta2"_s},
        {u"rariz.kivo.vavad.beta2"_s, u"KIVO Vavad"_s, true, u"rariz.kivo.vavad.beta2"_s},
        {u"my app/x"_s, std::nullopt, false, u"my_app_x"_s},
        {u".hidden"_s, std::nullopt, false, u"_.hidden"_s},
        {u"..up"_s, std::nullopt, false, u"_..up"_s},
        {u"a-b.c_d"_s, std::nullopt, false, u"a-b.c_d"_s},
        {u"caf\u00E9.\u304B\u306A"_s, std::nullopt, false, u"caf\u00E9.\u304B\u306A"_s},
        {u"e\u0301.\u0663"_s, std::nullopt, false, u"e\u0301.\u0663"_s},  // a mark and an Arabic-Indic digit stay
        {u"\U0001D400x"_s, std::nullopt, false, u"\U0001D400x"_s},         // a letter outside the BMP stays whole
        {u"a\U0001F600b"_s, std::nullopt, false, u"a_b"_s},                // one scalar, one "_"
        {u"a~b:c\\d"_s, std::nullopt, false, u"a_b_c_d"_s},
        {u"   "_s, u"KIVO Vavad"_s, false, kNoID},
        {u" \t "_s, std::nullopt, true, kNoID},
        {u""_s, std::nullopt, false, kNoID},
        {std::nullopt, u"KIVO Vavad"_s, false, kNoID},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::defaultSupportFolderName(c.id, c.display, c.debug), c.folder)
            << c.id.value_or(u"<none>"_s).toStdString() << " / " << c.display.value_or(u"<none>"_s).toStdString()
            << " / debug " << c.debug;
    }
}

TEST(AppPathsRules, SupportFolderAndSeparateFolder)
{
    const QString data = u"/home/u/.local/share"_s;
    // A non-empty override replaces the whole path and makes the folder separate, even with the
    // released folder name. An empty override counts as none: the path is then data, "/" and the
    // folder name, and only kPersons is not separate.
    const struct {
        std::optional<QString> over;
        QString folder;
        QString dir;
        bool separate;
    } cases[] = {
        {std::nullopt, kPersons, data + u"/KIVO Vavad"_s, false},
        {u""_s, kPersons, data + u"/KIVO Vavad"_s, false},
        {std::nullopt, kTestBuild, data + u"/KIVO Vavad (test build)"_s, true},
        {std::nullopt, u"rariz.kivo.vavad.beta"_s, data + u"/rariz.kivo.vavad.beta"_s, true},
        // The override is taken verbatim: not trimmed, no "~" expansion, nothing appended.
        {u" ~/x "_s, kPersons, u" ~/x "_s, true},
        {u"relative/dir"_s, kTestBuild, u"relative/dir"_s, true},
    };
    // Both functions run on the same row because they must agree on when an override counts;
    // otherwise a run could use a separate folder and report that it does not.
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::supportDirFor(c.over, data, c.folder), c.dir) << c.folder.toStdString();
        EXPECT_EQ(AppPaths::supportIsSeparate(c.over, c.folder), c.separate) << c.folder.toStdString();
    }
}

TEST(AppPathsRules, PersonsApp)
{
    // All conditions must hold together: the folder is exactly kPersons, the run is neither mock
    // nor self-check, and no non-empty override is given. One trailing space in the folder name is
    // enough for a no.
    const struct {
        QString folder;
        bool mock;
        bool selftest;
        std::optional<QString> over;
        bool persons;
    } cases[] = {
        {kPersons, false, false, std::nullopt, true},
        {kPersons, false, false, u""_s, true},
        {kPersons, true, false, std::nullopt, false},
        {kPersons, false, true, std::nullopt, false},
        {kPersons, true, true, std::nullopt, false},  // the standalone run: mock and self-check
        {kPersons, false, false, u"/tmp/s"_s, false},
        {kTestBuild, false, false, std::nullopt, false},
        {kNoID, false, false, std::nullopt, false},
        {u"KIVO Vavad "_s, false, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::personsApp(c.folder, c.mock, c.selftest, c.over), c.persons)
            << c.folder.toStdString() << " mock " << c.mock << " selftest " << c.selftest;
    }
    // A mock or self-check run of the released app keeps the user's folder name and is not
    // separate, yet is not the user's own application.
    EXPECT_FALSE(AppPaths::supportIsSeparate(std::nullopt, kPersons));
    EXPECT_FALSE(AppPaths::personsApp(kPersons, true, false, std::nullopt));
}

TEST(AppPathsRules, KeychainService)
{
    const QString test = u"rariz.kivo.vavad.api.test"_s;
    // The user's own application gets no service name, even when one is inherited. Other runs keep
    // an inherited name only if it starts with "rariz.kivo.vavad.api." in exact case and goes on
    // with at least one character, all of them lowercase ASCII letters, digits, "." or "-". So
    // "…api.ci-7.run.2" is kept, while "…api.a_b" and the bare prefix fall back to the test
    // service.
    const struct {
        bool persons;
        std::optional<QString> inherited;
        std::optional<QString> service;
    } cases[] = {
        {true, std::nullopt, std::nullopt},
        {true, u"rariz.kivo.vavad.api.ci-7"_s, std::nullopt},
        {false, u"rariz.kivo.vavad.api.ci-7.run.2"_s, u"rariz.kivo.vavad.api.ci-7.run.2"_s},
        {false, u"rariz.kivo.vavad.api.x"_s, u"rariz.kivo.vavad.api.x"_s},
        {false, u"rariz.kivo.vavad.api.."_s, u"rariz.kivo.vavad.api.."_s},
        {false, u"rariz.kivo.vavad.api."_s, test},
        {false, u"rariz.kivo.vavad.api.Test"_s, test},
        {false, u"rariz.kivo.vavad.api"_s, test},
        {false, u"rariz.kivo.vavad.api.a b"_s, test},
        {false, u"rariz.kivo.vavad.api.a_b"_s, test},
        {false, u"rariz.kivo.vavad.api.\u00E9"_s, test},
        {false, u"RARIZ.kivo.vavad.api.x"_s, test},
        {false, u"other.api.x"_s, test},
        {false, u""_s, test},
        {false, std::nullopt, test},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::keychainService(c.persons, c.inherited), c.service)
            << c.inherited.value_or(u"<none>"_s).toStdString() << " persons " << c.persons;
    }
}

// Small bundles laid out in a temporary folder.
class BundleFixture : public ::testing::Test
{
protected:
    // The bundle sits below the temporary root, not at it, and does not exist until a test writes
    // something into it.
    QString bundleDir() const { return m_root.filePath(u"build/KIVO Vavad"_s); }

    // Writes one file at a path relative to the bundle, replacing earlier content. It must return
    // void because ASSERT_TRUE leaves the function with a plain return; that ends this helper, not
    // the test that called it.
    void put(const QString& relative, const QByteArray& data = {})
    {
        const QString path = QDir(bundleDir()).filePath(relative);
        // Opening a file for writing does not create missing folders, so the parents are made
        // first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    void putInfo(const QByteArray& json) { put(u"info.json"_s, json); }
    void putServer() { put(u"resources/engine/server.py"_s, "# engine\n"); }

    QTemporaryDir m_root;
};

TEST_F(BundleFixture, EmbeddedBuildNeedsTheExactYesAndTheServerScript)
{
    // Embedded needs both halves: the key holding exactly the string "YES", and the server script.
    // A JSON true, the number 1, other case or a trailing space does not count, and an array or
    // broken JSON acts like a missing key.
    const struct {
        const char* info;  // nullptr: no information file
        bool server;
        bool embedded;
    } cases[] = {
        {R"({"KIVOEmbeddedEngine": "YES"})", true, true},
        {R"({"KIVOEmbeddedEngine": "YES"})", false, false},
        {R"({"KIVOEmbeddedEngine": true})", true, false},
        {R"({"KIVOEmbeddedEngine": 1})", true, false},
        {R"({"KIVOEmbeddedEngine": "yes"})", true, false},
        {R"({"KIVOEmbeddedEngine": "YES "})", true, false},
        {R"({"CFBundleIdentifier": "rariz.kivo.vavad"})", true, false},
        {R"(["KIVOEmbeddedEngine", "YES"])", true, false},
        {R"({"KIVOEmbeddedEngine": "YES")", true, false},  // broken JSON
        {nullptr, true, false},
    };
    for (const auto& c : cases) {
        // Rows share one temporary root, so the tree is cleared each time. Otherwise the script
        // written for the first row would still be there in the second, which expects false
        // because the script is missing.
        QDir(bundleDir()).removeRecursively();
        if (c.info)
            putInfo(c.info);
        // Without the server, another resource is written, so the resources folder exists and the
        // missing script alone decides the row.
        if (c.server)
            putServer();
        else
            put(u"resources/config.default.json"_s, "{}");
        EXPECT_EQ(Bundle(bundleDir()).isEmbeddedBuild(), c.embedded)
            << (c.info ? c.info : "<no info.json>") << " server " << c.server;
    }
}

TEST_F(BundleFixture, ServerScriptMustBeAFile)
{
    putInfo(R"({"KIVOEmbeddedEngine": "YES"})");
    // Creates a folder under the script's name; a mere existence check would accept it.
    QDir().mkpath(QDir(bundleDir()).filePath(u"resources/engine/server.py"_s));
    EXPECT_FALSE(Bundle(bundleDir()).isEmbeddedBuild());
}

TEST_F(BundleFixture, ResourcesAreFoundOnlyWhenTheyExist)
{
    putInfo("{}");
    // One object serves the whole test. It is asked before and after the resources appear, so a
    // lookup must not remember an earlier "not found".
    Bundle bundle(bundleDir());
    EXPECT_FALSE(bundle.resourcesDir());
    EXPECT_FALSE(bundle.embeddedServerPath());
    EXPECT_FALSE(bundle.embeddedPythonPath());
    EXPECT_FALSE(bundle.resource(u"config.default"_s, u"json"_s));

    put(u"resources/config.default.json"_s, "{}");
    QDir().mkpath(QDir(bundleDir()).filePath(u"resources/app_strings.ja.json"_s));
    const QString resources = bundleDir() + u"/resources"_s;
    EXPECT_EQ(bundle.resourcesDir(), resources);
    EXPECT_EQ(bundle.resource(u"config.default"_s, u"json"_s), resources + u"/config.default.json"_s);
    EXPECT_FALSE(bundle.resource(u"config.default"_s, u"txt"_s));
    EXPECT_FALSE(bundle.resource(u"app_strings.ja"_s, u"json"_s));  // a folder is no resource
    // Path arithmetic only: the interpreter need not be there.
    EXPECT_EQ(bundle.embeddedPythonPath(), resources + u"/python/bin/python3.14"_s);
    // This path also needs just the resources folder; whether the script is really a file is for
    // isEmbeddedBuild() to find out.
    EXPECT_EQ(bundle.embeddedServerPath(), resources + u"/engine/server.py"_s);
}

TEST_F(BundleFixture, BundledLanguagesFollowTheUiLanguageOrder)
{
    // Written out of order on purpose: the result must follow the interface's order, not that of
    // creation or of the alphabet. "xx" and "pt-br" are left out, and the ko file written next has
    // another resource name, so it adds no language.
    for (const QString& code : {u"hi"_s, u"en"_s, u"zh-Hans"_s, u"ja"_s, u"xx"_s, u"pt-br"_s})
        put(u"resources/app_strings."_s + code + u".json"_s, "{}");
    put(u"resources/onboarding_page.ko.json"_s, "{}");
    EXPECT_EQ(AppPaths::languagesIn(Bundle(bundleDir())),
              (QStringList{u"ja"_s, u"en"_s, u"zh-Hans"_s, u"hi"_s}));
}

TEST_F(BundleFixture, InfoFileValuesAreTakenOnlyAsStrings)
{
    // The number 7 makes the display name absent without spoiling the identifier beside it: each
    // key is judged alone.
    putInfo(R"({"CFBundleIdentifier": "rariz.kivo.vavad", "CFBundleDisplayName": 7})");
    const BundleInfo info = Bundle(bundleDir()).info();
    EXPECT_EQ(info.identifier(), kReleased);
    EXPECT_FALSE(info.displayName());
    // A bundle folder that does not exist gives information without values, not a failure.
    EXPECT_FALSE(Bundle(m_root.filePath(u"nowhere"_s)).info().identifier());
}

TEST(AppPathsBundle, LocationFollowsTheExecutable)
{
    // The bundle is two steps up from the executable, past the file name and "bin"; parentDir()
    // goes one further.
    const Bundle bundle = Bundle::aroundExecutable(u"/opt/build/KIVO Vavad/bin/kivo-vavad"_s);
    EXPECT_EQ(bundle.dir(), u"/opt/build/KIVO Vavad"_s);
    EXPECT_EQ(bundle.parentDir(), u"/opt/build"_s);
}

TEST(AppPathsBundle, ThisProcess)
{
    // The test executable sits in no bundle: no information file, so no bundle identifier.
    EXPECT_EQ(AppPaths::defaultSupportFolderName(), kNoID);
    EXPECT_TRUE(AppPaths::supportIsSeparate());
    EXPECT_FALSE(AppPaths::isPersonsApp());
    // The test run has to set this variable to a non-empty path. Unset, it reads as an empty
    // string here, while an empty override makes the application use its default data path.
    EXPECT_EQ(AppPaths::supportDir(), qEnvironmentVariable("KIVO_VAVAD_SUPPORT_DIR"));
    EXPECT_EQ(AppPaths::appDir(), AppPaths::mainBundle().parentDir());
    // copyPath() looks in a "copy" folder beside appDir(): for an appDir() of "/w/app" the result
    // is "/w/copy/app_strings.ja.json". cleanPath folds the "..", so the strings match only if
    // copyPath() folds it too.
    EXPECT_EQ(AppPaths::copyPath(u"app_strings"_s, u"ja"_s),
              QDir::cleanPath(AppPaths::appDir() + u"/../copy/app_strings.ja.json"_s));
}

TEST(AppPathsBundle, BuiltBundleIsTheReleasedIdentifier)
{
    const Bundle built(QString::fromUtf8(KIVO_BUNDLE_DIR));
    const BundleInfo info = built.info();
    if (!info.identifier())
        GTEST_SKIP() << "the bundle is not laid out in this build";
    EXPECT_EQ(info.identifier(), kReleased);
    // Passing debugBuild() lets one test cover both build kinds. In a release build it also holds
    // the bundle's display name to kPersons or none, since another name would give kTestBuild.
    EXPECT_EQ(AppPaths::defaultSupportFolderName(info.identifier(), info.displayName(), AppPaths::debugBuild()),
              AppPaths::debugBuild() ? kTestBuild : kPersons);
    EXPECT_FALSE(built.isEmbeddedBuild());
}

} // namespace
