#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

struct _XDisplay;
union _XEvent;
class QSocketNotifier;

// One Xlib connection of our own to an X server. Each desktop service opens its own, so their
// events never mix, and a test can point two of them at one private server.
class X11Connection : public QObject
{
    Q_OBJECT

public:
    // An empty name means $DISPLAY. None when the server cannot be reached.
    static std::unique_ptr<X11Connection> open(const QByteArray& displayName);

    // The display the application's windows are on: only when Qt runs on "xcb"; offscreen and
    // Wayland runs have none, and every X11 service then answers "unavailable".
    static std::optional<QByteArray> applicationDisplay();

    // The toolkit's own connection to the X server; null off X11.
    static _XDisplay* applicationConnection();

    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return m_display; }
    unsigned long root() const;
    bool hasXTest() const { return m_xtest; }

    // Hands every event that arrives on this connection to `handler`, on the event loop.
    void watch(std::function<void(_XEvent&)> handler);
    // Hands over what Xlib has already queued: replies to our own requests can bring events in
    // that the socket no longer announces.
    void drainSoon();

private:
    explicit X11Connection(_XDisplay* display);
    void drain();

    _XDisplay* m_display = nullptr;
    bool m_xtest = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(_XEvent&)> m_handler;
};
