#pragma once

// The application as a screen reader finds it: the accessibility bus of a private session bus,
// switched on before the application starts, lists its windows and controls with their roles,
// names and places on the screen. The desktop tests find what a person clicks through it and
// read where things stand, from outside the application as any assistive program does.
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace Desktop {

class ScreenReader
{
public:
    struct Element
    {
        QString service;
        QString path;
        QString role;   // the role's name: "push button", "label", "dialog", …
        QString name;   // what a screen reader says for it
        QRect frame;    // on the screen
        bool showing = false;
        bool enabled = false; // a person can use it (not greyed out)
        bool focused = false; // it has the keyboard, as its focus shows
    };

    ScreenReader()
    {
        if (!QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.a11y.Bus.service"))) {
            m_problem = QStringLiteral("no accessibility bus launcher on this machine");
            return;
        }
        // The launcher the bus starts keeps its settings in memory only; it takes the
        // environment of the bus, which takes it when it starts.
        const QByteArray settings = qgetenv("GSETTINGS_BACKEND");
        qputenv("GSETTINGS_BACKEND", "memory");
        m_session = std::make_unique<SessionBusDaemon>();
        if (m_session->address().isEmpty()) {
            restore("GSETTINGS_BACKEND", settings);
            m_problem = QStringLiteral("no session bus daemon");
            return;
        }
        QDBusConnection session = QDBusConnection::connectToBus(m_session->address(), sessionName);
        QDBusMessage on = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("Set"));
        on << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
        const QDBusMessage switched = session.call(on, QDBus::Block, limitMs);
        const QDBusMessage address = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, limitMs);
        restore("GSETTINGS_BACKEND", settings);
        if (switched.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) {
            m_problem = QStringLiteral("the accessibility bus did not start: ") + switched.errorMessage();
            return;
        }
        m_busAddress = address.arguments().constFirst().toString();
        m_bus = QDBusConnection::connectToBus(m_busAddress, busName);
        if (!m_bus->isConnected()) {
            m_problem = QStringLiteral("no connection to the accessibility bus");
            return;
        }
        // On a person's desktop the registry runs from the login on. Started here by the bus on
        // its first call, it is not started by the application's first call instead, which the
        // toolkit makes on its main thread before the window shows and waits 25 s for.
        const QDBusMessage apps =
            m_bus->call(QDBusMessage::createMethodCall(registry, rootPath, accessible, QStringLiteral("GetChildren")),
                        QDBus::Block, registryStartLimitMs);
        if (apps.type() != QDBusMessage::ReplyMessage)
            m_registryProblem = QStringLiteral("the accessibility registry did not answer: ") + apps.errorMessage();
    }

    ~ScreenReader()
    {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(busName);
        QDBusConnection::disconnectFromBus(sessionName);
        // The bus goes last; the accessibility bus and its registry go with it.
        m_session.reset();
    }

    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Empty when it reads the bus.
    const QString& problem() const { return m_problem; }
    // Empty when the registry answered, on a bus it reads.
    const QString& registryProblem() const { return m_registryProblem; }
    // The session bus the application is to be started on.
    QString sessionAddress() const { return m_session ? m_session->address() : QString(); }
    // The accessibility bus it reads.
    const QString& busAddress() const { return m_busAddress; }

    // Every element of every application on the bus that shows on the screen, windows first,
    // each followed by what it holds.
    QList<Element> elements() const
    {
        QList<Element> out;
        for (const auto& [service, path] : children(registry, rootPath)) {
            for (const auto& [windowService, windowPath] : children(service, path))
                walk(windowService, windowPath, out);
        }
        return out;
    }

    // The showing elements named one of `names`, of the role when one is given.
    QList<Element> named(const QStringList& names, const QString& role = {}) const
    {
        QList<Element> out;
        for (const Element& e : elements()) {
            if (names.contains(e.name) && (role.isEmpty() || e.role == role))
                out.append(e);
        }
        return out;
    }

    // An element read again: its name and place now; none once it is gone from the bus.
    std::optional<Element> again(const Element& e) const
    {
        const QDBusMessage name = call(e.service, e.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
        if (name.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        Element now = e;
        now.name = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        now.frame = frameOf(e.service, e.path);
        return now;
    }

private:
    static constexpr int limitMs = 5000;
    // Its start on a loaded machine takes its time.
    static constexpr int registryStartLimitMs = 120000;
    // Far more than a window holds: a walk never runs away on a cycle.
    static constexpr int nodeLimit = 20000;
    inline static const QString sessionName = QStringLiteral("screen-reader-session");
    inline static const QString busName = QStringLiteral("screen-reader-a11y");
    static constexpr uint stateShowing = 25;
    static constexpr uint stateEnabled = 8;
    static constexpr uint stateFocused = 12;
    inline static const QString registry = QStringLiteral("org.a11y.atspi.Registry");
    inline static const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
    inline static const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        return m_bus->call(message, QDBus::Block, limitMs);
    }

    QList<std::pair<QString, QString>> children(const QString& service, const QString& path) const
    {
        QList<std::pair<QString, QString>> out;
        const QDBusMessage reply = call(service, path, accessible, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString childService;
            QDBusObjectPath childPath;
            arg.beginStructure();
            arg >> childService >> childPath;
            arg.endStructure();
            out.append({childService, childPath.path()});
        }
        arg.endArray();
        return out;
    }

    // Where an element is on the screen (screen coordinates).
    QRect frameOf(const QString& service, const QString& path) const
    {
        const QDBusMessage extents = call(service, path, QStringLiteral("org.a11y.atspi.Component"),
                                          QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))});
        if (extents.type() != QDBusMessage::ReplyMessage || extents.arguments().isEmpty())
            return {};
        const QDBusArgument box = extents.arguments().constFirst().value<QDBusArgument>();
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        box.beginStructure();
        box >> x >> y >> w >> h;
        box.endStructure();
        return QRect(x, y, w, h);
    }

    void walk(const QString& service, const QString& path, QList<Element>& out) const
    {
        if (out.size() >= nodeLimit)
            return;
        Element e;
        e.service = service;
        e.path = path;
        const QDBusMessage state = call(service, path, accessible, QStringLiteral("GetState"));
        if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
            const QList<uint> words = qdbus_cast<QList<uint>>(state.arguments().constFirst().value<QDBusArgument>());
            e.showing = !words.isEmpty() && (words.constFirst() & (1u << stateShowing)) != 0;
            e.enabled = !words.isEmpty() && (words.constFirst() & (1u << stateEnabled)) != 0;
            e.focused = !words.isEmpty() && (words.constFirst() & (1u << stateFocused)) != 0;
        }
        // What is not on the screen holds nothing a person can reach.
        if (!e.showing)
            return;
        e.role = call(service, path, accessible, QStringLiteral("GetRoleName")).arguments().value(0).toString();
        const QDBusMessage name = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
        e.name = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        e.frame = frameOf(service, path);
        out.append(e);
        for (const auto& [childService, childPath] : children(service, path))
            walk(childService, childPath, out);
    }

    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    std::unique_ptr<SessionBusDaemon> m_session;
    QString m_busAddress;
    std::optional<QDBusConnection> m_bus;
    QString m_problem;
    QString m_registryProblem;
};

} // namespace Desktop
