#pragma once

#include "platform/GlobalHotkeys.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <memory>

class X11Connection;
union _XEvent;

// Grabs keys on the root window of an X display, once per lock-key state (none, Num Lock,
// Caps Lock, both), so a lit Num Lock does not swallow the hot key.
class X11GlobalHotkeys : public GlobalHotkeys
{
    Q_OBJECT

public:
    // None as the display: the application's own (no display off X11).
    explicit X11GlobalHotkeys(std::optional<QByteArray> displayName, QObject* parent = nullptr);
    ~X11GlobalHotkeys() override;

    bool available() const override;
    QString unavailableReason() const override;
    Grab grab(quint32 id, QChar letter, KeyModifiers modifiers) override;

private:
    struct Key
    {
        unsigned int keycode = 0;
        unsigned int modifiers = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.keycode, key.modifiers); }

    void handle(_XEvent& event);
    unsigned int numLockMask() const;

    std::unique_ptr<X11Connection> m_x;
    QString m_reason;
    QHash<Key, quint32> m_ids;
    QSet<unsigned int> m_down;   // grabbed keys held now: a held key fires once
};
