#pragma once

class QPlainTextEdit;
class QString;

// A text view's whole text swapped for another, as setPlainText does, with each paragraph laid
// out once. setPlainText moves a cursor over the new text before the view has taken it, which
// lays out the last paragraph, and the view lays it out again: a paragraph of tens of
// thousands of characters costs its layout twice.
namespace WholeText {

// The new text with the caret at its start and no undo history, the view at its top.
void replace(QPlainTextEdit* view, const QString& text);

} // namespace WholeText
