#pragma once

#include <QList>
#include <QPushButton>
#include <QString>

class QButtonGroup;
class QWidget;

// One segment of a segmented control: as wide as its label plus `labelInset` on each side at
// least, so a long word (German, Thai) keeps the room a short one has.
class SegmentButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int labelInset = 12;

    using QPushButton::QPushButton;
    QSize sizeHint() const override;
    // The room on each side of the label at the segment's present width.
    int labelRoom() const;
};

// A segmented control: checkable buttons side by side in one exclusive group.
namespace Segments {

// Adds a segment with the given object name to the picker's row and to the group.
QPushButton* add(QWidget* picker, QButtonGroup* group, const QString& objectName);
// Checks the button unless it already is.
void check(QPushButton* button);

} // namespace Segments
