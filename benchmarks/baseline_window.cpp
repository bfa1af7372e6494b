// Baseline: an empty Qt Widgets window, shown. Writes "shown" to standard error once the event
// loop runs with the window on screen (the start-up figure), then the moments of its steps on
// the monotonic clock as the application's launch writes them, then idles (the idle figure).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

long long monotonicMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv)
{
    const long long entered = monotonicMicros();
    QApplication app(argc, argv);
    const long long toolkit = monotonicMicros();
    QWidget window;
    window.resize(640, 480);
    window.show();
    const long long shown = monotonicMicros();
    QTimer::singleShot(0, &app, [=] {
        const long long looped = monotonicMicros();
        std::fputs("shown\n", stderr);
        std::fprintf(stderr, "steps: main=%lld toolkit=%lld shown=%lld event-loop=%lld\n", entered, toolkit, shown,
                     looped);
    });
    return QApplication::exec();
}
