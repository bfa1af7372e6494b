#include "app/KIVOVavadApp.h"
#include "core/AppPaths.h"
#include "core/Boot.h"
#include "core/NativeLog.h"
#include "platform/ReopenService.h"

#include <QApplication>
#include <QFile>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(AppPaths::releasedBundleID.toString());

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
    if (!Boot::selftest()) {
        const QString name = ReopenService::serviceName(
            AppPaths::mainBundle().info().identifier().value_or(AppPaths::releasedBundleID.toString()),
            AppPaths::supportDir());
        const ReopenService::Outcome outcome = reopen.claim(name, serviceText);
        if (outcome == ReopenService::Outcome::Forwarded || outcome == ReopenService::Outcome::Unanswered)
            NativeLog::write(ReopenService::logLine(outcome, name));
        if (outcome == ReopenService::Outcome::Forwarded) {
            NativeLog::flush();
            return 0;
        }
    }

    if (serviceText)
        NativeLog::write(u"service: no running copy took the text; starting without it"_s);

    KIVOVavadApp kivo;
    kivo.serveReopen(&reopen);
    return kivo.run();
}
