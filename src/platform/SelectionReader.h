#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <chrono>
#include <optional>

// Reads the X selections of other applications without blocking the event loop: every read is
// awaited and ends by its deadline.
class SelectionReader
{
public:
    enum class Selection { Primary, Clipboard };

    // Codes of a read that gave nothing (besides the server's own error codes, all above 0).
    static constexpr int ok = 0;
    static constexpr int noDisplay = -1;
    static constexpr int timedOut = -2;
    static constexpr int refused = -3;   // no owner, or the owner has no such type

    struct Read
    {
        std::optional<QByteArray> data;
        int code = ok;
    };

    virtual ~SelectionReader() = default;

    virtual bool available() const = 0;

    // The selection is owned by the program whose window is in front. PRIMARY stays with the
    // last program that selected anything, also after the user moved on to another window.
    virtual bool ownedByFront(Selection selection) const = 0;

    // The bytes of the selection in the type `target` (an X atom name: "UTF8_STRING", "text/html",
    // "TARGETS"…). TARGETS answers the names of the types, one per line.
    virtual QCoro::Task<Read> read(Selection selection, QByteArray target, std::chrono::milliseconds deadline) = 0;
};
