#pragma once

#include <QCoroTask>
#include <QSize>

#include <chrono>
#include <memory>

class QWidget;

// Hosts a view for one picture apart from every window: parentless, shown but marked never to
// reach the screen, typeset in the UI language, and sized to what it asks for.
class OffWindow
{
public:
    OffWindow() = delete;

    // Views settle this long (late layout, fonts) before their size is taken again.
    static constexpr std::chrono::milliseconds settleTime{300};
    // The training card: a column this wide, inset on all four edges.
    static constexpr int cardWidth = 640;
    static constexpr int cardInset = 18;

    // The view as its own off-window host.
    static std::unique_ptr<QWidget> host(std::unique_ptr<QWidget> view);
    // The view in a column `cardWidth` wide, inset by `cardInset`, on the window background.
    static std::unique_ptr<QWidget> card(std::unique_ptr<QWidget> view);

    // What the host asks for: its size hint, its height taken for that width when the height
    // follows the width.
    static QSize fittingSize(QWidget* host);
    static void fit(QWidget* host);
    // Fits the host, lets it settle, and fits it again: the later size is the one pictured.
    static QCoro::Task<void> settle(QWidget* host, std::chrono::milliseconds time = settleTime);
};
