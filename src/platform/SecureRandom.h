#pragma once

#include <QByteArray>

#include <optional>

// Bytes from the kernel's secure random source (getrandom(2)); never a seeded generator.
class SecureRandom
{
public:
    SecureRandom() = delete;

    // Exactly n bytes, or nothing when the source fails.
    static std::optional<QByteArray> bytes(qsizetype n);

    // One unsigned 32-bit number, or nothing when the source fails.
    static std::optional<quint32> number();
};
