#include "widgets/ViewSync.h"

#include "widgets/Typesetting.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace ViewSync {

void text(QLabel* label, const QString& value)
{
    if (label->text() != value)
        label->setText(value);
}

void text(QAbstractButton* button, const QString& value)
{
    if (button->text() != value)
        button->setText(value);
}

void visible(QWidget* widget, bool value)
{
    if (widget->isHidden() == value)
        widget->setVisible(value);
}

void keepsRoom(QWidget* widget, bool value)
{
    QSizePolicy policy = widget->sizePolicy();
    if (policy.retainSizeWhenHidden() == value)
        return;
    policy.setRetainSizeWhenHidden(value);
    widget->setSizePolicy(policy);
}

void enabled(QWidget* widget, bool value)
{
    if (widget->isEnabled() != value)
        widget->setEnabled(value);
}

void toolTip(QWidget* widget, const QString& value)
{
    if (widget->toolTip() != value)
        widget->setToolTip(value);
}

void accessibleName(QWidget* widget, const QString& value)
{
    if (widget->accessibleName() != value)
        widget->setAccessibleName(value);
}

void typeset(QWidget* widget, const QString& tag)
{
    // The tag the widget was last typeset for; a widget is typeset again only for another one.
    static constexpr char property[] = "kivoTypesetTag";
    if (widget->property(property).toString() == tag)
        return;
    widget->setProperty(property, tag);
    Typesetting::apply(widget, tag);
}

} // namespace ViewSync
