#pragma once

class QPlainTextEdit;

// Long text to read in a view built for it: a plain text view lays out only the paragraphs it
// shows, where a label lays out all it holds at every layout pass.
namespace ReadOnlyText {

// Read-only, selectable with the mouse and keyboard, word-wrapped to the view's width, on the
// pane's own background with no frame or margin, as a label would be.
void setUp(QPlainTextEdit* view);

} // namespace ReadOnlyText
