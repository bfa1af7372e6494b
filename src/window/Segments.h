#pragma once

#include <QList>
#include <QString>

class QButtonGroup;
class QPushButton;
class QWidget;

// A segmented control: checkable buttons side by side in one exclusive group.
namespace Segments {

// Adds a segment with the given object name to the picker's row and to the group.
QPushButton* add(QWidget* picker, QButtonGroup* group, const QString& objectName);
// Checks the button unless it already is.
void check(QPushButton* button);

} // namespace Segments
