#include "widgets/ButtonPadding.h"

#include <QApplication>
#include <QPushButton>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// The toolkit puts this much between a button's icon and its label.
constexpr int iconLabelGap = 4;

// The width of what a button shows inside its frame: label and icon, as the toolkit measures it.
int contentWidth(const QPushButton* button)
{
    int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    if (!button->icon().isNull())
        width += button->iconSize().width() + iconLabelGap;
    return width;
}

} // namespace

ButtonPadding::ButtonPadding(QStyle* base)
    : QProxyStyle(base)
{
}

void ButtonPadding::install(QStyle* base)
{
    QApplication::setStyle(new ButtonPadding(base));
}

int ButtonPadding::textRoom(const QPushButton* button)
{
    return (button->width() - contentWidth(button)) / 2;
}

QSize ButtonPadding::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                      const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // A flat button draws no frame, and one without a label keeps the toolkit's square.
    if (type != CT_PushButton || !button || (button->features & QStyleOptionButton::Flat) || button->text.isEmpty())
        return size;
    const int frame = pixelMetric(PM_DefaultFrameWidth, option, widget);
    size.setWidth(std::max(size.width(), contents.width() + 2 * (textInset + frame)));
    return size;
}
