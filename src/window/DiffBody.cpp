#include "window/DiffBody.h"

#include "model/AppModel.h"
#include "widgets/ReadOnlyText.h"
#include "widgets/Typesetting.h"
#include "window/DiffVavad.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

QList<QUuid> runIDs(const QList<QList<TextDiff::Run>>& pairs)
{
    QList<QUuid> ids;
    for (const QList<TextDiff::Run>& runs : pairs) {
        for (const TextDiff::Run& run : runs)
            ids.append(run.id);
        ids.append(QUuid());   // keeps the pairs apart
    }
    return ids;
}

// The pairs stand apart by an empty line in a font whose line is `height` pixels at most: the
// view's own font at the largest size that fits.
QTextCharFormat gapFormat(const QFont& font, int height)
{
    QFont gap = font;
    for (int pixels = height; pixels > 1; --pixels) {
        gap.setPixelSize(pixels);
        if (QFontMetricsF(gap).lineSpacing() <= height)
            break;
    }
    QTextCharFormat format;
    format.setFont(gap);
    return format;
}

} // namespace

DiffBody::DiffBody(AppModel& model, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_model(model)
{
    setObjectName(u"diff-body"_s);
    ReadOnlyText::setUp(this);
    connect(&m_model, &AppModel::changed, this, &DiffBody::refresh);
    refresh();
}

void DiffBody::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // The marks take their colours from the palette, the gaps their size from the font.
    const QEvent::Type type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::FontChange) && !m_shown.isEmpty())
        showPairs();
}

void DiffBody::refresh()
{
    if (m_lang != m_model.writingLang()) {
        m_lang = m_model.writingLang();
        Typesetting::apply(this, m_lang);
    }
    const QList<QUuid> ids = runIDs(m_model.diffPairRuns());
    if (ids == m_shown)
        return;
    m_shown = ids;
    showPairs();
}

void DiffBody::showPairs()
{
    const QList<QList<TextDiff::Run>>& pairs = m_model.diffPairRuns();
    const QTextCharFormat gap = gapFormat(font(), pairSpacing);
    // One edit: the view then lays out the pairs it shows, and the rest as they come in sight.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(QTextCharFormat());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i > 0) {
            cursor.insertBlock(QTextBlockFormat(), gap);
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        DiffVavad::append(cursor, pairs[i], palette());
    }
    cursor.endEditBlock();
    moveCursor(QTextCursor::Start);
}
