/*
 * Checks that hiding a window shrinks its backing store to one pixel and that showing it again
 * brings back a full, painted store. Each test attaches a BackingStoreRelease to a PaintedWindow,
 * shows and paints it, and compares the store's size around a hide. The helper has to be alive
 * when the window hides: the last case destroys it first and expects the store to keep its size.
 */
#include "desktop/BackingStoreRelease.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QColor painted(200, 40, 40);
const QSize windowSize(420, 300);

QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/backing-store");
    QDir().mkpath(folder);
    return folder;
}

// A window filled with one colour, shown and painted through its backing store.
struct PaintedWindow
{
    QMainWindow window;
    // Owned by the central widget through Qt's parent link, so it is valid only as long as the
    // window.
    QWidget* child = nullptr;

    PaintedWindow()
    {
        auto* central = new QWidget;
        central->setAutoFillBackground(true);
        QPalette palette = central->palette();
        palette.setColor(QPalette::Window, painted);
        central->setPalette(palette);
        auto* column = new QVBoxLayout(central);
        child = new QLabel(QStringLiteral("text"), central);
        column->addWidget(child);
        window.setCentralWidget(central);
        window.resize(windowSize);
    }

    void showAndPaint()
    {
        window.show();
        QCoreApplication::processEvents();
        // Paints at once instead of queueing an update, so the store can be measured as soon as
        // this returns.
        window.repaint();
    }

    QSize storeSize() { return window.backingStore()->size(); }

    // Offscreen, the store paints into an image of its own.
    QImage pixels()
    {
        QPaintDevice* device = window.backingStore()->paintDevice();
        // The device type guards the cast; any other device gives a null image, which the caller
        // has to check for.
        return device && device->devType() == QInternal::Image ? *static_cast<QImage*>(device) : QImage();
    }
};

TEST(BackingStoreRelease, HiddenWindowKeepsOnePixelAndShowingPaintsItWhole)
{
    PaintedWindow w;
    const BackingStoreRelease release(&w.window);
    w.showAndPaint();
    // The store counts device pixels: at a ratio of 2, 420 x 300 is expected as 840 x 600.
    ASSERT_EQ(w.storeSize(), windowSize * w.window.devicePixelRatio());

    w.window.hide();
    EXPECT_EQ(w.storeSize(), QSize(1, 1));

    w.showAndPaint();
    EXPECT_EQ(w.storeSize(), windowSize * w.window.devicePixelRatio());
    const QImage image = w.pixels();
    // Saved before the checks, so a failing run still leaves the picture to look at.
    image.save(outputFolder() + QStringLiteral("/shown-again.png"));
    ASSERT_FALSE(image.isNull());
    // The whole window was painted again, the far corner included.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), painted);
}

TEST(BackingStoreRelease, OnlyTheWindowItselfGoingHiddenReleases)
{
    PaintedWindow w;
    const BackingStoreRelease release(&w.window);
    w.showAndPaint();
    w.child->hide();
    EXPECT_EQ(w.storeSize(), windowSize * w.window.devicePixelRatio());

    // Once the helper is gone, hiding leaves the store alone.
    {
        // The helper's own braces end its life before this window is first shown.
        PaintedWindow other;
        { const BackingStoreRelease gone(&other.window); }
        other.showAndPaint();
        other.window.hide();
        EXPECT_EQ(other.storeSize(), windowSize * other.window.devicePixelRatio());
    }
}

} // namespace
