#include "desktop/Keystrokes.h"

#include "core/NativeLog.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/HotkeySpec.h"
#include "platform/SyntheticKeys.h"

#include <QCoroTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Time for the application to see the released modifiers before the shortcut arrives.
constexpr auto afterReleaseWait = 8ms;
// How long the key is held; some toolkits ignore a press and release in the same instant.
constexpr auto keyHoldTime = 12ms;
constexpr auto commandKey = QLatin1StringView("Control_L");

struct ModifierKey
{
    const char* name;
    const char* key;
    KeyModifier flag;
};

// Both keys of a pair carry one flag, so a held modifier lets go of its left and right key.
constexpr ModifierKey modifierKeys[] = {
    {"cmd", "Super_L", KeyModifier::Super},   {"rcmd", "Super_R", KeyModifier::Super},
    {"opt", "Alt_L", KeyModifier::Alt},       {"ropt", "Alt_R", KeyModifier::Alt},
    {"ctrl", "Control_L", KeyModifier::Control}, {"rctrl", "Control_R", KeyModifier::Control},
    {"shift", "Shift_L", KeyModifier::Shift}, {"rshift", "Shift_R", KeyModifier::Shift},
};

struct HeldName
{
    const char* name;
    KeyModifier flag;
};

constexpr HeldName heldNames[] = {
    {"cmd", KeyModifier::Super},
    {"opt", KeyModifier::Alt},
    {"ctrl", KeyModifier::Control},
    {"shift", KeyModifier::Shift},
};

std::optional<QString>& proven()
{
    static std::optional<QString> tap;
    return tap;
}

} // namespace

const QStringList& Keystrokes::taps()
{
    static const QStringList names{u"session"_s};
    return names;
}

std::optional<QString> Keystrokes::provenTap()
{
    return proven();
}

void Keystrokes::remember(const QString& tap)
{
    if (proven() == tap)
        return;
    proven() = tap;
    NativeLog::write(u"keystroke: the "_s + tap + u" tap works on this Mac; blind sends will use it"_s);
}

void Keystrokes::forget()
{
    proven().reset();
}

QString Keystrokes::heldModifierNames()
{
    const KeyModifiers held = DesktopPlatform::keys()->heldModifiers();
    QStringList names;
    for (const HeldName& row : heldNames) {
        if (held & row.flag)
            names << QString::fromLatin1(row.name);
    }
    names.sort();
    return names.isEmpty() ? u"none"_s : names.join(u'+');
}

QCoro::Task<bool> Keystrokes::send(quint32 keyCode)
{
    // Held for the whole send: the shared keys may be replaced meanwhile.
    const std::shared_ptr<SyntheticKeys> keys = DesktopPlatform::keys();
    if (!keys->available()) {
        NativeLog::write(u"keystroke: no CGEventSource"_s);
        co_return false;
    }

    const KeyModifiers held = keys->heldModifiers();
    QStringList released;
    for (const ModifierKey& row : modifierKeys) {
        if ((held & row.flag) && keys->post(QString::fromLatin1(row.key), false))
            released << QString::fromLatin1(row.name);
    }
    if (!released.isEmpty()) {
        co_await QCoro::sleepFor(afterReleaseWait);
        NativeLog::write(u"keystroke: released held modifiers "_s + released.join(u','));
    }

    const std::optional<QChar> letter = HotkeySpec::letterOf(keyCode);
    if (!letter || !keys->post(commandKey, true)) {
        NativeLog::write(u"keystroke: could not build the key events"_s);
        co_return false;
    }
    if (!keys->post(QString(*letter), true)) {
        keys->post(commandKey, false);
        NativeLog::write(u"keystroke: could not build the key events"_s);
        co_return false;
    }
    co_await QCoro::sleepFor(keyHoldTime);
    keys->post(QString(*letter), false);
    keys->post(commandKey, false);
    co_return true;
}
