#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The shared key file that the embedded engine requires on every request: 43 base64url
// characters from the secure random source, mode 0600, made at run time on each machine.
class ServerKey
{
public:
    ServerKey() = delete;

    static constexpr int maxAttempts = 5;
    static constexpr int keyBytes = 32;

    // 32 to 128 characters, each an ASCII letter, an ASCII digit, "-" or "_".
    static bool valid(QStringView key);

    // The usable key held in the file, made first when needed; none on failure. The key returned
    // is always the one read back from the file, so processes racing to make it agree on one.
    static std::optional<QString> ensure(const QString& path);
};
