#include "app/KIVOVavadApp.h"
#include "app/LaunchSweep.h"
#include "app/SingleInstance.h"
#include "core/AppPaths.h"
#include "core/Boot.h"
#include "core/FontWarmup.h"
#include "core/LaunchSteps.h"
#include "core/NativeLog.h"
#include "platform/FileSizeLimit.h"
#include "platform/InstanceLock.h"
#include "platform/ReopenService.h"
#include "widgets/AppIcon.h"
#include "widgets/ButtonPadding.h"

#include <QApplication>
#include <QFile>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    LaunchSteps launch;
    launch.mark("main");
    // Before the first line of the log is written.
    FileSizeLimit::failWritesPastIt();
    QApplication app(argc, argv);
    // Goes after the application's own objects and before the toolkit: the log's last appends
    // drain and its thread ends at that point, and a later line goes to standard error alone.
    const NativeLog::Owner log;
    // Before the first line of the log and the first read of the preferences: a file another
    // user left in these folders while an older build kept them open is set aside.
    LaunchSweep::run();
    ButtonPadding::install();
    launch.mark("toolkit");
    const FontWarmup fontWarmup;
    QGuiApplication::setDesktopFileName(AppPaths::releasedBundleID.toString());
    // Every window without a title of its own (the questions and sheets) is titled with the
    // application's name, and every title bar and task list shows its mark.
    QGuiApplication::setApplicationDisplayName(
        AppPaths::mainBundle().info().displayName().value_or(AppPaths::personsFolderName.toString()));
    QGuiApplication::setWindowIcon(AppIcon::icon());

    // "--rewrite-selection": the Services entry's launch; the text comes on standard input, which
    // other users cannot read the way they can read arguments.
    std::optional<QString> serviceText;
    if (QCoreApplication::arguments().contains(u"--rewrite-selection"_s)) {
        QFile input;
        if (input.open(stdin, QIODevice::ReadOnly))
            serviceText = QString::fromUtf8(input.readAll());
    }

    // Self-check and diagnostic runs always run: handing over to another copy would end them
    // without their checks.
    ReopenService reopen;
    // Held until the process ends.
    InstanceLock lock;
    const QString supportDir = AppPaths::supportDir();
    const QString name = ReopenService::serviceName(
        AppPaths::mainBundle().info().identifier().value_or(AppPaths::releasedBundleID.toString()), supportDir);
    if (Boot::selftest()) {
        // A run still answers reopen requests sent to its own name (the screenshot run sends
        // itself one), but never hands over.
        const ReopenService::Outcome served = reopen.serve(name);
        NativeLog::write(served == ReopenService::Outcome::Unanswered
                             ? u"launch: "_s + name + u" is held by another copy; this run answers no reopen"_s
                             : ReopenService::logLine(served, name));
    } else {
        const QString lockPath = SingleInstance::lockPath(supportDir);
        const InstanceLock::Outcome locked = lock.acquire(lockPath);
        const ReopenService::Outcome outcome = reopen.claim(name, serviceText);
        const SingleInstance::Decision decision =
            SingleInstance::decide(locked, outcome, lockPath, lock.failure(), name);
        for (const QString& line : decision.lines)
            NativeLog::write(line);
        if (!decision.run) {
            NativeLog::flush();
            return 0;
        }
    }

    if (serviceText)
        NativeLog::write(u"service: no running copy took the text; starting without it"_s);

    launch.mark("single-instance");
    KIVOVavadApp kivo(&launch);
    kivo.serveReopen(&reopen);
    return kivo.run();
}
