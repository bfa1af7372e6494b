/*
 * Makes a sunken line frame, owned by the parent it is given.
 */
#include "window/Divider.h"

#include <QFrame>

namespace Divider {

QFrame* horizontal(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace Divider
