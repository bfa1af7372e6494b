#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// The floating notice: a small panel near the lower right corner of the screen under the mouse,
// inside the part of it that no panel or tray covers, that says what a hot key, a menu command or
// the Services entry did. It never takes the keyboard focus, goes away by itself, and a click on
// it runs `onClick`.
class HUD : public QObject
{
    Q_OBJECT

public:
    struct LineMetrics
    {
        qreal first = 0;   // the height of a one-line notice
        qreal next = 1;    // what each further line adds
    };

    static constexpr double extraSecondsPerLine = 1.2;
    static constexpr int maxExtraLines = 4;
    static constexpr int screenMargin = 20;

    static HUD& shared();

    // Shows the text, with a busy indicator when `busy`, and hides it after `seconds` plus time
    // for extra lines; 0 or less leaves it until the next show, `hide()` or a click.
    void show(const QString& text, bool busy, double seconds);
    void hide();

    std::function<void()> onClick;

    QWidget* panel() const;
    // The automatic hide that is pending, if any.
    std::optional<std::chrono::milliseconds> pendingHide() const;

    // How long a notice of `fittingHeight` stays for `seconds` asked; none for no automatic hide.
    static std::optional<std::chrono::milliseconds> hideDelay(double seconds, qreal fittingHeight, LineMetrics metrics);
    // Where the panel's top left corner goes on a screen with that visible frame.
    static QPoint origin(const QRect& visibleFrame, QSize size);
    // The part of a visible frame clear of the docks that lie on it: a panel or tray along an
    // edge takes its strip off that edge, whether or not it reserved it from the work area.
    static QRect clearOfDocks(const QRect& visibleFrame, const QList<QRect>& docks);

    LineMetrics lineMetrics();

private:
    HUD() = default;
    void panelClicked();

    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_content;
    QTimer m_hideTimer;
    std::optional<LineMetrics> m_lineMetrics;
};
