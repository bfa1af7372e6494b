// A folder of the user's own in a folder others could once write: what they put at its name is
// never used.
#include "platform/OwnFolder.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"

#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using TestSupport::modeOf;

namespace {

// Another user's, as an older build's open folder let them make it.
constexpr uid_t otherUser = 65534;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uid_t ownerOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

enum class Planted { Nothing, OpenFolder, LinkToUserFolder, File, Pipe, OtherUsersFolder };

// Plants what the case names at a folder's name in an open support folder, then makes the
// folder there and checks what it and the user's files elsewhere became.
void madeOver(Planted planted)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString userFolder = dir.filePath(u"documents"_s);
    ASSERT_TRUE(QDir().mkdir(userFolder));
    writeFile(QDir(userFolder).filePath(u"notes.txt"_s), "the user's own words\n");
    ::chmod(QFile::encodeName(userFolder).constData(), 0755);
    const QString support = dir.filePath(u"support"_s);
    const QString path = QDir(support).filePath(u"state"_s);
    if (planted != Planted::Nothing) {
        ASSERT_TRUE(QDir().mkdir(support));
        ::chmod(QFile::encodeName(support).constData(), 0777);
    }
    const QByteArray native = QFile::encodeName(path);
    switch (planted) {
    case Planted::Nothing:
        break;
    case Planted::OpenFolder:
        ASSERT_TRUE(QDir().mkdir(path));
        writeFile(QDir(path).filePath(u"server.key"_s), "kept\n");
        ::chmod(native.constData(), 0777);
        break;
    case Planted::LinkToUserFolder:
        ASSERT_TRUE(QFile::link(userFolder, path));
        break;
    case Planted::File:
        writeFile(path, "planted\n");
        break;
    case Planted::Pipe:
        ASSERT_EQ(::mkfifo(native.constData(), 0666), 0);
        break;
    case Planted::OtherUsersFolder:
        ASSERT_TRUE(QDir().mkdir(path));
        ::chmod(native.constData(), 0777);
        ASSERT_EQ(::chown(native.constData(), otherUser, otherUser), 0);
        break;
    }

    QString why;
    // A case that fails here goes no further, but the cases after it are still tried.
    if (!OwnFolder::ensure(path, &why)) {
        ADD_FAILURE() << "no folder made: " << why.toStdString();
        return;
    }
    const QFileInfo made(path);
    const bool linked = planted == Planted::LinkToUserFolder;
    EXPECT_TRUE(made.isDir());
    EXPECT_EQ(made.isSymLink(), linked);
    EXPECT_EQ(modeOf(path), 0700u);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_EQ(readFile(QDir(path).filePath(u"server.key"_s)),
              planted == Planted::OpenFolder ? QByteArray("kept\n") : QByteArray());
    // Nothing of the user's elsewhere was changed, but the folder they linked is the folder.
    EXPECT_EQ(readFile(QDir(userFolder).filePath(u"notes.txt"_s)), QByteArray("the user's own words\n"));
    EXPECT_EQ(modeOf(userFolder), linked ? 0700u : 0755u);
    if (!linked) {
        EXPECT_EQ(ownerOf(path), ::geteuid());
    }
    if (planted == Planted::OtherUsersFolder) {
        const QString aside = path + OwnFolder::foreignSuffix.toString();
        EXPECT_EQ(ownerOf(aside), otherUser);
        // Planted again: the first name for it is taken, the next one is used.
        ASSERT_EQ(::chown(native.constData(), otherUser, otherUser), 0);
        ASSERT_TRUE(OwnFolder::ensure(path));
        EXPECT_EQ(ownerOf(aside + u"-2"_s), otherUser);
        EXPECT_EQ(ownerOf(path), ::geteuid());
    }
}

} // namespace

TEST(OwnFolder, WhatIsAtTheNameNeverServesAsTheFolder)
{
    const struct
    {
        const char* name;
        Planted planted;
    } cases[] = {
        {"nothing: the folder and the one above it are made", Planted::Nothing},
        {"a folder of the user's left open: narrowed, its files kept", Planted::OpenFolder},
        // Where the user keeps the folder: used as it is, the folder it names narrowed.
        {"a link of the user's to a folder of theirs", Planted::LinkToUserFolder},
        {"a file", Planted::File},
        {"a pipe", Planted::Pipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        madeOver(c.planted);
    }
}

TEST(OwnFolder, AnotherUsersFolderAtTheNameIsSetAside)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user can only be made as root";
    madeOver(Planted::OtherUsersFolder);
}

TEST(OwnFolder, AFolderAboveThatIsNoFolderIsAFailureWithItsReason)
{
    QTemporaryDir root;
    const QString above = QDir(root.path()).filePath(u"plain"_s);
    writeFile(above, "a file\n");
    QString why;
    EXPECT_FALSE(OwnFolder::ensure(QDir(above).filePath(u"claude"_s), &why));
    EXPECT_FALSE(why.isEmpty());
}

// The owner rule on statuses of real entries with another owner put in, so that it is tried
// without the right to make another user's files.
TEST(OwnFolder, OnlyTheUsersFolderOrTheirLinkToTheirFolderIsUsed)
{
    using Found = OwnFolder::Found;
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(u"folder"_s));
    writeFile(dir.filePath(u"file"_s), "a file\n");
    ASSERT_TRUE(QFile::link(dir.filePath(u"folder"_s), dir.filePath(u"link"_s)));
    const auto status = [&](const char* name) {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(), &info), 0) << name;
        return info;
    };
    const uid_t user = ::geteuid();
    const uid_t other = user + 1;
    const auto ownedBy = [](struct stat info, uid_t owner) {
        info.st_uid = owner;
        return info;
    };
    const struct stat folder = status("folder");
    const struct stat link = status("link");
    const struct
    {
        const char* name;
        struct stat atName;
        std::optional<struct stat> named;
        Found found;
    } cases[] = {
        {"the user's folder", folder, std::nullopt, Found::Own},
        {"another user's folder", ownedBy(folder, other), std::nullopt, Found::Foreign},
        {"a file of the user's", status("file"), std::nullopt, Found::Other},
        {"the user's link to their folder", link, folder, Found::Own},
        {"the user's link to another user's folder", link, ownedBy(folder, other), Found::Other},
        {"another user's link to the user's folder", ownedBy(link, other), folder, Found::Other},
        {"the user's link to a file of theirs", link, status("file"), Found::Other},
        {"the user's link to nothing", link, std::nullopt, Found::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnFolder::classify(c.atName, c.named, user), c.found);
    }
}

TEST(OwnFolder, WhatIsClearedFromTheNameIsNamedInTheLog)
{
    QTemporaryDir root;
    const QString path = QDir(root.path()).filePath(u"state"_s);
    ASSERT_TRUE(QFile::link(QDir(root.path()).filePath(u"nowhere"_s), path));
    ASSERT_TRUE(OwnFolder::ensure(path));
    NativeLog::flush();
    EXPECT_THAT(readFile(QDir(AppPaths::supportDir()).filePath(u"native.log"_s)).toStdString(),
                testing::HasSubstr((u"own folder: "_s + path + u" was a link to "_s).toStdString()));
}
