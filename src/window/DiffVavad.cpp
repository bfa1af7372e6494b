/*
 * Writes runs of compared text through a cursor, with a character format chosen by each run's op.
 * attributed fills a new document, which the caller then owns, while append writes into a document
 * the caller already has; both share the one switch.
 */
#include "window/DiffVavad.h"

#include <QTextCursor>
#include <QTextDocument>

QTextCharFormat DiffVavad::addedFormat(const QPalette& palette)
{
    QTextCharFormat format;
    format.setForeground(palette.color(QPalette::Highlight));
    format.setFontUnderline(true);
    return format;
}

QTextCharFormat DiffVavad::removedFormat(const QPalette& palette)
{
    QTextCharFormat format;
    format.setForeground(palette.color(QPalette::PlaceholderText));
    format.setFontStrikeOut(true);
    return format;
}

std::unique_ptr<QTextDocument> DiffVavad::attributed(const QList<TextDiff::Run>& runs, const QPalette& palette)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    append(cursor, runs, palette);
    return document;
}

void DiffVavad::append(QTextCursor& cursor, const QList<TextDiff::Run>& runs, const QPalette& palette)
{
    const QTextCharFormat added = addedFormat(palette);
    const QTextCharFormat removed = removedFormat(palette);
    for (const TextDiff::Run& run : runs) {
        switch (run.op) {
        case TextDiff::Op::Equal:
            // The empty format is needed: without one, insertText takes the format at the cursor,
            // and plain text after an added run would come out underlined too.
            cursor.insertText(run.text, QTextCharFormat());
            break;
        case TextDiff::Op::Added:
            cursor.insertText(run.text, added);
            break;
        case TextDiff::Op::Removed:
            cursor.insertText(run.text, removed);
            break;
        }
    }
}
