#include "widgets/AppIcon.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(AppIcon, EverySizeOfEitherLookIsTheDrawingAtThatSize)
{
    for (const AppIcon::Look look : {AppIcon::Look::Idle, AppIcon::Look::Busy}) {
        const QIcon icon = AppIcon::icon(look);
        QList<QSize> listed;
        for (const int side : AppIcon::sizes())
            listed.append(QSize(side, side));
        EXPECT_EQ(icon.availableSizes(), listed);
        // Asked twice, as a title bar and a tray do: the same pixels, neither scaled from another size.
        for (int round = 0; round < 2; ++round) {
            for (const int side : AppIcon::sizes()) {
                const QImage shown = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                EXPECT_EQ(shown, AppIcon::image(side, look)) << "side " << side << ", round " << round;
            }
        }
    }
    EXPECT_NE(AppIcon::image(22, AppIcon::Look::Idle), AppIcon::image(22, AppIcon::Look::Busy));
}

} // namespace
