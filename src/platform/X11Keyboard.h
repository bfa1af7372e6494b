#pragma once

#include "platform/SyntheticKeys.h"

#include <QByteArray>

#include <memory>
#include <optional>

class X11Connection;

// Synthetic keys through XTest, the keyboard state and the active window of an X display.
class X11Keyboard : public SyntheticKeys
{
public:
    // None as the display: the application's own (no display off X11).
    explicit X11Keyboard(std::optional<QByteArray> displayName);
    ~X11Keyboard() override;

    bool available() const override;
    KeyModifiers heldModifiers() const override;
    bool keyHeld() const override;
    bool post(const QString& key, bool down) override;
    QString frontApplication() const override;

private:
    std::unique_ptr<X11Connection> m_x;
};
