#pragma once

#include <QFlags>

// The modifier keys the desktop services speak of, independent of any key table.
enum class KeyModifier {
    Shift = 0x1,
    Control = 0x2,
    Alt = 0x4,
    Super = 0x8,
};
Q_DECLARE_FLAGS(KeyModifiers, KeyModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyModifiers)
