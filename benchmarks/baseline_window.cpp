// Baseline: an empty Qt Widgets window, shown. Writes "shown" to standard error once the event
// loop runs with the window on screen (the start-up figure), then idles (the idle figure).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &app, [] { std::fputs("shown\n", stderr); });
    return QApplication::exec();
}
