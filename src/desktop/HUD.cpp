#include "desktop/HUD.h"

#include "core/AppLanguage.h"
#include "desktop/HUDView.h"
#include "platform/ScreenCompositing.h"
#include "platform/ScreenDocks.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The notice's window: a frameless tool window above the others that never takes the focus.
class HUDPanel : public QWidget
{
public:
    // `seeThrough`: the corners outside the rounded shape let the screen show; only a
    // compositing manager draws that, so without one the panel is opaque and cut to its shape.
    HUDPanel(std::function<void()> clicked, bool seeThrough)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowDoesNotAcceptFocus)
        , m_clicked(std::move(clicked))
        , m_seeThrough(seeThrough)
    {
        setObjectName(u"hudPanel"_s);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground, seeThrough);
        setFocusPolicy(Qt::NoFocus);
    }

    bool seeThrough() const { return m_seeThrough; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_clicked();
    }

private:
    std::function<void()> m_clicked;
    bool m_seeThrough;
};

// The docks on the screen, in its own coordinates (the X server counts device pixels).
QList<QRect> docksOn(const QScreen& screen)
{
    const qreal ratio = screen.devicePixelRatio();
    QList<QRect> out;
    for (const QRect& frame : ScreenDocks::frames().value_or(QList<QRect>()))
        out.append(QRectF(QPointF(frame.topLeft()) / ratio, QSizeF(frame.size()) / ratio).toAlignedRect());
    return out;
}

} // namespace

HUD& HUD::shared()
{
    static HUD* instance = [] {
        auto* hud = new HUD;
        hud->m_hideTimer.setSingleShot(true);
        connect(&hud->m_hideTimer, &QTimer::timeout, hud, &HUD::hide);
        return hud;
    }();
    return *instance;
}

QWidget* HUD::panel() const
{
    return m_panel;
}

std::optional<std::chrono::milliseconds> HUD::pendingHide() const
{
    if (!m_hideTimer.isActive())
        return std::nullopt;
    return m_hideTimer.intervalAsDuration();
}

std::optional<std::chrono::milliseconds> HUD::hideDelay(double seconds, qreal fittingHeight, LineMetrics metrics)
{
    if (seconds <= 0)
        return std::nullopt;
    // std::round takes halves away from zero.
    const double extra = std::round((fittingHeight - metrics.first) / std::max<qreal>(metrics.next, 1));
    if (extra >= 0)
        seconds += extraSecondsPerLine * std::min<double>(extra, maxExtraLines);
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

QPoint HUD::origin(const QRect& visibleFrame, QSize size)
{
    return {visibleFrame.x() + visibleFrame.width() - size.width() - screenMargin,
            visibleFrame.y() + visibleFrame.height() - size.height() - screenMargin};
}

QRect HUD::clearOfDocks(const QRect& visibleFrame, const QList<QRect>& docks)
{
    QRect area = visibleFrame;
    for (const QRect& dock : docks) {
        const QRect over = dock.intersected(area);
        if (over.isEmpty())
            continue;
        // A dock wider than tall lies along the top or the bottom edge, else along a side; it
        // takes the strip from its edge of the area to its far side.
        const QPoint middle = area.center();
        if (dock.width() >= dock.height()) {
            if (over.center().y() > middle.y())
                area.setBottom(over.top() - 1);
            else
                area.setTop(over.bottom() + 1);
        } else if (over.center().x() > middle.x()) {
            area.setRight(over.left() - 1);
        } else {
            area.setLeft(over.right() + 1);
        }
    }
    return area;
}

HUD::LineMetrics HUD::lineMetrics()
{
    if (!m_lineMetrics) {
        const QString language = AppLanguage::current();
        const qreal first = HUDView(u"X"_s, false, language).sizeHint().height();
        const qreal two = HUDView(u"X\nX"_s, false, language).sizeHint().height();
        m_lineMetrics = LineMetrics{first, std::max<qreal>(two - first, 1)};
    }
    return *m_lineMetrics;
}

void HUD::show(const QString& text, bool busy, double seconds)
{
    // A compositing manager may come or go while the application runs (a desktop session that
    // starts one late): the panel is made again when the answer changes.
    const bool seeThrough = ScreenCompositing::running().value_or(true);
    auto* panel = static_cast<HUDPanel*>(m_panel.data());
    if (panel && panel->seeThrough() != seeThrough) {
        delete panel;
        panel = nullptr;
    }
    if (!panel) {
        panel = new HUDPanel([this] { panelClicked(); }, seeThrough);
        m_panel = panel;
    }
    delete m_content;
    auto* content = new HUDView(text, busy, AppLanguage::current(), m_panel, !seeThrough);
    m_content = content;
    // The panel takes the content's own size, so the notice is no wider than its text needs.
    const QSize size = content->sizeHint();
    content->setGeometry(QRect(QPoint(0, 0), size));
    content->show();
    m_panel->setFixedSize(size);
    if (seeThrough)
        m_panel->clearMask();
    else
        m_panel->setMask(HUDView::shape(size));

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (screen)
        m_panel->move(origin(clearOfDocks(screen->availableGeometry(), docksOn(*screen)), size));

    m_panel->show();
    m_panel->raise();

    m_hideTimer.stop();
    if (const auto delay = hideDelay(seconds, size.height(), lineMetrics()))
        m_hideTimer.start(*delay);
}

void HUD::hide()
{
    m_hideTimer.stop();
    if (m_panel)
        m_panel->hide();
}

void HUD::panelClicked()
{
    hide();
    if (onClick)
        onClick();
}
