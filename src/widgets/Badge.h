#pragma once

class QLabel;
class QPushButton;
class QProgressBar;
class QWidget;

// Small pieces the views share.
namespace Badge {

constexpr int spinnerWidth = 48;

// Caption text on a capsule of the secondary colour at the given opacity.
void capsule(QWidget* widget, double opacity);
// A borderless button drawn as a link.
QPushButton* link(QWidget* parent);
// A small indeterminate progress indicator.
QProgressBar* spinner(QWidget* parent, int width = spinnerWidth);
// A thin bar of how far something has come: a grey track that fills in the accent colour. Empty,
// it still reads as a bar, never as a text field waiting for input.
QProgressBar* meter(QWidget* parent);

} // namespace Badge
