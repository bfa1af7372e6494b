#include "desktop/AXProbe.h"

#include "core/NativeLog.h"
#include "desktop/AXAccess.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

void AXProbe::start()
{
    QTimer::singleShot(0, qApp, [] {
        NativeLog::write(u"axprobe: "_s + AXAccess::diagnostics());
        // The selection read and the countdown come with the keystroke layer.
        NativeLog::write(u"axprobe: the selection read is not built yet"_s);
        NativeLog::write(u"axprobe: done"_s);
        NativeLog::flush();
        QCoreApplication::exit(0);
    });
}
