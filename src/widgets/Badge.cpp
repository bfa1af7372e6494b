/*
 * Builds small styled widgets from style sheets and a few fixed sizes. `capsule()` restyles a
 * widget the caller already has, while the others create one owned by the given parent through
 * Qt's object tree.
 */
#include "widgets/Badge.h"

#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace Badge {

namespace {

constexpr int capsuleRadius = 8;
constexpr int capsulePadX = 7;
constexpr int capsulePadY = 2;
constexpr int spinnerHeight = 8;
constexpr int meterHeight = 6;
// The track: the secondary colour at a fifth of its strength.
constexpr int meterTrackAlpha = 51;
constexpr int secondaryGrey = 128;
constexpr int opaque = 255;

} // namespace

void capsule(QWidget* widget, double opacity)
{
    // A plain QWidget paints no style sheet background without this attribute.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // The rule selects by object name, so the widget needs its name before this call and must keep
    // it. Opacity runs from 0 to 1: 0.2 becomes an alpha of 51. Each `arg` fills every place with
    // its number, so one grey serves all three channels.
    widget->setStyleSheet(u"#%1 { background-color: rgba(%2, %2, %2, %3); border-radius: %4px; padding: %5px %6px; }"_s
                              .arg(widget->objectName())
                              .arg(secondaryGrey)
                              .arg(qRound(opacity * opaque))
                              .arg(capsuleRadius)
                              .arg(capsulePadY)
                              .arg(capsulePadX));
}

QPushButton* link(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    // Keeps Enter in a dialog from pressing the link as its default button.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { color: palette(link); border: none; padding: 0; }"
                          u"QPushButton:disabled { color: palette(mid); }"_s);
    return button;
}

QProgressBar* meter(QWidget* parent)
{
    auto* meter = new QProgressBar(parent);
    meter->setTextVisible(false);
    meter->setFixedHeight(meterHeight);
    meter->setStyleSheet(u"QProgressBar { background-color: rgba(%1, %1, %1, %2); border: none; border-radius: %3px; }"
                         u" QProgressBar::chunk { background-color: palette(highlight); border-radius: %3px; }"_s
                             .arg(secondaryGrey)
                             .arg(meterTrackAlpha)
                             .arg(meterHeight / 2));
    return meter;
}

QProgressBar* spinner(QWidget* parent, int width)
{
    auto* spinner = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts the bar in its busy state, with no value to set.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(width, spinnerHeight);
    return spinner;
}

} // namespace Badge
