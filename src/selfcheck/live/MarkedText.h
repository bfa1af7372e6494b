#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// Drives one editor the way an input method does, with QInputMethodEvent sent to it, and reads
// back what the user sees: the committed text with the open composition (the marked text) in
// place. Text edits show their composition in the block layout's preedit area; a line edit has
// no reader for it, so its text is read as the box draws it.
//
// Like an input method, it sends nothing to an editor that takes no input-method input, and it
// ends the composition when a line edit's text is written from elsewhere: the box then asks the
// input method to reset, but keeps drawing the composition until the input method closes it.
class MarkedText
{
public:
    // A QTextEdit, QPlainTextEdit or QLineEdit; any other widget takes nothing and reads empty.
    explicit MarkedText(QWidget* editor);
    ~MarkedText();
    MarkedText(const MarkedText&) = delete;
    MarkedText& operator=(const MarkedText&) = delete;

    static bool takes(const QWidget* widget);

    // The editor's own select-all.
    void selectAll();
    // Typed text in place of the selection; the empty text deletes the selection.
    void insertText(const QString& text);
    // Opens or replaces the composition, caret at its end.
    void setMarkedText(const QString& text);
    // Commits the open composition as it stands.
    void unmarkText();
    // The caret at `position` (UTF-16 units) of the committed text.
    void setCaret(int position);

    bool hasMarkedText() const;
    // The whole text, the marked part included.
    QString string() const;

private:
    QString marked() const;
    // Where the composition sits in the committed text.
    int markedAt() const;

    // Sends one input-method event, marked as this adapter's own input while it is handled.
    void send(const QString& preedit, const QString& commit);

    QPointer<QWidget> m_editor;
    // True while the editor handles this adapter's own input; shared with the reset connection.
    std::shared_ptr<bool> m_typing = std::make_shared<bool>(false);
    QMetaObject::Connection m_reset;
};
