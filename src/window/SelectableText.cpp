#include "window/SelectableText.h"

#include "window/TextStyles.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

void SelectableText::make(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
}

QLabel* SelectableText::addScrolled(QVBoxLayout* stack, const QString& name)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* text = new QLabel;
    text->setObjectName(name);
    make(text);
    TextStyles::secondary(text);
    scroll->setWidget(text);
    stack->addWidget(scroll, 1);
    return text;
}
