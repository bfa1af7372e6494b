// Showing a saved document: the file manager selects it over the session bus, else its folder
// opens; the document itself is never handed to an opener.
#include "platform/FileReveal.h"

#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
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

class FileRevealBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_daemon.setProgram(u"dbus-daemon"_s);
        m_daemon.setArguments({u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000))
            GTEST_SKIP() << "dbus-daemon is not available";
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
        QDesktopServices::setUrlHandler(u"file"_s, &opened, "open");
        QFile file(dir.filePath(u"a_rewritten.docx"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        output = file.fileName();
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    QDBusConnection connect(const QString& name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    FileReveal::Way reveal(const QString& path, QDBusConnection bus)
    {
        std::optional<FileReveal::Way> way;
        FileReveal::reveal(path, [&](FileReveal::Way w) { way = w; }, bus);
        EXPECT_TRUE(waitUntil([&] { return way.has_value(); }));
        return way.value_or(FileReveal::Way::Nothing);
    }

    QTemporaryDir dir;
    QString output;
    Opened opened;

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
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
