#include "widgets/ReadOnlyText.h"

#include <QPalette>
#include <QPlainTextEdit>

namespace ReadOnlyText {

void setUp(QPlainTextEdit* view)
{
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setUndoRedoEnabled(false);
    QPalette clear = view->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    view->setPalette(clear);
    view->document()->setDocumentMargin(0);
}

} // namespace ReadOnlyText
