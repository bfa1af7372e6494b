/*
 * Turns a text's length and a caught error into the short strings that the self-check's log and
 * failure lines carry.
 */
#include "selfcheck/onboarding/V3Text.h"

#include "engine/APIError.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

QString V3Text::clusters(const QString& text)
{
    // The finder gives -1 past the end, so an empty text counts 0; a letter with a combining
    // accent counts 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return QString::number(count);
}

// The pointer must not be null, as rethrowing needs a real exception; each handler then picks the
// wording by type.
QString V3Text::error(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& refusal) {
        const QString parts = refusal.reverts
            ? QString::number(refusal.reverts->from) + u"-"_s + QString::number(refusal.reverts->to)
            : u"-"_s;
        return u"APIError(key: "_s + refusal.key + u", code: "_s + QString::number(refusal.code) + u", parts: "_s
            + parts + u")"_s;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return u"unknown error"_s;
}
