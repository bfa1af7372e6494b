#pragma once

#include "core/AppConfig.h"
#include "desktop/HotkeySpec.h"

#include <QString>

#include <optional>

// The one capture-and-paste controller: the global hot keys, and the requests of the hot keys,
// the status-bar menu and the Services entry. The rewrite road behind the requests is not
// wired yet: a request is logged and goes no further.
class Shortcuts
{
public:
    static Shortcuts& shared();

    // Makes the status-bar menu and follows the model. Nothing to make yet.
    void start();
    // Registers the capture and paste hot keys from the settings (none: the defaults).
    void installHotkeys(const std::optional<AppConfig>& config);

    // The capture action of the hot key and the menu.
    void capture(const QString& source, bool manualOnly);
    // Starts a hot-key rewrite of a given text.
    void ingest(const QString& text, const QString& source, bool manualOnly);
    // The paste action of the hot key and the menu.
    void pasteResult(const QString& source, bool manualOnly);

    bool started() const { return m_started; }
    // The keys registered by `installHotkeys` (the defaults until then).
    const HotkeySpec& captureKey() const { return m_capture; }
    const HotkeySpec& pasteKey() const { return m_paste; }

    static const HotkeySpec& defaultCapture();
    static const HotkeySpec& defaultPaste();

private:
    Shortcuts();

    bool m_started = false;
    HotkeySpec m_capture;
    HotkeySpec m_paste;
};
