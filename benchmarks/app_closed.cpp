// The application as a person leaves it most of the day: started, then its window closed with
// the close button, so only the tray and the status poll remain. Everything but the entry point
// is the application's own code; the single-instance hand-over is left out (no session bus).
#include "app/KIVOVavadApp.h"
#include "core/AppPaths.h"
#include "desktop/MainWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <chrono>

namespace {

// Long after the launch has attached the close handling to the window.
constexpr std::chrono::seconds closeAfter{1};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(AppPaths::releasedBundleID.toString());
    KIVOVavadApp kivo;
    QTimer::singleShot(closeAfter, &app, [] {
        if (QMainWindow* window = MainWindow::window())
            window->close();
    });
    return kivo.run();
}
