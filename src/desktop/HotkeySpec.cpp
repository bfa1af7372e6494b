/*
 * Turns a settings text such as "opt+c" into a key code, a modifier mask and a label, and maps the
 * mask to the desktop's modifiers. Parsing is all or nothing: one unknown word or a bad last piece
 * gives none, never a partly filled spec.
 */
#include "desktop/HotkeySpec.h"

#include <QStringList>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The key codes of the letters a to z, in alphabetical order.
constexpr std::array<quint32, 26> letterCodes = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                                 45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};

std::optional<quint32> modifierOfWord(const QString& word)
{
    if (word == u"alt" || word == u"opt" || word == u"option")
        return HotkeySpec::optionMask;
    if (word == u"ctrl" || word == u"control")
        return HotkeySpec::controlMask;
    if (word == u"cmd" || word == u"command" || word == u"meta")
        return HotkeySpec::commandMask;
    if (word == u"shift")
        return HotkeySpec::shiftMask;
    return std::nullopt;
}

// Spaces and tabs only: a line end inside a piece makes it unusable.
QString trimHorizontal(const QString& piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    const auto horizontal = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && horizontal(piece[start]))
        ++start;
    while (end > start && horizontal(piece[end - 1]))
        --end;
    return piece.mid(start, end - start);
}

} // namespace

// Lower case only, which parse ensures by lowering the text first. The range check also guards the
// table index: 'c' is index 2, code 8.
std::optional<quint32> HotkeySpec::keyCodeOf(QChar letter)
{
    if (letter < u'a' || letter > u'z')
        return std::nullopt;
    return letterCodes[size_t(letter.unicode() - u'a')];
}

// The codes in the table are all different, so this exactly reverses keyCodeOf: 9 is found at
// index 21, 'v'. Code 0 is a real key, 'a', so it cannot stand for "no key".
std::optional<QChar> HotkeySpec::letterOf(quint32 keyCode)
{
    for (size_t i = 0; i < letterCodes.size(); ++i) {
        if (letterCodes[i] == keyCode)
            return QChar(char16_t(u'a' + i));
    }
    return std::nullopt;
}

// Empty pieces are dropped, before and after trimming: " Opt + +C" leaves "opt" and "c", giving
// mask 0x800, code 8 and label "opt+c".
std::optional<HotkeySpec> HotkeySpec::parse(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QStringList pieces;
    const QStringList raw = text->toLower().split(u'+', Qt::SkipEmptyParts);
    for (const QString& piece : raw) {
        const QString trimmed = trimHorizontal(piece);
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    // A lone letter is refused, so a hot key cannot take a plain typing key.
    if (pieces.size() < 2)
        return std::nullopt;

    HotkeySpec spec;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const std::optional<quint32> modifier = modifierOfWord(pieces[i]);
        if (!modifier)
            return std::nullopt;
        // A repeated modifier changes nothing in the mask, but the label keeps each word:
        // "opt+alt+c" has the mask of "opt+c" and still compares unequal to it.
        spec.modifiers |= *modifier;
    }
    const QString& last = pieces.last();
    if (last.size() != 1)
        return std::nullopt;
    const std::optional<quint32> code = keyCodeOf(last[0]);
    if (!code)
        return std::nullopt;
    spec.keyCode = *code;
    spec.letter = last;
    spec.label = pieces.join(u'+');
    return spec;
}

// Bits outside the four masks are ignored; 0x1800 gives Alt and Control.
KeyModifiers HotkeySpec::keyModifiers() const
{
    KeyModifiers out;
    if (modifiers & optionMask)
        out |= KeyModifier::Alt;
    if (modifiers & controlMask)
        out |= KeyModifier::Control;
    if (modifiers & commandMask)
        out |= KeyModifier::Super;
    if (modifiers & shiftMask)
        out |= KeyModifier::Shift;
    return out;
}
