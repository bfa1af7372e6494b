/*
 * Turns raw blocks into text under one lock and splits that text anew on each request for lines.
 */
#include "selfcheck/shared/LineBuffer.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;

void LineBuffer::feed(const QByteArray& block)
{
    if (block.isEmpty())
        return;
    QMutexLocker lock(&m_lock);
    m_text += m_decoder.decode(block);
}

QStringList LineBuffer::lines() const
{
    QMutexLocker lock(&m_lock);
    return m_text.split(u'\n', Qt::SkipEmptyParts);
}

qsizetype LineBuffer::completeLines() const
{
    QMutexLocker lock(&m_lock);
    const qsizetype count = m_text.split(u'\n', Qt::SkipEmptyParts).size();
    if (m_text.endsWith(u'\n'))
        return count;
    // "a\nb" splits into two parts but ends without a line feed, so 1 is complete; empty text
    // gives 0.
    return count > 0 ? count - 1 : 0;
}

QString LineBuffer::text() const
{
    QMutexLocker lock(&m_lock);
    return m_text;
}
