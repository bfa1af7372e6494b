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
constexpr int secondaryGrey = 128;
constexpr int opaque = 255;

} // namespace

void capsule(QWidget* widget, double opacity)
{
    widget->setAttribute(Qt::WA_StyledBackground, true);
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
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { color: palette(link); border: none; padding: 0; }"
                          u"QPushButton:disabled { color: palette(mid); }"_s);
    return button;
}

QProgressBar* spinner(QWidget* parent, int width)
{
    auto* spinner = new QProgressBar(parent);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(width, spinnerHeight);
    return spinner;
}

} // namespace Badge
