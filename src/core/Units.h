#pragma once

#include <QString>
#include <QStringList>

// Counting a text in the writing language's unit: words for "en", Unicode scalars otherwise.
// The engine counts by the same rule, so every limit check goes through count().
class Units
{
public:
    Units() = delete;

    // Every writing language the application knows; the forcing switch accepts these.
    static const QStringList& writingLanguages();
    // The ones this release offers: stored, read back and shown in the pickers.
    static const QStringList& offeredWritingLanguages();

    // The Unicode White_Space property, exactly (not QChar::isSpace, not a \s regex).
    static constexpr bool isWhiteSpace(char32_t c)
    {
        switch (c) {
        case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
        case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
        case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200A:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return false;
        }
    }

    // CR LF and lone CR become LF; leading and trailing white space is dropped.
    static QString norm(const QString& text);

    // Words (maximal runs of non-white-space scalars) for "en"; scalars of norm(text) otherwise.
    static qsizetype count(const QString& text, const QString& lang);
};
