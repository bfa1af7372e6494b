#include "selfcheck/shots/ShotsSelftest.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "desktop/MainWindow.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/shared/WaitFor.h"
#include "widgets/ButtonPadding.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPalette>
#include <QStyleFactory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds look = 200ms;
constexpr std::chrono::seconds engineLimit = 60s;
constexpr std::chrono::seconds windowLimit = 3s;
// After asking the application to reopen, the window may take longer to come.
constexpr std::chrono::seconds reopenedWindowLimit = 15s;

bool engineReady(const AppModel& app)
{
    return app.status() && app.isCloud() && app.isReady();
}

// The dark appearance: the toolkit's colour scheme cannot be set here, so the Fusion style (with
// the buttons' padding, as every run has) and a dark palette stand in for it, for the rest of the
// process.
void useDarkLook()
{
    ButtonPadding::install(QStyleFactory::create(u"Fusion"_s));
    QPalette dark;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 32);
    const QColor text(232, 232, 232);
    const QColor disabled(127, 127, 127);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, disabled);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(94, 156, 255));
    dark.setColor(QPalette::Highlight, QColor(38, 110, 214));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::Text, disabled);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    QApplication::setPalette(dark);
}

// The main window, shown: looked for, then asked for once through a reopen when it is missing.
QCoro::Task<QMainWindow*> mainWindow()
{
    const std::function<bool()> found = [] { return MainWindow::window() != nullptr; };
    const bool there = co_await pollFor(found, windowLimit, look);
    if (!there) {
        ShotsSelftest::sendReopenToSelf();
        co_await pollFor(found, reopenedWindowLimit, look);
    }
    MainWindow::show();
    co_return MainWindow::window();
}

} // namespace

void ShotsSelftest::start()
{
    DetachedTask::start(u"shots"_s, run());
}

QCoro::Task<void> ShotsSelftest::run()
{
    const QString root = qEnvironmentVariable("KIVO_SELFTEST_SHOTS");
    if (root.isEmpty()) {
        co_await finish(u"KIVO_SELFTEST_SHOTS is not set"_s);
        co_return;
    }
    if (qEnvironmentVariable("KIVO_DEBUG_FORCE_DARK") == u"1"_s)
        useDarkLook();

    AppModel& app = AppModel::shared();
    const std::function<bool()> ready = [&app] { return engineReady(app); };
    const bool engineUp = co_await pollFor(ready, engineLimit, look);
    if (!engineUp) {
        co_await finish(u"no ready cloud engine answers on the port; start a stub engine first "
                        u"(refengine/server.py --mock --port N, then run with --mock --port N)"_s);
        co_return;
    }

    const QString lang = app.strings().language();
    const QString folder = QDir(root).filePath(lang);
    // A folder that cannot be made shows up as each picture's own write failure.
    QDir().mkpath(folder);
    dir = folder;
    NativeLog::write(prefix + u"begin lang="_s + lang + u" -> "_s + folder);

    app.setTab(AppModel::Tab::Rewrite);
    QMainWindow* window = co_await mainWindow();
    if (!window) {
        co_await finish(u"no main window"_s);
        co_return;
    }
    co_await reopenKeepsOneWindow(window);
    window->resize(shotSize);
    app.kp().setSelftestMode(KeypointFieldsModel::Mode::Free);

    if (qEnvironmentVariable("KIVO_SELFTEST_SHOTS_ONLY") == u"files"_s) {
        NativeLog::write(prefix + u"the file pictures only (KIVO_SELFTEST_SHOTS_ONLY=files)"_s);
        co_await fileShots(app, window);
        logButtonRoom();
        co_await finish(std::nullopt);
        co_return;
    }

    co_await resultPaneShots(app, window);
    co_await fileShots(app, window);
    co_await historyKeypointShots(app, window);
    co_await uploadShots(app, window);
    co_await guideStartShots(app, window);
    co_await taskShots(window);
    co_await guideScreenShots(app, window);
    // With the key-point field and style switch pictures.
    co_await formSwitchShots(app, window);
    co_await noticeShots(app, window);
    co_await aiConnectShots(app, window);
    co_await trainingResultShots();
    co_await chooserShots(app, window);
    logButtonRoom();
    co_await finish(std::nullopt);
}

QCoro::Task<void> ShotsSelftest::finish(std::optional<QString> failure)
{
    if (failure)
        failures.append(*failure);
    // The run never stops the engine: it found it running and leaves it so.
    co_await RunReport::finish(prefix, failures);
}
