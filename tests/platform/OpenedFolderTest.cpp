// A folder opened once, through which its files are read and removed: a link at its name is
// never followed, and what is put at the path after it was opened is not what it acts on.
#include "platform/OpenedFolder.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using TestSupport::readFile;
using TestSupport::writeFile;

TEST(OpenedFolder, ALinkAtItsNameIsNeverFollowed)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(u"elsewhere"_s));
    ASSERT_TRUE(writeFile(dir.filePath(u"elsewhere/server-1.port"_s), u"8899\n"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"elsewhere"_s), dir.filePath(u"run"_s)));

    EXPECT_FALSE(OpenedFolder::open(dir.filePath(u"run"_s)).has_value());
    EXPECT_FALSE(OpenedFolder::open(dir.filePath(u"elsewhere/server-1.port"_s)).has_value());
    EXPECT_FALSE(OpenedFolder::open(dir.filePath(u"missing"_s)).has_value());
    EXPECT_EQ(readFile(dir.filePath(u"elsewhere/server-1.port"_s)), QByteArray("8899\n"));
}

TEST(OpenedFolder, ReadsListsAndRemovesInTheFolderItOpened)
{
    QTemporaryDir root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(u"run"_s));
    ASSERT_TRUE(writeFile(dir.filePath(u"run/server-1.port"_s), u"8899\n"_s));
    std::optional<OpenedFolder> run = OpenedFolder::open(dir.filePath(u"run"_s));
    ASSERT_TRUE(run.has_value());

    // The folder moves away and a link to another one takes its name.
    ASSERT_TRUE(dir.rename(u"run"_s, u"moved"_s));
    ASSERT_TRUE(dir.mkdir(u"elsewhere"_s));
    ASSERT_TRUE(writeFile(dir.filePath(u"elsewhere/server-1.port"_s), u"7777\n"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"elsewhere"_s), dir.filePath(u"run"_s)));

    EXPECT_EQ(run->names(), QStringList{u"server-1.port"_s});
    const std::optional<PrivateFile::Content> content = run->read(u"server-1.port"_s, 64);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->bytes, QByteArray("8899\n"));
    EXPECT_TRUE(run->remove(u"server-1.port"_s));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"moved/server-1.port"_s)));
    EXPECT_EQ(readFile(dir.filePath(u"elsewhere/server-1.port"_s)), QByteArray("7777\n"));
    EXPECT_TRUE(run->remove(u"server-1.port"_s)); // gone already
}
