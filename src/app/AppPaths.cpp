/*
 * Settles the support folder once per run: a non-empty environment variable wins unchanged,
 * otherwise a fixed name under the user's data location.
 */
#include "app/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

QString AppPaths::supportDir()
{
    static const QString dir = [] {
        const QString over = qEnvironmentVariable("KIVO_VAVAD_SUPPORT_DIR");
        if (!over.isEmpty())
            return over;
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("KIVO Vavad (test build)"));
    }();
    return dir;
}
