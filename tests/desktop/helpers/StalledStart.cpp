// A stand-in for the application whose start stalls before its hot keys: it writes a line on its
// standard error and the first line of the log, then waits in `holdsTheStart` until SIGTERM, on
// which it ends as a quit does.
#include "core/NativeLog.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopped = 0;

} // namespace

// Named, and never inlined, so that its frame shows in a debugger's stack.
__attribute__((noinline)) void holdsTheStart()
{
    while (!stopped)
        pause();
}

int main()
{
    std::signal(SIGTERM, [](int) { stopped = 1; });
    std::fputs("stalled start: on standard error before the hot keys\n", stderr);
    std::fflush(stderr);
    NativeLog::write(QStringLiteral("launch: a stand-in that stops before its hot keys"));
    NativeLog::flush();
    holdsTheStart();
    return 0;
}
