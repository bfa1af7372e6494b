#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The application's own icon, drawn in code so every size is sharp: the tray, the title bars,
// the desktop entries and the AI extension all show this one drawing.
namespace AppIcon {

enum class Look {
    Idle, // the mark: a white stroke on a blue rounded square
    Busy, // the same mark turned over, blue on white, while a rewrite runs
};

// The sizes a tray, a title bar and a desktop entry ask for.
const QList<int>& sizes();

// The mark drawn at `side` × `side` pixels on a transparent ground.
QImage image(int side, Look look = Look::Idle);

// Every size of `sizes()` in one icon.
QIcon icon(Look look = Look::Idle);

} // namespace AppIcon
