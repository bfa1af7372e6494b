/*
 * Measures a label's widest unwrapped line, picks the width it may take, and fixes the label to
 * that width and the height it then needs.
 */
#include "desktop/WrapWidth.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>
#include <cmath>

int WrapWidth::offered(qreal idealWidth, std::optional<int> proposed, int max)
{
    // Rounding down could wrap the text: an ideal of 120.2 becomes 121, not 120.
    const int ideal = int(std::ceil(idealWidth));
    return std::min({max, proposed.value_or(max), ideal});
}

qreal WrapWidth::idealWidth(const QLabel& label)
{
    const QFontMetricsF metrics(label.font());
    qreal widest = 0;
    const QStringList lines = label.text().split(u'\n');
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QSize WrapWidth::fit(QLabel& label, int max, std::optional<int> proposed)
{
    const int width = offered(idealWidth(label), proposed, max);
    const QSize size(width, label.heightForWidth(width));
    label.setFixedSize(size);
    return size;
}
