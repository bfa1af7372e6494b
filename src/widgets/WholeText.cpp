#include "widgets/WholeText.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace WholeText {

void replace(QPlainTextEdit* view, const QString& text)
{
    QTextDocument* document = view->document();
    // Turning the history off clears it, as setPlainText does: the old text is not one undo away.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // Inside one edit the cursor leaves its line position to be worked out later, so nothing is
    // laid out before the view takes the new text.
    QTextCursor all(document);
    all.beginEditBlock();
    all.setPosition(0);
    all.setPosition(document->characterCount() - 1, QTextCursor::KeepAnchor);
    all.insertText(text, QTextCharFormat());
    all.endEditBlock();
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    view->setTextCursor(QTextCursor(document));
}

} // namespace WholeText
