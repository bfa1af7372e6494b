// A folder of the user's own in a folder others could once write: what they put at its name is
// never used.
#include "platform/OwnFolder.h"

#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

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

} // namespace

TEST(OwnFolder, WhatIsAtTheNameNeverServesAsTheFolder)
{
    enum class Planted { Nothing, OpenFolder, LinkToUserFolder, File, Pipe, OtherUsersFolder };
    const struct
    {
        const char* name;
        Planted planted;
    } cases[] = {
        {"nothing: the folder and the one above it are made", Planted::Nothing},
        {"a folder of the user's left open: narrowed, its files kept", Planted::OpenFolder},
        {"a link to a folder of the user's", Planted::LinkToUserFolder},
        {"a file", Planted::File},
        {"a pipe", Planted::Pipe},
        {"another user's folder", Planted::OtherUsersFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.planted == Planted::OtherUsersFolder && ::geteuid() != 0) {
            std::cout << "skipped: " << c.name << " (a folder of another user can only be made as root)\n";
            continue;
        }
        QTemporaryDir root;
        const QDir dir(root.path());
        const QString userFolder = dir.filePath(u"documents"_s);
        ASSERT_TRUE(QDir().mkdir(userFolder));
        writeFile(QDir(userFolder).filePath(u"notes.txt"_s), "the user's own words\n");
        ::chmod(QFile::encodeName(userFolder).constData(), 0755);
        const QString support = dir.filePath(u"support"_s);
        const QString path = QDir(support).filePath(u"state"_s);
        if (c.planted != Planted::Nothing) {
            ASSERT_TRUE(QDir().mkdir(support));
            ::chmod(QFile::encodeName(support).constData(), 0777);
        }
        const QByteArray native = QFile::encodeName(path);
        switch (c.planted) {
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
            continue;
        }
        const QFileInfo made(path);
        EXPECT_TRUE(made.isDir() && !made.isSymLink());
        EXPECT_EQ(ownerOf(path), ::geteuid());
        EXPECT_EQ(modeOf(path), 0700u);
        EXPECT_EQ(modeOf(support), 0700u);
        EXPECT_EQ(readFile(QDir(path).filePath(u"server.key"_s)),
                  c.planted == Planted::OpenFolder ? QByteArray("kept\n") : QByteArray());
        // Nothing of the user's elsewhere was changed through a link.
        EXPECT_EQ(readFile(QDir(userFolder).filePath(u"notes.txt"_s)), QByteArray("the user's own words\n"));
        EXPECT_EQ(modeOf(userFolder), 0755u);
        if (c.planted == Planted::OtherUsersFolder) {
            const QString aside = path + OwnFolder::foreignSuffix.toString();
            EXPECT_EQ(ownerOf(aside), otherUser);
            // Planted again: the first name for it is taken, the next one is used.
            ASSERT_EQ(::chown(native.constData(), otherUser, otherUser), 0);
            ASSERT_TRUE(OwnFolder::ensure(path));
            EXPECT_EQ(ownerOf(aside + u"-2"_s), otherUser);
            EXPECT_EQ(ownerOf(path), ::geteuid());
        }
    }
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
