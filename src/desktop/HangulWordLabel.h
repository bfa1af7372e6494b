#pragma once

#include <QLabel>

// A wrapping label for Korean: lines break between words, never inside a Hangul word, as
// Korean is written. Plain line breaking would split a word between any two syllables.
class HangulWordLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HangulWordLabel(const QString& text, QWidget* parent = nullptr);

    // The text with a word joiner (U+2060) between two neighbouring characters of one word when
    // either is Hangul; spaces and line ends stay the only places a line may break.
    static QString joined(const QString& text);

    static bool isHangul(char32_t c);
};
