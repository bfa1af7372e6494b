/*
 * Checks how the server's key file is accepted, created and replaced, using real files in
 * temporary folders. Small helpers plant content with a chosen mode; the tests then call
 * ServerKey::ensure and compare the returned key with the file's bytes, its mode and any temporary
 * files left beside it. Where no usable file can be put in place, the expected result is no key.
 * The race test starts this same binary several times, and a static initialiser turns those copies
 * into helpers that a shared go file releases together.
 */
#include "engine/ServerKey.h"
#include "support/PipeRead.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// This test binary doubles as the racing process: started with these variables it waits for the
// go file, makes or reads the key, prints it and exits before any test runs.
const char* const helperKeyVar = "KIVO_TEST_ENSURE_KEY";
// Holds the path of the go file; it is read only once the key variable was found set.
const char* const helperGoVar = "KIVO_TEST_ENSURE_GO";

// Initialising this constant is what runs the helper, before main. In an ordinary test run the key
// variable is empty and it returns at once.
[[maybe_unused]] const bool helperRan = [] {
    const QByteArray key = qgetenv(helperKeyVar);
    if (key.isEmpty())
        return false;
    const QByteArray go = qgetenv(helperGoVar);
    // The parent waits for this line. Standard output is a pipe there and so buffered, which is
    // why it needs the flush before the wait begins.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // The short poll lets all helpers notice the file at nearly the same moment, which makes their
    // calls to ensure overlap.
    while (::access(go.constData(), F_OK) != 0)
        ::usleep(200);
    const std::optional<QString> made = ServerKey::ensure(QString::fromLocal8Bit(key));
    std::fputs(made ? made->toLatin1().constData() : "none", stdout);
    std::fflush(stdout);
    // _Exit does not flush stdio, so the fflush before it is what delivers the key. Returning
    // instead would carry on into main and add gtest's output to it.
    std::_Exit(made ? 0 : 1);
}();

QString keyPath(const QTemporaryDir& dir)
{
    return dir.filePath(u"support/state/server.key"_s);
}

// A file that cannot be opened reads as empty, so comparing it with a key fails instead of
// stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders as well. The mode is set last, because the umask affects a new
// file's mode and because a mode such as 0000 must not hinder the writing. A failed ASSERT leaves
// only this helper, not the calling test.
void write(const QString& path, const QByteArray& content, int mode = 0600)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

// Gives -1 when there is nothing to stat. The mask keeps the setuid, setgid and sticky bits, so
// equality with 0600 also shows that those are off. Links are followed.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Matches siblings such as server.key.abc.tmp. Neither a successful nor a failed ensure may leave
// one behind.
QStringList leftovers(const QString& path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + u".*.tmp"_s}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST(ServerKey, Valid)
{
    // Both length limits are inclusive: 32 and 128 pass, 31 and 129 fail.
    EXPECT_TRUE(ServerKey::valid(QString(32, u'a')));
    EXPECT_TRUE(ServerKey::valid(QString(128, u'Z')));
    EXPECT_TRUE(ServerKey::valid(u"abcdefghijklmnopqrstuvwxyz-_0123456789ABCDEFG"_s));
    EXPECT_FALSE(ServerKey::valid(QString(31, u'a')));
    EXPECT_FALSE(ServerKey::valid(QString(129, u'a')));
    // These have an allowed length, 41, so only the last character can be the reason for refusal.
    EXPECT_FALSE(ServerKey::valid(QString(40, u'a') + u'+'));
    EXPECT_FALSE(ServerKey::valid(QString(40, u'a') + u'='));
    EXPECT_FALSE(ServerKey::valid(QString(40, u'a') + u"é"_s));
    EXPECT_FALSE(ServerKey::valid(QString(40, u'a') + u' '));
}

TEST(ServerKey, FreshFolderGetsAPrivateKeyThatLasts)
{
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);
    const QString path = keyPath(dir);
    const std::optional<QString> key = ServerKey::ensure(path);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 43);
    EXPECT_TRUE(ServerKey::valid(*key));
    EXPECT_EQ(readAll(path), key->toLatin1());   // no line end
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_TRUE(leftovers(path).isEmpty());

    // A second call must return the stored key without rewriting the file, hence the unchanged
    // time. A different path must get a different key.
    const QDateTime written = QFileInfo(path).lastModified();
    EXPECT_EQ(ServerKey::ensure(path), key);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_NE(ServerKey::ensure(dir.filePath(u"other/server.key"_s)), key);
}

TEST(ServerKey, UsableContentWinsUnusableIsReplaced)
{
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);
    const QString path = keyPath(dir);
    const QByteArray kept = QByteArray(40, 'k');
    // Surrounding white space is ignored. The kept key has 40 characters where a fresh one has 43,
    // so a replacement could not pass unnoticed.
    write(path, "  " + kept + "\r\n");
    EXPECT_EQ(ServerKey::ensure(path), QString::fromLatin1(kept));

    // In turn: too short, too long, a character outside the set, a non-ASCII letter, nothing at
    // all, and a long run of blanks that holds no key.
    for (const QByteArray& bad : {QByteArray(31, 'a'), QByteArray(129, 'a'), QByteArray(40, 'a') + '+',
                                  QByteArray(40, 'a') + "\xc3\xa9", QByteArray(), QByteArray(5000, ' ')}) {
        write(path, bad);
        const std::optional<QString> key = ServerKey::ensure(path);
        ASSERT_TRUE(key.has_value()) << bad.size();
        EXPECT_EQ(key->size(), 43);
        EXPECT_EQ(readAll(path), key->toLatin1());
        EXPECT_EQ(modeOf(path), 0600);
    }
}

