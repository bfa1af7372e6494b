#pragma once

#include <QString>

// The application's one log writer: each line goes to standard error at once and is appended to
// "native.log" in the support folder on the log's own thread.
class NativeLog
{
public:
    NativeLog() = delete;

    // The log's name in the support folder.
    static constexpr QStringView fileName = u"native.log";

    // Callable from any thread. On return the line is on standard error; its append is queued.
    static void write(const QString& message);

    // Blocks until every append queued before the call is in the file.
    static void flush();

    // "[" + local time "yyyy-MM-dd HH:mm:ss" + "] " + message + "\n".
    static QString line(const QString& message);
};
