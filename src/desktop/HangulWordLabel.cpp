/*
 * Keeps Korean words whole by adding invisible joiners before QLabel receives the text. This
 * happens once, in the constructor: text() returns the string with joiners, and a later setText()
 * must be given joined text.
 */
#include "desktop/HangulWordLabel.h"

namespace {

constexpr char32_t wordJoiner = 0x2060;

bool breaksHere(char32_t c)
{
    return QChar::isSpace(c);
}

} // namespace

HangulWordLabel::HangulWordLabel(const QString& text, QWidget* parent)
    : QLabel(joined(text), parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

bool HangulWordLabel::isHangul(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7A3)      // syllables
        || (c >= 0x1100 && c <= 0x11FF)      // jamo
        || (c >= 0x3130 && c <= 0x318F)      // compatibility jamo
        || (c >= 0xA960 && c <= 0xA97F)      // jamo extended A
        || (c >= 0xD7B0 && c <= 0xD7FF);     // jamo extended B
}

// Spaces get no joiner on either side, nor do two non-Hangul neighbours: "가나 ab" gains one,
// between 가 and 나.
QString HangulWordLabel::joined(const QString& text)
{
    // Whole code points, so a joiner cannot split a surrogate pair.
    const QList<uint> scalars = text.toUcs4();
    QList<uint> out;
    out.reserve(scalars.size() * 2);
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        if (i > 0) {
            const char32_t before = scalars[i - 1];
            const char32_t here = scalars[i];
            if (!breaksHere(before) && !breaksHere(here) && (isHangul(before) || isHangul(here)))
                out.append(wordJoiner);
        }
        out.append(scalars[i]);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}
