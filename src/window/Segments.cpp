#include "window/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace Segments {

QPushButton* add(QWidget* picker, QButtonGroup* group, const QString& objectName)
{
    auto* row = qobject_cast<QHBoxLayout*>(picker->layout());
    if (!row) {
        row = new QHBoxLayout(picker);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
    }
    auto* button = new QPushButton(picker);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setAutoDefault(false);
    group->addButton(button);
    row->addWidget(button);
    return button;
}

void check(QPushButton* button)
{
    if (!button->isChecked())
        button->setChecked(true);
}

} // namespace Segments
