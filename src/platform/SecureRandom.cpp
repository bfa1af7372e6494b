/*
 * Fills byte arrays from getrandom, looping until the full length is there or the call fails; the
 * 32-bit number is built from four such bytes.
 */
#include "platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

std::optional<QByteArray> SecureRandom::bytes(qsizetype n)
{
    if (n < 0)
        return std::nullopt;
    QByteArray out(n, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < n) {
        const ssize_t got = ::getrandom(out.data() + filled, static_cast<size_t>(n - filled), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // A call may deliver less than asked: with 256 of 1000 bytes filled, the next asks for 744
        // at offset 256.
        filled += got;
    }
    return out;
}

std::optional<quint32> SecureRandom::number()
{
    const std::optional<QByteArray> raw = bytes(sizeof(quint32));
    if (!raw)
        return std::nullopt;
    quint32 value = 0;
    std::memcpy(&value, raw->constData(), sizeof value);
    return value;
}
