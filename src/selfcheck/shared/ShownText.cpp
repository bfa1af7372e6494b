/*
 * Reads a widget's text by having it paint itself. The widget renders into a paint device that
 * copies its measurements, the device hands the painter a recording engine, and the engine appends
 * the text of each item it is given. The result lives in the engine, so it is copied out before
 * the device goes.
 */
#include "selfcheck/shared/ShownText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>

namespace {

// Takes every painting call and keeps only the text.
class TextRecorder : public QPaintEngine
{
public:
    // All features, so the painter hands text over as it is instead of as paths.
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Items are joined with nothing between them: "Name" followed by "Age" reads as "NameAge". An
    // expected text has to allow for that.
    void drawTextItem(const QPointF&, const QTextItem& item) override { m_text += item.text(); }
    // Everything else is passed over.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    // Text that a widget paints as an outline arrives here as a path and leaves nothing in the
    // result.
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Holds a reference to the widget it imitates, so it must not outlive it.
class TextDevice : public QPaintDevice
{
public:
    explicit TextDevice(const QWidget& like)
        : m_like(like)
    {
    }
    ~TextDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QString& text() const { return m_engine.text(); }

protected:
    // Size, resolution and depth as the widget's own, so its text is laid out as on screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_like.width();
        case PdmHeight:
            return m_like.height();
        case PdmWidthMM:
            return m_like.widthMM();
        case PdmHeightMM:
            return m_like.heightMM();
        case PdmNumColors:
            return m_like.colorCount();
        case PdmDepth:
            return m_like.depth();
        case PdmDpiX:
            return m_like.logicalDpiX();
        case PdmDpiY:
            return m_like.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like.physicalDpiY();
        case PdmDevicePixelRatio:
            // This metric is a whole number, so a ratio of 1.5 is cut to 1; the scaled metric
            // below carries the fraction.
            return int(m_like.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            // Fixed point with a scale of 65536: a ratio of 1.5 becomes 98304.
            return int(m_like.devicePixelRatio() * QPaintDevice::devicePixelRatioFScale());
        default:
            // Newer toolkits add metrics (the ratio's exact encoding) that they derive from the
            // ones above.
            return QPaintDevice::metric(metric);
        }
    }

private:
    const QWidget& m_like;
    // Mutable because paintEngine() is const yet has to return a pointer through which the painter
    // changes the engine.
    mutable TextRecorder m_engine;
};

} // namespace

QString ShownText::of(QWidget* widget)
{
    // A size counts as empty when either side is zero or less; there is nothing to paint on then.
    if (!widget || widget->size().isEmpty())
        return {};
    TextDevice device(*widget);
    // The empty region means the whole widget. Only the children flag is passed, so child widgets
    // add their text while the window background is not drawn.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.text();
}
