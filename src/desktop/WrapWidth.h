#pragma once

#include <QSize>

#include <optional>

class QLabel;

// Keeps a wrapping text at most `max` wide and no wider than it needs: the text is offered the
// smallest of `max`, the width proposed and its own width on unbroken lines.
class WrapWidth
{
public:
    WrapWidth() = delete;

    // The width offered to the text; the ideal width is rounded up to a whole point first.
    static int offered(qreal idealWidth, std::optional<int> proposed, int max);

    // The width of the label's text without any wrapping, in its font.
    static qreal idealWidth(const QLabel& label);

    // Fixes the label to the size it takes at the offered width and answers it.
    static QSize fit(QLabel& label, int max, std::optional<int> proposed = std::nullopt);
};
