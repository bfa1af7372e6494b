// Showing a saved document: the file manager selects it over the session bus, else its folder
// opens; the document itself is never handed to an opener.
#include "platform/FileReveal.h"

#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

// The file manager's bus interface, recording what it was asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Records the addresses the desktop's default opener would get.
class Opened : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class FileRevealBus : public PrivateBus
{
protected:
    void SetUp() override
    {
        PrivateBus::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "open");
        QFile file(dir.filePath(u"a_rewritten.docx"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        output = file.fileName();
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        PrivateBus::TearDown();
    }

    FileReveal::Way reveal(const QString& path, QDBusConnection bus)
    {
        std::optional<FileReveal::Way> way;
        FileReveal::revealOn(bus.name(), path, [&](FileReveal::Way w) { way = w; });
        EXPECT_TRUE(waitUntil([&] { return way.has_value(); }));
        return way.value_or(FileReveal::Way::Nothing);
    }

    QTemporaryDir dir;
    QString output;
    Opened opened;
};

TEST_F(FileRevealBus, TheFileManagerSelectsTheDocument)
{
    FakeFileManager manager;
    QDBusConnection fm = connect(u"fm"_s);
    ASSERT_TRUE(fm.registerObject(u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fm.registerService(u"org.freedesktop.FileManager1"_s));
    EXPECT_EQ(reveal(output, connect(u"app"_s)), FileReveal::Way::ShowItems);
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(output).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(FileRevealBus, WithoutAFileManagerTheFolderOpensNeverTheDocument)
{
    EXPECT_EQ(reveal(output, connect(u"app"_s)), FileReveal::Way::OpenFolder);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(dir.path()));
    // Without a bus at all, the same.
    opened.urls.clear();
    EXPECT_EQ(reveal(output, QDBusConnection(u"not-connected"_s)), FileReveal::Way::OpenFolder);
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    // A path that is not absolute, or whose folder is not there, opens nothing.
    opened.urls.clear();
    EXPECT_EQ(reveal(u"a_rewritten.docx"_s, connect(u"app2"_s)), FileReveal::Way::Nothing);
    EXPECT_EQ(reveal(u"/no/such/folder/a.docx"_s, connect(u"app3"_s)), FileReveal::Way::Nothing);
    EXPECT_TRUE(opened.urls.isEmpty());
}

} // namespace

#include "FileRevealTest.moc"
