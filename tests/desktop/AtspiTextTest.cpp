// The accessibility route against a real program: a multi-line text box in another process on a
// private X server, exported to the accessibility bus of a private session bus. Its selection is
// read and replaced through the bus, as the capture and paste shortcuts do.
#include "Xvfb.h"
#include "platform/AtspiText.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr int startLimitMs = 15000;
const QString draft = s("ax route check: alpha bravo charlie delta");

class AtspiDesktop : public PrivateBus
{
protected:
    void SetUp() override
    {
        if (server.missing())
            GTEST_SKIP() << qPrintable(server.problem());
        ASSERT_FALSE(server.display().isEmpty()) << qPrintable(server.problem());
        if (!QFile::exists(s("/usr/share/dbus-1/services/org.a11y.Bus.service")))
            GTEST_SKIP() << "no accessibility bus launcher on this machine";
        // The launcher that the bus starts on demand keeps its settings in memory only; the bus
        // takes the environment when it starts.
        const QByteArray settings = qgetenv("GSETTINGS_BACKEND");
        qputenv("GSETTINGS_BACKEND", "memory");
        PrivateBus::SetUp();
        if (settings.isNull())
            qunsetenv("GSETTINGS_BACKEND");
        else
            qputenv("GSETTINGS_BACKEND", settings);
        if (IsSkipped() || HasFatalFailure())
            return;
        m_bus = std::make_unique<QDBusConnection>(connect(s("atspi-test-session")));
        ASSERT_TRUE(m_bus->isConnected());
    }

    void TearDown() override
    {
        if (m_window.state() != QProcess::NotRunning) {
            m_window.closeWriteChannel();
            if (!m_window.waitForFinished(startLimitMs))
                m_window.kill();
            m_window.waitForFinished(startLimitMs);
        }
        m_bus.reset();
        PrivateBus::TearDown();
    }

    // Starts the launcher (on first call) and sets whether accessibility is on.
    void switchAccessibility(bool on)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(s("org.a11y.Bus"), s("/org/a11y/bus"),
                                                          s("org.freedesktop.DBus.Properties"), s("Set"));
        set << s("org.a11y.Status") << s("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
        const QDBusMessage reply = m_bus->call(set, QDBus::Block, startLimitMs);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    }

    // The text box, on our X server and session bus; answers once it has the focus.
    void startWindow()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("DISPLAY"), QString::fromLatin1(server.display()));
        env.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        env.insert(s("DBUS_SESSION_BUS_ADDRESS"), address());
        m_window.setProcessEnvironment(env);
        m_window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_window.start(s(KIVO_TEST_PLAINTEXTWINDOW), {draft, s("bravo")});
        ASSERT_TRUE(m_window.waitForStarted(startLimitMs));
        ASSERT_EQ(readLine(), QByteArray("ready"));
    }

    QByteArray readLine()
    {
        while (!m_window.canReadLine() && m_window.waitForReadyRead(startLimitMs)) {
        }
        return m_window.readLine().trimmed();
    }

    QString windowText()
    {
        m_window.write("text\n");
        return QString::fromUtf8(readLine()).remove(0, 5);
    }

    Xvfb server;
    QProcess m_window;
    std::unique_ptr<QDBusConnection> m_bus;
};

TEST_F(AtspiDesktop, WithoutTheServiceNothingIsReadOrWritten)
{
    AtspiText accessibility(*m_bus);
    // Not running: it is not started by asking.
    EXPECT_EQ(TestSupport::runTask(accessibility.enabled()), std::optional<bool>(false));
    switchAccessibility(false);
    EXPECT_EQ(TestSupport::runTask(accessibility.enabled()), std::optional<bool>(false));
    const std::optional<AccessibleText::Read> read = TestSupport::runTask(accessibility.selectedText());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text, std::nullopt);
    EXPECT_EQ(read->note, s("the accessibility bus is not there or not switched on"));
    const std::optional<AccessibleText::Write> write = TestSupport::runTask(accessibility.replaceSelection(s("ZULU")));
    ASSERT_TRUE(write.has_value());
    EXPECT_FALSE(write->moved);
}

TEST_F(AtspiDesktop, TheFocusedBoxSelectionIsReadAndReplaced)
{
    switchAccessibility(true);
    startWindow();
    AtspiText accessibility(*m_bus);
    EXPECT_EQ(TestSupport::runTask(accessibility.enabled()), std::optional<bool>(true));

    // The box registers on the accessibility bus on its own time after it showed.
    std::optional<AccessibleText::Read> read;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (true) {
        read = TestSupport::runTask(accessibility.selectedText());
        if ((read && read->text) || std::chrono::steady_clock::now() >= deadline)
            break;
        QEventLoop pause;
        QTimer::singleShot(100ms, &pause, &QEventLoop::quit);
        pause.exec();
    }
    ASSERT_TRUE(read && read->text) << qPrintable(read ? read->note : s("no answer"));
    EXPECT_EQ(read->text, std::optional<QString>(s("bravo")));

    const std::optional<AccessibleText::Write> write = TestSupport::runTask(accessibility.replaceSelection(s("ZULU")));
    ASSERT_TRUE(write.has_value());
    EXPECT_TRUE(write->moved) << qPrintable(write->note);
    EXPECT_EQ(windowText(), s("ax route check: alpha ZULU charlie delta"));

    // Nothing is selected now: a write goes in at the caret, and the caret moves past it.
    const std::optional<AccessibleText::Read> empty = TestSupport::runTask(accessibility.selectedText());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->text, std::nullopt);
    EXPECT_EQ(empty->note, s("the focused element has no selected text"));
    const std::optional<AccessibleText::Write> typed = TestSupport::runTask(accessibility.replaceSelection(s("!")));
    ASSERT_TRUE(typed.has_value());
    EXPECT_TRUE(typed->moved) << qPrintable(typed->note);
    EXPECT_EQ(windowText(), s("ax route check: alpha ZULU! charlie delta"));
}

} // namespace
