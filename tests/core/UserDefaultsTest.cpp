#include "core/UserDefaults.h"
#include "support/FileMode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using TestSupport::modeOf;

TEST(UserDefaults, LivesInTheSupportFolderWhenOverridden)
{
    EXPECT_TRUE(UserDefaults::filePath().startsWith(qEnvironmentVariable("KIVO_VAVAD_SUPPORT_DIR")));
}

TEST(UserDefaults, KeysStayVerbatimAndValuesKeepTheirKinds)
{
    const QString odd = QStringLiteral("rariz.kivo.vavad.onb.draft.onb-a/b\\c%d.2");
    UserDefaults::setString(odd, QStringLiteral("下書き"));
    UserDefaults::setBool(QStringLiteral("rariz.kivo.vavad.axExplained"), true);
    UserDefaults::setJson(QStringLiteral("rariz.kivo.vavad.list"), QJsonArray{1, QStringLiteral("a"), true});
    UserDefaults::setJson(QStringLiteral("rariz.kivo.vavad.map"), QJsonObject{{QStringLiteral("k"), 2}});

    EXPECT_EQ(UserDefaults::string(odd), QStringLiteral("下書き"));
    EXPECT_EQ(UserDefaults::boolean(QStringLiteral("rariz.kivo.vavad.axExplained")), true);
    EXPECT_EQ(UserDefaults::json(QStringLiteral("rariz.kivo.vavad.list")), QJsonValue(QJsonArray{1, QStringLiteral("a"), true}));
    EXPECT_EQ(UserDefaults::json(QStringLiteral("rariz.kivo.vavad.map")).toObject().value(QStringLiteral("k")).toInt(), 2);
    EXPECT_TRUE(UserDefaults::keys(QStringLiteral("rariz.kivo.vavad.onb.draft.")).contains(odd));

    UserDefaults::remove(odd);
    EXPECT_FALSE(UserDefaults::string(odd).has_value());
    EXPECT_FALSE(UserDefaults::contains(odd));
    EXPECT_TRUE(UserDefaults::json(QStringLiteral("rariz.kivo.vavad.missing")).isUndefined());
}

// The store holds drafts and session ids: its file is the user's alone whatever the umask, an
// older, wider one is narrowed at the next save, and a link at its name that leads to no file is
// never written through. A link to a file stays (the start's sweep keeps only the user's own, as
// dotfile managers make them): a save reaches that file, narrowed, and the link is still there.
TEST(UserDefaults, TheFileIsTheUsersAloneWhateverWasThere)
{
    const QString path = UserDefaults::filePath();
    const QString folder = QFileInfo(path).absolutePath();
    const QString home = QDir(TestSupport::tempRoot()).filePath(QStringLiteral("home"));
    const QString notes = QDir(home).filePath(QStringLiteral("notes"));
    const QString dotfile = QDir(home).filePath(QStringLiteral("defaults.ini"));
    const mode_t old = ::umask(0);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    UserDefaults::setString(QStringLiteral("rariz.kivo.vavad.writingLanguage"), QStringLiteral("en"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

    ::chmod(QFile::encodeName(path).constData(), 0666);
    UserDefaults::setBool(QStringLiteral("rariz.kivo.vavad.axExplained"), true);
    EXPECT_EQ(modeOf(path), 0600u);

    // A link to a folder of the user's.
    ASSERT_TRUE(QDir().mkpath(notes));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(notes, path));
    UserDefaults::setString(QStringLiteral("rariz.kivo.vavad.inputForm"), QStringLiteral("draft"));
    EXPECT_TRUE(QDir(notes).isEmpty());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(UserDefaults::string(QStringLiteral("rariz.kivo.vavad.inputForm")), QStringLiteral("draft"));

    // A link to a file of the user's, which others may read.
    ASSERT_TRUE(QFile::copy(path, dotfile));
    ::chmod(QFile::encodeName(dotfile).constData(), 0644);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(dotfile, path));
    UserDefaults::setString(QStringLiteral("rariz.kivo.vavad.inputForm"), QStringLiteral("keypoints"));
    ::umask(old);
    EXPECT_EQ(QFileInfo(path).symLinkTarget().toStdString(), dotfile.toStdString());
    EXPECT_EQ(modeOf(dotfile), 0600u);
    QFile saved(dotfile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("inputForm=keypoints"));
}

} // namespace
