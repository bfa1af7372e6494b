#pragma once

class QLabel;
class QPushButton;
class QProgressBar;
class QWidget;

// Small pieces the window's views share.
namespace Badge {

// Caption text on a capsule of the secondary colour at the given opacity.
void capsule(QWidget* widget, double opacity);
// A borderless button drawn as a link.
QPushButton* link(QWidget* parent);
// A small indeterminate progress indicator.
QProgressBar* spinner(QWidget* parent);

} // namespace Badge
