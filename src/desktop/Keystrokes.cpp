#include "desktop/Keystrokes.h"

#include "core/NativeLog.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/HotkeySpec.h"
#include "platform/SyntheticKeys.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Time for the application to see the released modifiers before the shortcut arrives.
constexpr auto afterReleaseWait = 8ms;
// How long the key is held; some toolkits ignore a press and release in the same instant.
constexpr auto keyHoldTime = 12ms;
// A hot key fires on its press; people let go of it some 100 ms later, and until then the
// keys we post would go to its grab. Past this the send gives up.
constexpr auto letGoLimit = 1500ms;
constexpr auto letGoLookInterval = 10ms;
constexpr auto commandKey = QLatin1StringView("Control_L");
constexpr auto terminalShiftKey = QLatin1StringView("Shift_L");

// Terminals read Ctrl+C as "interrupt the running command". These copy and paste with
// Ctrl+Shift+C and Ctrl+Shift+V instead (WM_CLASS, compared without case).
const QStringList shiftedTerminals{
    u"gnome-terminal"_s, u"gnome-terminal-server"_s, u"kgx"_s, u"org.gnome.console"_s, u"konsole"_s,
    u"xfce4-terminal"_s, u"mate-terminal"_s, u"lxterminal"_s, u"qterminal"_s, u"terminator"_s,
    u"tilix"_s, u"alacritty"_s, u"kitty"_s, u"org.wezfurlong.wezterm"_s, u"foot"_s,
    u"terminology"_s, u"sakura"_s, u"guake"_s, u"tilda"_s, u"deepin-terminal"_s, u"ptyxis"_s,
};
// And these have no such keys by default (Ctrl+Shift+C is Ctrl+C to them): nothing is sent.
const QStringList keylessTerminals{
    u"xterm"_s, u"uxterm"_s, u"urxvt"_s, u"rxvt"_s, u"st"_s, u"st-256color"_s, u"eterm"_s, u"aterm"_s,
};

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

QStringList& addedTerminals()
{
    static QStringList names;
    return names;
}

// Waits until no key but modifiers is held; false when one still is at the limit.
QCoro::Task<bool> keysLetGo(std::shared_ptr<SyntheticKeys> keys)
{
    if (!keys->keyHeld())
        co_return true;
    const QDeadlineTimer limit(letGoLimit);
    QElapsedTimer waited;
    waited.start();
    while (keys->keyHeld()) {
        if (limit.hasExpired()) {
            NativeLog::write(u"keystroke: a key is still held after "_s + QString::number(waited.elapsed())
                             + u" ms; nothing posted"_s);
            co_return false;
        }
        co_await QCoro::sleepFor(letGoLookInterval);
    }
    NativeLog::write(u"keystroke: waited "_s + QString::number(waited.elapsed()) + u" ms for the hot key to be let go"_s);
    co_return true;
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

void Keystrokes::setTerminalClasses(const QStringList& classes)
{
    addedTerminals() = classes;
}

Keystrokes::Route Keystrokes::routeFor(const QString& frontClass)
{
    const QString name = frontClass.toLower();
    if (name.isEmpty())
        return Route::Plain;
    if (keylessTerminals.contains(name))
        return Route::None;
    if (shiftedTerminals.contains(name) || addedTerminals().contains(name, Qt::CaseInsensitive))
        return Route::Shifted;
    return Route::Plain;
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
    if (!co_await keysLetGo(keys))
        co_return false;

    const std::optional<QChar> letter = HotkeySpec::letterOf(keyCode);
    const QString front = keys->frontApplication();
    const Route route = routeFor(front);
    if (route == Route::None) {
        NativeLog::write(u"keystroke: "_s + front + u" is a terminal without a copy or paste key; Ctrl+"_s
                         + QString(letter.value_or(u'?')).toUpper() + u" would interrupt it, nothing posted"_s);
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

    QStringList chord{commandKey};
    if (route == Route::Shifted) {
        chord << terminalShiftKey;
        NativeLog::write(u"keystroke: "_s + front + u" is a terminal; Ctrl+Shift+"_s
                         + QString(letter.value_or(u'?')).toUpper() + u" in place of Ctrl+"_s
                         + QString(letter.value_or(u'?')).toUpper());
    }
    if (letter)
        chord << QString(*letter);
    // Down in order, up in reverse; a key that cannot be posted lets go of those already down.
    QStringList down;
    for (const QString& key : chord) {
        if (!letter || !keys->post(key, true))
            break;
        down.prepend(key);
    }
    if (down.size() != chord.size()) {
        for (const QString& key : std::as_const(down))
            keys->post(key, false);
        NativeLog::write(u"keystroke: could not build the key events"_s);
        co_return false;
    }
    co_await QCoro::sleepFor(keyHoldTime);
    for (const QString& key : std::as_const(down))
        keys->post(key, false);
    co_return true;
}
