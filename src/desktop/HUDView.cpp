/*
 * Paints the notice's rounded box and lays out its text, with a turning arc before it when busy.
 * The constructor does the whole layout: it picks the label by language, sets the font, fits the
 * wrap width and settles the size, so sizeHint() can be read before the widget is shown. Painting
 * follows the opaque flag stored there, and the static outline uses the same corner radius, so a
 * window cut to it matches the painted box.
 */
#include "desktop/HUDView.h"

#include "desktop/HangulWordLabel.h"
#include "desktop/WrapWidth.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int spinnerSize = 16;
constexpr auto spinnerStep = 80ms;
// 360 / 30 makes 12 steps, so at 80 ms a step one turn takes 960 ms.
constexpr int spinnerStepDegrees = 30;
constexpr int spinnerArcDegrees = 270;
constexpr qreal borderOpacity = 0.08;
// 242 of 255 leaves the background about 95 percent solid.
constexpr int backgroundAlpha = 242;
constexpr int opaqueAlpha = 255;
// The callout text style: a point smaller than the body text.
constexpr qreal calloutSizeStep = 1;

// A small turning arc; it turns only while the notice is on screen.
class BusySpinner : public QWidget
{
public:
    explicit BusySpinner(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"hudBusy"_s);
        setFixedSize(spinnerSize, spinnerSize);
        m_timer.setInterval(spinnerStep);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + spinnerStepDegrees) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().windowText().color(), 2, Qt::SolidLine, Qt::RoundCap));
        // The pen is 2 wide and reaches 1 pixel past its path; the inset gives a 12 by 12 box in
        // the 16 pixel square, so the stroke is not clipped.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus sign makes
        // the arc turn clockwise.
        p.drawArc(box, -m_angle * 16, spinnerArcDegrees * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// Cantonese is given the Hong Kong Chinese locale; other codes go to QLocale as they are.
QLocale typesettingLocale(const QString& uiLanguage)
{
    return QLocale(uiLanguage == u"yue-Hant" ? u"zh_HK"_s : uiLanguage);
}

} // namespace

HUDView::HUDView(const QString& text, bool busy, const QString& uiLanguage, QWidget* parent, bool opaque)
    : QWidget(parent)
    , m_opaque(opaque)
{
    setObjectName(u"hud"_s);
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
    setLocale(typesettingLocale(uiLanguage));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(spacing);
    row->setSizeConstraint(QLayout::SetFixedSize);
    if (busy)
        row->addWidget(new BusySpinner(this), 0, Qt::AlignVCenter);

    QLabel* label = uiLanguage == u"ko" ? new HangulWordLabel(text, this) : new QLabel(text, this);
    label->setObjectName(u"hudText"_s);
    // Without this QLabel guesses the format, and a text that looks like HTML would lose its tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The font is set before the width is fitted, since a later change would alter the line
    // widths.
    QFont callout = label->font();
    callout.setPointSizeF(callout.pointSizeF() - calloutSizeStep);
    label->setFont(callout);
    WrapWidth::fit(*label, maxTextWidth);
    row->addWidget(label, 0, Qt::AlignVCenter);
    adjustSize();
}

// The curve is rounded to whole pixels, so this edge has no antialiasing.
QRegion HUDView::shape(QSize size)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    return QRegion(outline.toFillPolygon().toPolygon());
}

void HUDView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the edge: half a pixel in from the bounds.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    QColor background = palette().window().color();
    background.setAlpha(m_opaque ? opaqueAlpha : backgroundAlpha);
    p.fillPath(shape, background);
    QColor border = palette().windowText().color();
    border.setAlphaF(float(borderOpacity));
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}
