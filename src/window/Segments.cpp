/*
 * Sizes segment buttons by their label and joins them, without gaps, into a picker's row and
 * button group.
 */
#include "window/Segments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

QSize SegmentButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int label = fontMetrics().horizontalAdvance(text());
    // With a label of 60, a frame of 1 and a style hint of 80, the width is 60 + 2 * 13 = 86.
    hint.setWidth(std::max(hint.width(), label + 2 * (labelInset + frame)));
    return hint;
}

int SegmentButton::labelRoom() const
{
    return (width() - fontMetrics().horizontalAdvance(text())) / 2;
}

namespace Segments {

QPushButton* add(QWidget* picker, QButtonGroup* group, const QString& objectName)
{
    auto* row = qobject_cast<QHBoxLayout*>(picker->layout());
    // The first segment makes the picker's row; later ones find it and append.
    if (!row) {
        row = new QHBoxLayout(picker);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
    }
    auto* button = new SegmentButton(picker);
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