TEST(ServerKey, AKeyOthersCanReadIsReplaced)
{
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);
    const QString path = keyPath(dir);
    const QByteArray exposed = QByteArray(43, 'x');
    // The content alone would be a valid key; only mode 0644 rules it out. Tightening the mode
    // would not be enough, since others may already have read it.
    write(path, exposed, 0644);
    const std::optional<QString> key = ServerKey::ensure(path);
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(key->toLatin1(), exposed);
    EXPECT_EQ(modeOf(path), 0600);
}

// Whatever stands at the key's name and is no regular file is never read: not through a link
// (another file of ours would become the key), not from a pipe (the read would wait forever).
// It is replaced like a key that others can read.
TEST(ServerKey, ANameThatIsNoRegularFileIsReplacedUnread)
{
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);
    const QString other = dir.filePath(u"other-secret"_s);
    const QByteArray otherContent = QByteArray(43, 'o');
    write(other, otherContent);

    using Plant = std::function<void(const QString&)>;
    const struct
    {
        const char* what;
        Plant plant;
    } cases[] = {
        {"link to a file of ours", [&](const QString& p) { ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0); }},
        {"dangling link", [&](const QString& p) { ASSERT_EQ(::symlink("nowhere", QFile::encodeName(p).constData()), 0); }},
        {"empty folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
        {"pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder from its label, so "empty folder" uses state-empty-folder
        // and no case meets another's remains.
        const QString path = dir.filePath(u"state-"_s + QString::fromLatin1(c.what).replace(u' ', u'-') + u"/server.key"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        c.plant(path);

        // Opening a pipe for reading blocks while it has no writer, so the call goes through
        // readWithin rather than being made directly.
        const std::optional<QString> key = TestSupport::readWithin(path, [path] { return ServerKey::ensure(path); });
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->size(), 43);
        EXPECT_NE(key->toLatin1(), otherContent);
        // lstat looks at the name itself. stat would follow a surviving link and report the
        // regular file behind it.
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(readAll(path), key->toLatin1());
        EXPECT_EQ(modeOf(path), 0600);
        EXPECT_TRUE(leftovers(path).isEmpty());
    }
    // Writing or changing the mode through the planted link would show up here.
    EXPECT_EQ(readAll(other), otherContent);
    EXPECT_EQ(modeOf(other), 0600);
}

TEST(ServerKey, FailuresGiveNoKey)
{
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);

    // Something at the key's name that cannot be taken away: a folder with content stays, and
    // there is no key.
    const QString blocked = keyPath(dir);
    QDir().mkpath(blocked);
    write(QDir(blocked).filePath(u"kept"_s), "the user's");
    EXPECT_EQ(ServerKey::ensure(blocked), std::nullopt);
    EXPECT_EQ(readAll(QDir(blocked).filePath(u"kept"_s)), "the user's");
    EXPECT_TRUE(leftovers(blocked).isEmpty());

    // A folder that cannot be made.
    write(dir.filePath(u"plain"_s), "x");
    // The parent "plain" is a regular file, so nothing can be created below it.
    EXPECT_EQ(ServerKey::ensure(dir.filePath(u"plain/state/server.key"_s)), std::nullopt);
}

TEST(ServerKey, PermissionFailuresGiveNoKey)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);
    const QString path = keyPath(dir);

    // An unusable key that cannot be removed.
    write(path, "short");
    // With mode 0500 the folder's entries can be reached but not added or removed. The mode is
    // restored afterwards because the next write and the clean-up need it.
    const QString folder = QFileInfo(path).absolutePath();
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    EXPECT_EQ(ServerKey::ensure(path), std::nullopt);
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    // A key file that cannot be read.
    write(path, QByteArray(43, 'q'), 0000);
    // An unreadable file gives no key and is not replaced, although its folder would now permit
    // that.
    EXPECT_EQ(ServerKey::ensure(path), std::nullopt);
    EXPECT_TRUE(leftovers(path).isEmpty());
}

TEST(ServerKey, ProcessesRacingAgreeOnOneKey)
{
    QTemporaryDir dir(TestSupport::tempRoot() + u"/key-XXXXXX"_s);
    const QString path = keyPath(dir);
    const QString go = dir.filePath(u"go"_s);
    constexpr int racers = 4;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(helperKeyVar), path);
    env.insert(QString::fromLatin1(helperGoVar), go);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < racers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The argument is a fallback: a child that did not become a helper would list its tests
        // instead of running them and starting more racers.
        p->start(QCoreApplication::applicationFilePath(), {u"--gtest_list_tests"_s});
        ASSERT_TRUE(p->waitForStarted());
        processes.push_back(std::move(p));
    }
    // Every helper must be waiting before the go file appears. Taking the "ready" line off here
    // also leaves only the key in the output read later.
    for (auto& p : processes) {
        while (!p->canReadLine())
            ASSERT_TRUE(p->waitForReadyRead(10000));
        EXPECT_EQ(p->readLine(), "ready\n");
    }
    write(go, "go");

    // Equal keys collapse into one entry, so a single helper with a different key would make the
    // size 2.
    QSet<QByteArray> keys;
    for (auto& p : processes) {
        ASSERT_TRUE(p->waitForFinished(10000));
        EXPECT_EQ(p->exitCode(), 0);
        keys.insert(p->readAllStandardOutput());
    }
    ASSERT_EQ(keys.size(), 1);
    const QByteArray key = *keys.begin();
    EXPECT_EQ(key.size(), 43);
    EXPECT_EQ(readAll(path), key);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_TRUE(leftovers(path).isEmpty());
}
