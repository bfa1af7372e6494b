#pragma once

#include <QString>

// The application's one log writer: each line goes to standard error at once and is appended to
// "native.log" in the support folder on the log's own thread, until the log stops.
class NativeLog
{
public:
    NativeLog() = delete;

    // The log's name in the support folder.
    static constexpr QStringView fileName = u"native.log";

    // Callable from any thread. On return the line is on standard error; its append is queued,
    // or, once the log has stopped, dropped.
    static void write(const QString& message);

    // Blocks until every append queued before the call is in the file.
    static void flush();

    // Blocks until every append queued before the call is in the file, then ends the log's
    // thread: every later line goes to standard error alone. Callable from any thread, more than
    // once.
    static void stop();

    // "[" + local time "yyyy-MM-dd HH:mm:ss" + "] " + message + "\n".
    static QString line(const QString& message);

    // Stops the log when it goes. A program's main makes one right after its application object:
    // the appends drain while the toolkit, the support folder and every static are still there,
    // not in the static teardown after main, which the queue would otherwise be left to.
    class Owner
    {
    public:
        Owner() = default;
        ~Owner() { stop(); }
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
    };
};
