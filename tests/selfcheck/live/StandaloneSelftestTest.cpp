/*
 * Checks the helpers of the standalone selftest with fixed inputs: the buffer that cuts process
 * output into lines, the search for files changed after a moment, the test whether a path lies in
 * a folder, and the lookup of a licence in a notices text. The tests share no state. The file
 * search works on a real temporary tree with set modification times, while the other three work on
 * values in memory. The tables name each case, or print its path, so a failed expectation tells
 * which row broke.
 */
#include "selfcheck/shared/LineBuffer.h"
#include "selfcheck/live/StandaloneSelftest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StandaloneLineBuffer, LinesAndCompleteLinesAsFed)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> blocks;
        QStringList lines;
        qsizetype complete;
    };
    // Blocks are cut anywhere, even inside a character, so bytes must be joined before they are
    // decoded. An empty line is neither listed nor counted: two line feeds give 0 lines and 0
    // complete ones. An unterminated rest is listed but not counted, so "one\ntwo" gives 2 lines
    // and 1 complete. The literal with \xff is written in two parts because the b after it would
    // otherwise be read as another hex digit.
    const QList<Case> cases = {
        {"nothing", {}, {}, 0},
        {"an empty block", {QByteArray()}, {}, 0},
        {"a line split over two blocks", {"a\nb", "c\n"}, {u"a"_s, u"bc"_s}, 2},
        {"line feeds alone", {"\n\n"}, {}, 0},
        {"an unterminated last line", {"one\ntwo"}, {u"one"_s, u"two"_s}, 1},
        // 日 is three bytes: its first byte in one read, the other two in the next.
        {"a character split 1 + 2", {"\xe6", "\x97\xa5\n"}, {u"日"_s}, 1},
        {"an invalid byte", {"a\xff" "b\n"}, {u"a\uFFFDb"_s}, 1},
    };
    for (const Case& c : cases) {
        LineBuffer buffer;
        for (const QByteArray& block : c.blocks)
            buffer.feed(block);
        EXPECT_EQ(buffer.lines(), c.lines) << c.name;
        EXPECT_EQ(buffer.completeLines(), c.complete) << c.name;
    }
}

TEST(StandaloneFilesModified, ListsRegularFilesChangedAfterTheMoment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A whole second, so the offsets below stay distinct even where file times have no finer
    // steps.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(u"engine/.cache"_s));
    // The assertions inside return from the lambda alone, which is why it has no result; a failed
    // write still fails the test.
    const auto write = [&root](const QString& name, const QDateTime& when) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Written out first: a flush at close would set the time to now again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Equal to the moment does not count as changed: the comparison is strict.
    write(u"at-the-moment.txt"_s, moment);
    write(u"before.txt"_s, moment.addSecs(-5));
    write(u"engine/later.py"_s, moment.addMSecs(1000));
    // A hidden file in a hidden folder has to be found as well.
    write(u"engine/.cache/.hidden"_s, moment.addSecs(2));
    // The link points to a file that is listed, yet must not be listed itself.
    ASSERT_TRUE(QFile::link(root.filePath(u"engine/later.py"_s), root.filePath(u"link-to-later"_s)));

    QStringList found = StandaloneSelftest::filesModified(dir.path(), moment);
    // Sorted here so the expectation does not depend on the order in which the folders are walked.
    found.sort();
    EXPECT_EQ(found, (QStringList{u"engine/.cache/.hidden"_s, u"engine/later.py"_s}));
    EXPECT_TRUE(StandaloneSelftest::filesModified(root.filePath(u"missing"_s), moment).isEmpty());
}

TEST(StandaloneSelftestPaths, InsideMeansWholeComponents)
{
    struct Case
    {
        QString path;
        QString folder;
        bool inside;
    };
    // A plain prefix comparison would accept resources2, and would accept the path with "..",
    // which leaves the folder once resolved. A trailing slash on the folder changes nothing, and
    // the folder counts as inside itself.
    const QList<Case> cases = {
        {u"/b/KIVO Vavad/resources/engine/server.py"_s, u"/b/KIVO Vavad/resources"_s, true},
        {u"/b/KIVO Vavad/resources/engine/server.py"_s, u"/b/KIVO Vavad/resources/"_s, true},
        {u"/b/KIVO Vavad/resources2/engine/server.py"_s, u"/b/KIVO Vavad/resources"_s, false},
        {u"/b/KIVO Vavad/resources/../evil/server.py"_s, u"/b/KIVO Vavad/resources"_s, false},
        {u"/b/KIVO Vavad/resources"_s, u"/b/KIVO Vavad/resources"_s, true},
        {u"/usr/bin/python3"_s, u"/b/KIVO Vavad/resources"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandaloneSelftest::isInside(c.path, c.folder), c.inside) << c.path.toStdString();
}

TEST(StandaloneSelftestNotices, AnEntryCountsUnderItsOwnNameAndLicence)
{
    // Entries are separated by empty lines, with one of them in CR LF. The first line of an entry
    // is its heading, the lines below carry the licence.
    const QString notices = u"KIVO Vavad uses the following third-party software.\n\n"
                            "Qt 6 (Core, Gui)\n  Copyright (C) The Qt Company Ltd.\n"
                            "  Licensed under the GNU Lesser General Public License version 3.\n\n"
                            "QCoro\r\n  Licensed under the MIT License.\r\n\r\n"
                            "Python\n  Licensed under the Python Software Foundation License Version 2.\n"_s;
    struct Case
    {
        const char* why;
        QString name;
        QString licence;
        bool listed;
    };
    // Both parts must hold in one entry: the heading starts with the name as a whole word, so "Qt"
    // fits "Qt 6 (Core, Gui)" but "Q" does not fit "QCoro", and the licence stands below the
    // heading.
    const QList<Case> cases = {
        {"the framework's entry, its licence two lines down", u"Qt"_s, u"GNU Lesser General Public License"_s, true},
        {"the last entry, without an empty line after it", u"Python"_s, u"Python Software Foundation License"_s, true},
        {"entries split by CR LF too", u"QCoro"_s, u"MIT License"_s, true},
        {"another entry's licence", u"Qt"_s, u"MIT License"_s, false},
        {"a name that only begins another's", u"Q"_s, u"MIT License"_s, false},
        {"a name mentioned inside another entry", u"The"_s, u"GNU Lesser General Public License"_s, false},
        {"the licence in the heading only", u"Qt"_s, u"Core, Gui"_s, false},
        {"a name not there", u"Sparkle"_s, u"MIT License"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandaloneSelftest::listsUnder(notices, c.name, c.licence), c.listed) << c.why;
    EXPECT_FALSE(StandaloneSelftest::listsUnder(QString(), u"Qt"_s, u"GNU"_s)) << "empty notices";
}
