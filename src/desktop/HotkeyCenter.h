#pragma once

#include "desktop/HotkeySpec.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class GlobalHotkeys;

// Registers the global hot keys and runs the action of a key when it is pressed, always from
// the event loop, after the press has been taken off the display connection.
class HotkeyCenter : public QObject
{
    Q_OBJECT

public:
    // Keys on the application's own display (none off X11).
    static HotkeyCenter& shared();

    explicit HotkeyCenter(std::unique_ptr<GlobalHotkeys> keys, QObject* parent = nullptr);
    ~HotkeyCenter() override;

    // True when the desktop took the key; the outcome is logged and kept under the name.
    bool registerKey(const HotkeySpec& spec, const QString& name, std::function<void()> action);

    // Per name, whether its registration succeeded.
    const QHash<QString, bool>& registered() const { return m_registered; }

private:
    void installHandlerIfNeeded();
    void fire(quint32 id);

    std::unique_ptr<GlobalHotkeys> m_keys;
    QHash<QString, bool> m_registered;
    QHash<quint32, std::function<void()>> m_actions;
    quint32 m_nextID = 1;
    bool m_handlerInstalled = false;
};
