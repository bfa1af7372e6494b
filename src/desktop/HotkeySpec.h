#pragma once

#include "platform/KeyModifiers.h"

#include <QString>

#include <optional>

// One global hot key as the settings write it ("opt+c"): the letter's key code and the
// modifier mask in the settings' own numbering, which the log lines and menus show.
struct HotkeySpec
{
    static constexpr quint32 commandMask = 0x100;
    static constexpr quint32 shiftMask = 0x200;
    static constexpr quint32 optionMask = 0x800;
    static constexpr quint32 controlMask = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;
    QString letter;   // lower case, one character
    QString label;    // the pieces, lower-cased and trimmed, joined with "+"

    friend bool operator==(const HotkeySpec&, const HotkeySpec&) = default;

    // None for a missing or unusable text: at least one modifier word, then one letter a to z.
    static std::optional<HotkeySpec> parse(const std::optional<QString>& text);

    // The key code of a letter and back; none outside a to z.
    static std::optional<quint32> keyCodeOf(QChar letter);
    static std::optional<QChar> letterOf(quint32 keyCode);

    // The modifiers as the desktop grabs them: option is Alt, command is Super.
    KeyModifiers keyModifiers() const;
};
