/*
 * Builds a named, secondary text view with a lasting scroll bar and adds it to the caller's
 * column.
 */
#include "window/SelectableText.h"

#include "widgets/GrowingText.h"

#include <QVBoxLayout>

GrowingText* SelectableText::addScrolled(QVBoxLayout* stack, const QString& name)
{
    auto* text = new GrowingText;
    text->setObjectName(name);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setSecondary();
    stack->addWidget(text, 1);
    return text;
}
