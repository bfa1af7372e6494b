#pragma once

#include "core/TextDiff.h"

#include <QList>
#include <QPalette>
#include <QTextCharFormat>

#include <memory>

class QTextCursor;
class QTextDocument;

// Turns the runs of one before/after pair into styled text: added text underlined in the
// accent colour, removed text struck through in the secondary colour, the rest plain.
class DiffVavad
{
public:
    DiffVavad() = delete;

    static std::unique_ptr<QTextDocument> attributed(const QList<TextDiff::Run>& runs, const QPalette& palette);
    // Writes the runs at the cursor, each piece with its own marks.
    static void append(QTextCursor& cursor, const QList<TextDiff::Run>& runs, const QPalette& palette);

    // The marks of added and removed text; the legend uses the same.
    static QTextCharFormat addedFormat(const QPalette& palette);
    static QTextCharFormat removedFormat(const QPalette& palette);
};
