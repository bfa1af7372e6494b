#include "window/TextStyles.h"

#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Sizes against the body text, as the desktop's type scale steps them.
constexpr double captionScale = 0.85;
constexpr double caption2Scale = 0.78;
constexpr double calloutScale = 0.94;
constexpr double subheadlineScale = 0.94;

QFont scaled(const QWidget* widget, double scale)
{
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(qMax(1, int(font.pixelSize() * scale)));
    return font;
}

} // namespace

QFont TextStyles::body(const QWidget* widget)
{
    return widget->font();
}

QFont TextStyles::caption(const QWidget* widget)
{
    return scaled(widget, captionScale);
}

QFont TextStyles::caption2(const QWidget* widget)
{
    return scaled(widget, caption2Scale);
}

QFont TextStyles::callout(const QWidget* widget)
{
    return scaled(widget, calloutScale);
}

QFont TextStyles::subheadlineSemibold(const QWidget* widget)
{
    QFont font = scaled(widget, subheadlineScale);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor TextStyles::secondary(const QWidget* widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

QColor TextStyles::accent(const QWidget* widget)
{
    return widget->palette().color(QPalette::Highlight);
}

void TextStyles::makeSecondary(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondary(label));
    label->setPalette(palette);
}

void TextStyles::makeSelectable(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
}

QLabel* TextStyles::addScrolledText(QVBoxLayout* stack, const QString& name)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* text = new QLabel;
    text->setObjectName(name);
    makeSelectable(text);
    makeSecondary(text);
    scroll->setWidget(text);
    stack->addWidget(scroll, 1);
    return text;
}
