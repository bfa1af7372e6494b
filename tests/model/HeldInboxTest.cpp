// The held inbox text is taken into the input box only from a file that nobody else could have
// written: one that others could only read is narrowed first, one they could write is set aside
// with a line in the log, and a second name the user gave it changes nothing.
#include "model/HeldInbox.h"

#include "platform/OwnFolder.h"
#include "support/FileMode.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using TestSupport::modeOf;
using TestSupport::readFile;
using TestSupport::writeFile;

TEST(HeldInbox, OnlyATextNobodyElseCouldWriteIsTakenAndAWiderOneIsNotLostSilently)
{
    const QString held = HeldInbox::path();
    const QString aside = held + OwnFolder::foreignSuffix.toString();
    const QString text = uR"({"text": "a note from the AI app", "form": "draft"})"_s;
    QTemporaryDir backup;
    const struct
    {
        const char* name;
        mode_t mode;
        bool secondName;
        bool taken;
    } cases[] = {
        {"private", 0600, false, true},
        {"others may read", 0644, false, true},
        {"private, with a second name of the user's", 0600, true, true},
        {"others may write", 0666, false, false},
        {"its group may write", 0660, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(held).absolutePath()));
        ASSERT_TRUE(writeFile(held, text));
        ASSERT_EQ(::chmod(QFile::encodeName(held).constData(), c.mode), 0);
        const QString other = QDir(backup.path()).filePath(QString::fromLatin1(c.name));
        if (c.secondName) {
            ASSERT_EQ(::link(QFile::encodeName(held).constData(), QFile::encodeName(other).constData()), 0);
        }
        LogTail log;

        const std::optional<InboxItem> item = HeldInbox::read();

        EXPECT_EQ(item.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(item->text, u"a note from the AI app"_s);
            EXPECT_EQ(item->form, u"draft"_s);
            EXPECT_EQ(modeOf(held), 0600u);
            EXPECT_TRUE(log.starting(u"inbox: "_s).isEmpty());
        } else {
            EXPECT_FALSE(QFile::exists(held));
            EXPECT_EQ(readFile(aside), text.toUtf8());
            EXPECT_EQ(modeOf(aside), 0600u);
            EXPECT_EQ(log.starting(u"inbox: "_s).join(u'\n').toStdString(),
                      (u"inbox: "_s + held + u" could be written by other users; set aside as "_s + aside).toStdString());
        }
        HeldInbox::drop();
        QFile::remove(aside);
    }
}
