#include "aiconnect/AIConnect.h"

#include "widgets/AppIcon.h"

#include <QImage>
#include <QSaveFile>

namespace {

constexpr int iconSide = 512;

} // namespace

bool AIConnect::writeIcon(const QString& path)
{
    // The extension shows the application's own mark, as the tray and the title bars do.
    const QImage image = AppIcon::image(iconSide);
    if (image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}
