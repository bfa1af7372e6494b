#include "selfcheck/NotBuiltYet.h"

#include "app/NativeLog.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

void NotBuiltYet::finishRun(const QString& prefix)
{
    QTimer::singleShot(0, qApp, [prefix] {
        NativeLog::write(prefix + u"FAIL not built yet"_s);
        NativeLog::write(prefix + u"FAIL (1)"_s);
        NativeLog::flush();
        QCoreApplication::exit(1);
    });
}
