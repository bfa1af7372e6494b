#include "app/KIVOVavadApp.h"
#include "core/AppPaths.h"
#include "core/Boot.h"
#include "core/NativeLog.h"
#include "platform/ReopenService.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(AppPaths::releasedBundleID.toString());

    // Self-check and diagnostic runs always run: handing over to another copy would end them
    // without their checks.
    ReopenService reopen;
    if (!Boot::selftest()) {
        const QString name = ReopenService::serviceName(
            AppPaths::mainBundle().info().identifier().value_or(AppPaths::releasedBundleID.toString()),
            AppPaths::supportDir());
        const ReopenService::Outcome outcome = reopen.claim(name);
        if (outcome == ReopenService::Outcome::Forwarded || outcome == ReopenService::Outcome::Unanswered)
            NativeLog::write(ReopenService::logLine(outcome, name));
        if (outcome == ReopenService::Outcome::Forwarded) {
            NativeLog::flush();
            return 0;
        }
    }

    KIVOVavadApp kivo;
    kivo.serveReopen(&reopen);
    return kivo.run();
}
