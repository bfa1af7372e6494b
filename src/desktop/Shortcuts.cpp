#include "desktop/Shortcuts.h"

#include "core/Boot.h"
#include "core/NativeLog.h"
#include "desktop/AXAccess.h"
#include "desktop/HotkeyCenter.h"

using namespace Qt::StringLiterals;

namespace {

// A setting that is there but does not parse is worth a line; a missing one is not.
HotkeySpec chosenKey(const std::optional<AppConfig>& config, const std::optional<QString> AppConfig::*field,
                     const QString& settingName, const HotkeySpec& fallback)
{
    const std::optional<QString> text = config ? (*config).*field : std::nullopt;
    if (const std::optional<HotkeySpec> parsed = HotkeySpec::parse(text))
        return *parsed;
    if (text)
        NativeLog::write(u"hotkey: config "_s + settingName + u"=\""_s + *text + u"\" not understood -> default"_s);
    return fallback;
}

} // namespace

Shortcuts& Shortcuts::shared()
{
    static Shortcuts instance;
    return instance;
}

Shortcuts::Shortcuts()
    : m_capture(defaultCapture())
    , m_paste(defaultPaste())
{
}

const HotkeySpec& Shortcuts::defaultCapture()
{
    static const HotkeySpec key{8, HotkeySpec::optionMask, u"c"_s, u"opt+c"_s};
    return key;
}

const HotkeySpec& Shortcuts::defaultPaste()
{
    static const HotkeySpec key{9, HotkeySpec::optionMask, u"v"_s, u"opt+v"_s};
    return key;
}

void Shortcuts::start()
{
    m_started = true;
}

void Shortcuts::installHotkeys(const std::optional<AppConfig>& config)
{
    if (Boot::shotsSelftest() || Boot::composeSelftest()) {
        NativeLog::write(u"hotkey: not registered (--shots / --compose-selftest)"_s);
        return;
    }
    m_capture = chosenKey(config, &AppConfig::hotkeyCapture, u"hotkey_capture"_s, defaultCapture());
    m_paste = chosenKey(config, &AppConfig::hotkeyPaste, u"hotkey_paste"_s, defaultPaste());
    // The shared controller lives for the process, so the actions may refer to it.
    HotkeyCenter& center = HotkeyCenter::shared();
    center.registerKey(m_capture, u"capture"_s, [this] { capture(u"hotkey"_s, false); });
    center.registerKey(m_paste, u"paste"_s, [this] { pasteResult(u"hotkey"_s, false); });
}

void Shortcuts::capture(const QString& source, bool manualOnly)
{
    Q_UNUSED(manualOnly);
    NativeLog::write(u"capture: requested from "_s + source + u" | "_s + AXAccess::diagnostics());
}

void Shortcuts::ingest(const QString& text, const QString& source, bool manualOnly)
{
    Q_UNUSED(text);
    Q_UNUSED(source);
    Q_UNUSED(manualOnly);
}

void Shortcuts::pasteResult(const QString& source, bool manualOnly)
{
    Q_UNUSED(manualOnly);
    NativeLog::write(u"paste: requested from "_s + source + u" | "_s + AXAccess::diagnostics());
}
